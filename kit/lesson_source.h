// lesson_source.h: the authors' plain-text lesson notation, and packing it into stored lessons.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lectern {

// A finding about one place in a file; line and column count from 1.
struct Diagnostic {
  int line;
  int column;
  bool is_error;  // an error, or only a warning
  std::string message;
};

// One lesson line as the player reads it, with where each of its bytes came from.
struct LessonLine {
  std::string text;  // the bytes, newline bytes included, no NUL
  int line = 0;      // the source line (or stored line) it began on
  // Where the bytes stand. Most lines hold no escapes, so byte i stands at column i + 1
  // below `tail_from` and at `tail_column` from there on (the newline and the end of a
  // source line, after a CR or a final backslash). A line with escapes keeps the column of
  // each byte of text, and one more for its end, in `columns`.
  std::vector<int> columns;
  size_t tail_from = static_cast<size_t>(-1);
  int tail_column = 0;

  // The column of byte i of text; past its end, the column of its end.
  int column(size_t i) const {
    if (!columns.empty()) return columns[i < columns.size() ? i : columns.size() - 1];
    if (i > text.size()) i = text.size();
    return i < tail_from ? static_cast<int>(i) + 1 : tail_column;
  }
};

// Reads lesson source: one lesson line per source line, "\xHH" for the byte HH, a final
// backslash for a line without its newline byte, CR LF read as LF. Never fails: a NUL
// character is carried through for check_storable to refuse.
std::vector<LessonLine> parse_lesson_source(std::string_view source);

// Appends an error to `out` for each part of `line` that no stored line can carry: more than
// kMaxLessonLine bytes, a NUL, or a character whose scrambled byte would end the line or the
// file, read as a newline, or merge with the newline after it.
void check_storable(const LessonLine& line, std::vector<Diagnostic>& out);

// The stored form of lines that pass check_storable: each character scrambled by its position,
// newline bytes raw, each line closed by a NUL.
std::string scramble_lines(const std::vector<LessonLine>& lines);

// Reads stored lesson bytes exactly as the player does (the text-mode stream and its line
// reader); columns are positions + 1. A partial last line is dropped, as the player drops it.
std::vector<LessonLine> read_stored_lines(std::string_view stored);

// Writes lines in the source notation; parse_lesson_source gives the same texts back.
std::string write_lesson_source(const std::vector<LessonLine>& lines);

// What pack and unpack make of one file's bytes: the output, or nothing when any
// diagnostic is an error.
struct Conversion {
  std::string output;
  std::vector<Diagnostic> diagnostics;
  bool ok() const;
};

// Source bytes to stored lesson bytes; refuses lines that cannot be stored.
Conversion pack_lesson(std::string_view source);

// Stored lesson bytes to source; lines the player would refuse as too long are kept, and
// warned about.
Conversion unpack_lesson(std::string_view stored);

// The same two into `result`, replacing what it held and reusing its storage, for
// converting many files in turn.
void pack_lesson(std::string_view source, Conversion& result);
void unpack_lesson(std::string_view stored, Conversion& result);

// "FILE:LINE:COLUMN: error: MESSAGE" (or "warning:").
std::string format_diagnostic(std::string_view file, const Diagnostic& d);

}  // namespace lectern
