// source_notes.cpp: sources and the stored lessons beside them, compared by their times.
#include "kit/course/source_notes.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include "kit/course/course_folder.h"
#include "kit/formats/text_forms.h"

namespace lectern {

// Finds lesson sources modified after the stored lesson beside them, either from a loaded course
// or from a folder listing alone. Both overloads compare times through this function and pass over
// a pair when a file is missing or its time cannot be had. Equal times do not count as newer.
static int64_t modified_ns(const struct stat& st) {
  // Nanoseconds keep two writes within the same second apart.
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::vector<std::string> sources_newer_than_stored(const Course& course) {
  std::vector<std::string> newer;
  for (const Lesson& lesson : course.lessons) {
    if (!lesson.is_source) continue;
    std::string stored = course.find_file(lesson.name);
    struct stat source_st, stored_st;
    // The lookup by lesson name may give something other than a stored lesson, such as the source
    // itself, which has nothing to be compared with.
    if (!is_stored_name(stored) || stat(lesson.path.c_str(), &source_st) != 0 ||
        stat((course.dir + stored).c_str(), &stored_st) != 0) {
      continue;
    }
    if (modified_ns(stored_st) < modified_ns(source_st)) newer.push_back(lesson.file);
  }
  return newer;
}

std::vector<std::string> sources_newer_than_stored(const std::string& dir) {
  std::vector<std::string> newer, entries;
  CourseFolder folder;
  std::string error;
  if (!folder.open(dir, error) || !folder.list("", entries, error)) return newer;
  std::sort(entries.begin(), entries.end());
  const std::string suffix = ".lesson";
  for (const std::string& source : entries) {
    // The length test keeps the subtraction below from wrapping and refuses a bare ".lesson",
    // whose base would be empty.
    if (source.size() <= suffix.size() || !is_source_name(source)) continue;
    const std::string base = source.substr(0, source.size() - suffix.size());
    // The stored lesson the player opens: its exact name first, then any case.
    std::string stored;
    for (const std::string& e : entries) {
      if (e == base + ".x") stored = e;
    }
    // Entries are sorted, so among inexact matches the first in byte order wins: for intro.lesson,
    // INTRO.X is taken before Intro.x.
    for (const std::string& e : entries) {
      if (stored.empty() && strcasecmp(e.c_str(), (base + ".x").c_str()) == 0) stored = e;
    }
    struct stat source_st, stored_st;
    // Names resolve against the opened folder's descriptor, and a symbolic link is judged by its
    // own time, not its target's.
    if (stored.empty() ||
        fstatat(folder.fd(), source.c_str(), &source_st, AT_SYMLINK_NOFOLLOW) != 0 ||
        fstatat(folder.fd(), stored.c_str(), &stored_st, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    if (modified_ns(stored_st) < modified_ns(source_st)) newer.push_back(source);
  }
  return newer;
}

std::string source_names(const Course& course) {
  std::string names;
  for (const Lesson& lesson : course.lessons) {
    if (!lesson.is_source) continue;
    if (!names.empty()) names += ", ";
    names += shown(lesson.file);
  }
  return names;
}

}  // namespace lectern
