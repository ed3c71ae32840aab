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

// A line as LessonLines keeps it: its text, where its bytes stand, as in LessonLine.
struct LineView {
  const char* text = nullptr;  // `size` bytes, then a NUL that is not part of the line
  size_t size = 0;
  int line = 0;
  const int* columns = nullptr;  // size + 1 of them, or nullptr for the tail rule
  size_t tail_from = 0;
  int tail_column = 0;

  // The column of byte i of text; past its end, the column of its end.
  int column(size_t i) const {
    if (i > size) i = size;
    if (columns != nullptr) return columns[i];
    return i < tail_from ? static_cast<int>(i) + 1 : tail_column;
  }
};

// The lines of one lesson with all of their bytes in one buffer, each closed by a NUL so
// that it can be scanned as a C string: a course is held without an allocation per line.
class LessonLines {
 public:
  LessonLines() = default;
  explicit LessonLines(const std::vector<LessonLine>& lines) { *this = lines; }
  LessonLines& operator=(const std::vector<LessonLine>& lines);

  // Reads lesson source as parse_lesson_source does, adding to `unstorable` what
  // check_storable finds in each line.
  static LessonLines from_source(std::string_view source, std::vector<Diagnostic>& unstorable);
  // Reads stored lesson bytes as read_stored_lines does.
  static LessonLines from_stored(std::string_view stored);

  size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  // Valid while the LessonLines is neither changed nor moved.
  LineView operator[](size_t i) const;
  LineView back() const { return (*this)[lines_.size() - 1]; }

 private:
  struct Entry {
    size_t at;    // of its text in bytes_
    size_t size;  // of its text
    int line;
    int tail_column;
    size_t tail_from;
    size_t columns_at;  // of its columns in columns_, or npos
  };
  void add(const LessonLine& line);

  std::string bytes_;
  std::vector<int> columns_;
  std::vector<Entry> lines_;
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
