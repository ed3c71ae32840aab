// lesson_convert.cpp: the file read, its folder's set found, the name kept ASCII, converted.
#include "kit/course/lesson_convert.h"

#include <algorithm>

#include "kit/course/course_charset.h"
#include "kit/course/file_io.h"
#include "kit/formats/path_names.h"
#include "kit/formats/text_forms.h"

namespace lectern {

// Converts one lesson file in whichever direction `packing` selects, after reading it and the
// character set file in its own folder. Each check returns before the conversion starts, so on
// false `result` has not been touched, though `data` may already hold the file.
bool convert_lesson_file(const std::string& file, bool packing, std::string& data,
                         Conversion& result, std::string& error) {
  std::string reason;
  if (!read_whole_file(file, data, reason)) {
    error = file + ": error: cannot read: " + reason;
    return false;
  }
  CourseCharset charset = read_course_charset(dir_part(file) + kCharsetFileName);
  if (!charset.error.empty()) {
    error = charset.error;
    return false;
  }
  const std::string name = base_name(file);
  // The range also refuses spaces and control characters. Bytes from 0x80 up fail whether char is
  // signed (negative) or unsigned (above 0x7E).
  if (charset.set != nullptr &&
      !std::all_of(name.begin(), name.end(), [](char c) { return c > 0x20 && c < 0x7F; })) {
    error =
        shown(file) + ": error: a lesson's name stays ASCII, also in a course with a character set";
    return false;
  }
  if (packing) {
    pack_lesson(data, result, charset.set);
  } else {
    unpack_lesson(data, result, charset.set);
  }
  return true;
}

}  // namespace lectern
