// stored_format.h: stored lessons, the bytes the player reads: what they can hold, writing
// them, and reading them back as the player does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/charset.h"
#include "base/text_stream.h"
#include "kit/formats/diagnostic.h"
#include "kit/formats/source_notation.h"

namespace lectern {

// Appends an error to `out` for each part of `line` that no stored line can carry: more than
// kMaxLessonLine bytes, a NUL, or a character whose scrambled byte would end the line or the
// file, read as a newline, or merge with the newline after it. In a course with a character
// set (`set` not null) every character but NUL can be stored.
void check_storable(const LessonLine& line, std::vector<Diagnostic>& out,
                    const Charset* set = nullptr);

// Appends the stored form of `line`, which passes check_storable, to `out`: each character
// scrambled by its position, newline bytes raw, and the closing NUL. With a character set,
// the characters the scrambling cannot hold are stored as kStoredEscape pairs.
void append_stored_line(std::string& out, const LessonLine& line, const Charset* set = nullptr);

// Reads stored lesson bytes exactly as the player does (the text-mode stream and its line
// reader); columns are positions + 1. A partial last line is dropped, as the player drops it.
std::vector<LessonLine> read_stored_lines(std::string_view stored, const Charset* set = nullptr);

// Stored lines one at a time, read exactly as the player reads them (the text-mode stream
// and its line reader); each is numbered from 1, its columns its positions + 1.
class StoredLineReader {
 public:
  // With a character set, its kStoredEscape pairs are read too.
  explicit StoredLineReader(std::string_view stored, const Charset* set = nullptr);
  ~StoredLineReader();
  StoredLineReader(const StoredLineReader&) = delete;
  StoredLineReader& operator=(const StoredLineReader&) = delete;

  // The next line into `line`, reusing its storage; false at the end (a partial last line
  // is dropped, as the player drops it).
  bool next(LessonLine& line);

 private:
  void open();
  long read();

  std::string_view stored_;
  TextStream stream_;
  std::string buffer_;
  int number_ = 0;
  bool escapes_ = false;
};

}  // namespace lectern
