// course_charset.h: a course's character set and language (charset.lsn).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/charset.h"
#include "kit/course/course_folder.h"
#include "kit/formats/charset_text.h"

namespace lectern {

// What a course's charset.lsn says. Without the file: no set, no language, no error.
struct CourseCharset {
  bool present = false;
  const Charset* set = nullptr;
  std::string language;
  std::string error;  // why the file cannot be read, or ""
};

// Reads charset.lsn at `path` (a missing file is a course without one).
CourseCharset read_course_charset(const std::string& path);

// Reads the charset.lsn of the course folder `folder`, never through a link.
CourseCharset read_course_charset(const CourseFolder& folder);

// The text of a charset.lsn naming `set` (may be null) and `language` (may be "").
std::string make_charset_file(const Charset* set, const std::string& language);

}  // namespace lectern
