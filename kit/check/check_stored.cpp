// check_stored.cpp: a source's stored lesson, missing or older than the source it comes from.
#include "kit/check/check_stored.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "kit/formats/text_forms.h"

namespace lectern {

// Warns about each source lesson whose stored form is absent or was modified before it, comparing
// file times and never contents. An absent one counts only in a course that looks played from its
// folder, while an older one is reported in any course.
void check_stored_lessons(const Course& course, CheckResult& result) {
  bool played_here = course.has_config ||
                     std::any_of(course.entries.begin(), course.entries.end(), is_stored_name);
  for (const Lesson& lesson : course.lessons) {
    if (!lesson.is_source) continue;
    std::string stored = course.find_file(lesson.name);
    std::string pack = "; lectern-kit pack ";
    pack += shown(lesson.file);
    pack += " makes it";
    if (!is_stored_name(stored)) {
      if (played_here) {
        result.diagnostics.push_back({lesson.path,
                                      {0, 0, false,
                                       "no stored lesson " + shown(lesson.name) +
                                           ".x beside it, so the player cannot open it" + pack}});
      }
      continue;
    }
    struct stat source_st, stored_st;
    // The stored name is joined to course.dir with no separator, so dir must be empty or end in
    // one. If either file's times cannot be read, the lesson is passed over silently.
    if (stat(lesson.path.c_str(), &source_st) != 0 ||
        stat((course.dir + stored).c_str(), &stored_st) != 0) {
      continue;
    }
    // Widened before multiplying, so the product is 64-bit: 2 s and 5 ns give 2000000005.
    auto ns = [](const struct stat& st) {
      return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    };
    // Equal times count as up to date.
    if (ns(stored_st) < ns(source_st)) {
      std::string message = shown(stored);
      message += " is older than this source, so the player shows the old text";
      message += pack;
      message += " again";
      result.diagnostics.push_back({lesson.path, {0, 0, false, message}});
    }
  }
}

}  // namespace lectern
