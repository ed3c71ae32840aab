// source_notation.h: the authors' plain-text notation of lesson lines, read and written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/charset.h"
#include "kit/formats/diagnostic.h"
#include "record/score.h"

namespace lectern {

// The column of byte i of a line without escapes: i + 1 below `tail_from`, `tail_column`
// from there on (the newline and the end of a source line, after a CR or a final backslash).
inline int tail_rule_column(size_t i, size_t tail_from, int tail_column) {
  return i < tail_from ? static_cast<int>(i) + 1 : tail_column;
}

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
  // The author's marks the source line ends with ("wrong", "unscored way-out"): the words
  // of its final "\{...}", which is source only and never stored; "" when it has none.
  std::string marks;
  bool marked = false;  // the source line ends with a marker (perhaps an empty one)

  // The column of byte i of text; past its end, the column of its end.
  int column(size_t i) const {
    if (!columns.empty()) return columns[i < columns.size() ? i : columns.size() - 1];
    if (i > text.size()) i = text.size();
    return tail_rule_column(i, tail_from, tail_column);
  }
};

// Whether the source text `raw` (a line without its line break) ends with a marks marker,
// "\{" and words without "}" or "\" and "}"; where the marker begins in `from`.
bool ends_with_marker(std::string_view raw, size_t& from);

// Reads lesson source: one lesson line per source line, "\xHH" for the byte HH, a final
// backslash for a line without its newline byte, CR LF read as LF, a final "\{WORDS}"
// (after one blank, which goes with it) kept in `marks` and out of the text. Never fails: a NUL
// character is carried through for check_storable to refuse.
std::vector<LessonLine> parse_lesson_source(std::string_view source);

// Reads the source line that begins at `start` into `line` (numbered `number`), reusing its
// storage as parse_lesson_source reads each; returns where the next one begins.
size_t parse_source_line(std::string_view source, size_t start, int number, LessonLine& line);

// Reads the words of a source line's marker (LessonLine::marks) into `marks` at its line,
// their lesson left "": false, with an error in `diagnostics`, for a word that names no
// kind of mark or a marker that names none.
bool read_line_marks(const LessonLine& line, std::vector<Mark>& marks,
                     std::vector<Diagnostic>& diagnostics);

// Writes lines in the source notation; parse_lesson_source gives the same texts back.
std::string write_lesson_source(const std::vector<LessonLine>& lines);

// Appends `line` in the source notation to `out`, as write_lesson_source writes each, its
// marks last (a text that would read as a marker has its backslash escaped).
// With a character set, a byte of one of its characters is written as that character in
// UTF-8 (the others as escapes, as always).
void append_source_line(std::string& out, const LessonLine& line, const Charset* set = nullptr);

// The value of the hex digit `c` (either case), or -1: the HH of the "\xHH" escapes that
// lesson source and key scripts share.
int hex_value(char c);

// How many times `c` occurs in `s`: a size to reserve for one line per occurrence.
size_t count_byte(std::string_view s, char c);

}  // namespace lectern
