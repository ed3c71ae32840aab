// check_charset.cpp: findings about characters beyond ASCII, and about charset.lsn.
#include "kit/check/check_charset.h"

#include <algorithm>

#include "kit/course/course_charset.h"

namespace lectern {

// A course with a set has only its lesson names checked, one without only its lesson text; a
// charset error is reported besides and does not stop the loop.
void check_course_charset(const Course& course, CheckResult& result) {
  const CourseCharset& charset = course.charset;
  // The text up to the first ": " is cut because the diagnostic carries the path itself: "a: b"
  // becomes "b".
  if (!charset.error.empty()) {
    result.diagnostics.push_back(
        {course.dir + kCharsetFileName,
         {0, 0, true, charset.error.substr(charset.error.find(": ") + 2)}});
  }
  for (const Lesson& lesson : course.lessons) {
    if (charset.set != nullptr) {
      // Accepts 0x21 to 0x7E, so a space fails too. Bytes from 0x80 up fail whether char is signed
      // or not.
      bool ascii = std::all_of(lesson.name.begin(), lesson.name.end(),
                               [](char c) { return c > 0x20 && c < 0x7F; });
      if (!ascii) {
        result.diagnostics.push_back(
            {lesson.path,
             {0, 0, true,
              "a lesson's name stays ASCII, also in a course with a character set: rename "
              "the file"}});
      }
      continue;
    }
    if (!lesson.readable) continue;
    for (size_t i = 0; i < lesson.lines.size(); i++) {
      LineView line = lesson.lines[i];
      std::string_view text(line.text, line.size);
      if (text.empty() || text[0] == '&') continue;
      // Without the cast, a signed char would never reach 0x80.
      auto high = std::find_if(text.begin(), text.end(),
                               [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
      if (high == text.end()) continue;
      // A line that cannot be stored says so already.
      bool refused = std::any_of(lesson.diagnostics.begin(), lesson.diagnostics.end(),
                                 [&](const Diagnostic& d) { return d.line == line.line; });
      // Only line numbers are compared, so an earlier warning silences this one just as an error
      // does.
      if (refused) continue;
      // Only the first high byte counts, giving at most one warning a line; in "ab\xE9" its offset
      // is 2.
      size_t at = static_cast<size_t>(high - text.begin()), length = 0;
      std::string message = high_byte_warning(text, at, length);
      result.diagnostics.push_back({lesson.path, {line.line, line.column(at), false, message}});
    }
  }
}

}  // namespace lectern
