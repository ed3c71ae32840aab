// lesson_lines.cpp: a lesson's lines in one buffer, from its source or its stored bytes.
#include "kit/formats/lesson_lines.h"

#include <algorithm>
#include <climits>

#include "base/text_stream.h"
#include "kit/formats/charset_text.h"
#include "kit/formats/stored_format.h"
#include "lessons/lesson_files.h"

namespace lectern {

LessonLines& LessonLines::operator=(const std::vector<LessonLine>& lines) {
  bytes_.clear();
  columns_.clear();
  lines_.clear();
  for (const LessonLine& line : lines) add(line);
  return *this;
}

void LessonLines::add(const LessonLine& line) {
  Entry e{bytes_.size(),    line.text.size(), line.line,
          line.tail_column, line.tail_from,   std::string::npos};
  bytes_.append(line.text);
  bytes_.push_back('\0');
  if (!line.columns.empty()) {
    e.columns_at = columns_.size();
    columns_.insert(columns_.end(), line.columns.begin(), line.columns.end());
  }
  lines_.push_back(e);
}

LineView LessonLines::operator[](size_t i) const {
  const Entry& e = lines_[i];
  return {bytes_.data() + e.at,
          e.size,
          e.line,
          e.columns_at == std::string::npos ? nullptr : columns_.data() + e.columns_at,
          e.tail_from,
          e.tail_column};
}

LessonLines LessonLines::from_source(std::string_view source, std::vector<Diagnostic>& unstorable,
                                     const Charset* set) {
  std::string converted;
  if (set != nullptr) {
    source_to_charset(source, set, converted, unstorable);
    source = converted;
  }
  LessonLines out;
  out.lines_.reserve(count_byte(source, '\n') + 1);
  // A line's text and its NUL take no more than its source and one byte more.
  out.bytes_.reserve(source.size() + out.lines_.capacity());
  LessonLine line;
  int number = 0;
  for (size_t start = 0; start < source.size();) {
    start = parse_source_line(source, start, ++number, line);
    check_storable(line, unstorable, set);
    if (line.marked) read_line_marks(line, out.marks_, unstorable);
    out.add(line);
  }
  return out;
}

LessonLines LessonLines::from_stored(std::string_view stored, const Charset* set) {
  LessonLines out;
  out.lines_.reserve(count_byte(stored.substr(0, stored.find('\x1A')), '\0'));
  // Each line is read straight into the buffer: a line and its NUL are no longer than
  // its stored bytes and their NUL, so the buffer never cuts one short.
  out.bytes_.assign(stored.size() + 1, '\0');
  TextStream stream;
  stream_open_memory(stream, reinterpret_cast<const unsigned char*>(stored.data()), stored.size());
  size_t used = 0;
  for (int number = 1;; number++) {
    size_t room = std::min(out.bytes_.size() - used, static_cast<size_t>(INT_MAX));
    long n =
        read_lesson_line(out.bytes_.data() + used, static_cast<int>(room), stream, set != nullptr);
    if (n < 0) break;
    out.lines_.push_back(
        {used, static_cast<size_t>(n), number, 0, std::string::npos, std::string::npos});
    used += static_cast<size_t>(n) + 1;
  }
  stream_close(stream);
  out.bytes_.resize(used);
  return out;
}

}  // namespace lectern
