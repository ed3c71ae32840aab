// lesson_lines.h: a lesson's lines as the kit holds them, all in one buffer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/formats/diagnostic.h"
#include "kit/formats/source_notation.h"

namespace lectern {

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
    return tail_rule_column(i, tail_from, tail_column);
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
  // With a course's character set the source is UTF-8, converted to the set's bytes first.
  static LessonLines from_source(std::string_view source, std::vector<Diagnostic>& unstorable,
                                 const Charset* set = nullptr);
  // Reads stored lesson bytes as read_stored_lines does.
  static LessonLines from_stored(std::string_view stored, const Charset* set = nullptr);

  // The author's marks that the source's lines end with (their lesson left ""); none for a
  // stored lesson, whose marks are the course's marks.lsn.
  const std::vector<Mark>& marks() const { return marks_; }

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
  std::vector<Mark> marks_;
};

}  // namespace lectern
