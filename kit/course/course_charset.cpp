// course_charset.cpp: a course's charset.lsn, read and written.
#include "kit/course/course_charset.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "kit/course/course_folder.h"
#include "kit/course/file_io.h"
#include "kit/formats/text_forms.h"

namespace lectern {

// What the text `data` of the charset.lsn at `path` names.
static CourseCharset charset_from_text(const std::string& path, const std::string& data) {
  CourseCharset result;
  // Set before the text is checked, so a file that is there but wrong can be told from no file at
  // all: both have a null `set`, but only the wrong one has `present` and an error.
  result.present = true;
  char language[kLanguageSize];
  // The player reads no more of it than this.
  const char* wrong = data.size() >= static_cast<size_t>(kCharsetFileMax)
                          ? "it is too long"
                          : parse_charset_file(data.data(), data.size(), result.set, language);
  // `language` has no initial value and stays unset when the length check skips the parser, so it
  // may be read only after this return.
  if (wrong != nullptr) {
    result.error = path + ": " + wrong;
    result.set = nullptr;
    return result;
  }
  result.language = language;
  return result;
}

CourseCharset read_course_charset(const std::string& path) {
  std::string data, error;
  // A path that is not there gives the default result and no error, as the file is optional.
  if (access(path.c_str(), F_OK) != 0) return CourseCharset{};
  if (!read_whole_file(path, data, error)) {
    CourseCharset result;
    result.present = true;
    result.error = path + ": cannot read: " + error;
    return result;
  }
  return charset_from_text(path, data);
}

CourseCharset read_course_charset(const CourseFolder& folder) {
  const std::string path = shown(folder.prefix() + kCharsetFileName);
  std::string data, error;
  // Cleared first because the test below reads errno: a stale ENOENT from an earlier call would
  // make another failure pass for a missing file.
  errno = 0;
  if (!folder.read_file(kCharsetFileName, data, error)) {
    if (errno == ENOENT) return CourseCharset{};
    CourseCharset result;
    result.present = true;
    result.error = path + ": cannot read: " + error;
    return result;
  }
  return charset_from_text(path, data);
}

std::string make_charset_file(const Charset* set, const std::string& language) {
  std::string text =
      "# The course's character set and language, which lectern-kit and the player read.\n";
  // A null set or an empty language drops its line; with neither, only the heading remains.
  if (set != nullptr) text += std::string("charset ") + set->name + "\n";
  if (!language.empty()) text += "language " + language + "\n";
  return text;
}

}  // namespace lectern
