// stored_format.cpp: what a stored line can hold, scrambling lines, reading stored lessons.
#include "kit/formats/stored_format.h"

#include <cstdio>
#include <cstring>

#include "base/limits.h"
#include "base/messages.h"
#include "kit/formats/byte_words.h"
#include "lessons/lesson_files.h"

namespace lectern {

static std::string byte_name(unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

// Whether any byte of `t` needs a closer look. A character below 0x80 at a position below
// 101 scrambles to at least 255 - 0x7F - 100 = 0x1C, so in the lines of nearly every
// lesson only a NUL or a high byte can fail; a longer line is looked at byte by byte.
static bool may_be_unstorable(const std::string& t) {
  const size_t n = t.size();
  if (n > 101) return true;
  size_t i = 0;
  for (uint64_t w; i + 8 <= n; i += 8) {
    std::memcpy(&w, t.data() + i, 8);
    if ((w & kHigh) != 0 || has_byte_below(w, 1)) return true;
  }
  for (; i < n; i++) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c == 0 || c >= 0x80) return true;
  }
  return false;
}

void check_storable(const LessonLine& line, std::vector<Diagnostic>& out, const Charset* set) {
  const std::string& t = line.text;
  if (t.size() > static_cast<size_t>(kMaxLessonLine)) {
    out.push_back({line.line, line.column(kMaxLessonLine), true,
                   std::string(kMsgLineTooLong) + ": " + std::to_string(t.size()) +
                       " bytes, newline included (at most " + std::to_string(kMaxLessonLine) +
                       ")"});
  }
  if (!may_be_unstorable(t)) return;
  for (size_t i = 0; i < t.size(); i++) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c == '\n' || (set != nullptr && c != 0)) continue;
    const char* why = nullptr;
    unsigned char s = scramble_byte(c, static_cast<unsigned char>(i));
    if (c == 0) {
      why = "a line cannot hold a NUL character";
    } else if (s == 0x00) {
      why = "it would be stored as 0x00, which ends the line";
    } else if (s == 0x0A) {
      why = "it would be stored as 0x0A, which reads as a newline";
    } else if (s == 0x1A) {
      why = "it would be stored as 0x1A, which ends the file";
    } else if (s == 0x0D && i + 1 < t.size() && t[i + 1] == '\n') {
      why = "it would be stored as 0x0D, which merges with the newline after it";
    }
    if (why != nullptr) {
      out.push_back({line.line, line.column(i), true,
                     "character " + byte_name(c) + " at position " + std::to_string(i) +
                         " cannot be stored: " + why});
    }
  }
}

// A line of a course with a character set: escaped pairs where the scrambling cannot hold
// a character.
static void append_escaped_line(std::string& out, const LessonLine& line) {
  const std::string& t = line.text;
  unsigned char pos = 0;
  for (size_t i = 0; i < t.size(); i++, pos++) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    bool before_newline = i + 1 < t.size() && t[i + 1] == '\n';
    if (c == '\n') {
      out.push_back('\n');
    } else if (needs_stored_escape(c, pos, before_newline)) {
      out.push_back(static_cast<char>(kStoredEscape));
      out.push_back(static_cast<char>(c - 0x60));
    } else {
      out.push_back(static_cast<char>(scramble_byte(c, pos)));
    }
  }
  out.push_back('\0');
}

void append_stored_line(std::string& out, const LessonLine& line, const Charset* set) {
  if (set != nullptr) return append_escaped_line(out, line);
  const size_t n = line.text.size();
  const size_t at = out.size();
  out.resize(at + n + 1);  // the closing NUL comes with it
  const unsigned char* t = reinterpret_cast<const unsigned char*>(line.text.data());
  char* o = out.data() + at;
  unsigned char pos = 0;
  for (size_t i = 0; i < n; i++, pos++) {
    unsigned char c = t[i];
    unsigned char s = scramble_byte(c, pos);
    o[i] = static_cast<char>(c == '\n' ? c : s);
  }
}

StoredLineReader::StoredLineReader(std::string_view stored, const Charset* set)
    : stored_(stored), buffer_(4096, '\0'), escapes_(set != nullptr) {
  open();
}

StoredLineReader::~StoredLineReader() {
  stream_close(stream_);
}

bool StoredLineReader::next(LessonLine& line) {
  long n = read();
  if (n >= static_cast<long>(buffer_.size())) {
    // A line longer than the buffer: the file is read again from its start, with room
    // for the whole of it, which no line outgrows.
    buffer_.assign(stored_.size() + 1, '\0');
    stream_close(stream_);
    open();
    for (int k = 0; k < number_; k++) read();
    n = read();
  }
  if (n < 0) return false;
  line.text.assign(buffer_.data(), static_cast<size_t>(n));
  line.line = ++number_;
  line.columns.clear();
  line.tail_from = static_cast<size_t>(-1);
  return true;
}

void StoredLineReader::open() {
  stream_open_memory(stream_, reinterpret_cast<const unsigned char*>(stored_.data()),
                     stored_.size());
}

long StoredLineReader::read() {
  return read_lesson_line(buffer_.data(), static_cast<int>(buffer_.size()), stream_, escapes_);
}

std::vector<LessonLine> read_stored_lines(std::string_view stored, const Charset* set) {
  std::vector<LessonLine> lines;
  // A NUL closes each line, up to the 0x1A that ends the data.
  lines.reserve(count_byte(stored.substr(0, stored.find('\x1A')), '\0'));
  StoredLineReader reader(stored, set);
  LessonLine line;
  while (reader.next(line)) lines.push_back(line);
  return lines;
}

}  // namespace lectern
