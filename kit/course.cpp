// course.cpp: listing, reading and looking up the lessons of a course.
#include "kit/course.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kit/config_file.h"
#include "kit/kit_files.h"
#include "runner/lesson_files.h"

namespace lectern {

// The strict `>` refuses a name that is nothing but the suffix: ".x" alone is no stored lesson, so
// cutting a matching name at its last dot leaves at least one character.
static bool ends_with_no_case(const std::string& s, const char* suffix) {
  size_t n = std::char_traits<char>::length(suffix);
  return s.size() > n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

bool is_source_name(const std::string& file) {
  return ends_with_no_case(file, ".lesson");
}
bool is_stored_name(const std::string& file) {
  return ends_with_no_case(file, ".x");
}

// Two passes, so that an exact match anywhere in the list beats an earlier one that differs in
// case. With "INTRO.x" and "intro.x" listed, "intro.x" finds itself, while "Intro.x" finds
// "INTRO.x", the first in the sorted order. "" means no match.
static std::string lookup(const std::vector<std::string>& entries, const std::string& file) {
  for (const std::string& e : entries) {
    if (e == file) return e;
  }
  for (const std::string& e : entries) {
    if (strcasecmp(e.c_str(), file.c_str()) == 0) return e;
  }
  return "";
}

std::string Course::find_file(const std::string& name) const {
  std::string base = lesson_lookup_name(name.c_str());
  // A name with a separator could not match a bare directory entry, so it is refused before the
  // look-up.
  if (base.empty() || base.find_first_of("/\\") != std::string::npos) return "";
  std::string found = lookup(entries, base + ".x");
  if (found.empty()) found = lookup(entries, base + ".lesson");
  return found;
}

int Course::find_lesson(const std::string& name) const {
  std::string file = find_file(name);
  if (file.empty()) return -1;
  // find_file returns names ending in ".x" or ".lesson", so rfind finds a dot here. For "intro.x"
  // the stem is "intro", which matches a loaded "intro.lesson" by name.
  std::string stem = file.substr(0, file.rfind('.'));
  for (size_t i = 0; i < lessons.size(); i++) {
    // The file found, or the source loaded in place of a stored lesson of that name.
    if (lessons[i].file == file || lessons[i].name == stem) return static_cast<int>(i);
  }
  return -1;
}

static void read_lesson(Lesson& lesson) {
  std::string data;
  // On failure the lines stay empty and read_error holds the reason; the lesson itself is kept in
  // its course.
  lesson.readable = read_whole_file(lesson.path, data, lesson.read_error);
  if (!lesson.readable) return;
  if (lesson.is_source) {
    lesson.lines = parse_lesson_source(data);
    for (const LessonLine& line : lesson.lines) check_storable(line, lesson.diagnostics);
  } else {
    lesson.lines = read_stored_lines(data);
  }
}

static void read_config_of(Course& course) {
  std::string file = lookup(course.entries, "config.lsn");
  // The path is set even when the directory has no such file; has_config tells the two cases
  // apart.
  course.config_path = course.dir + (file.empty() ? "config.lsn" : file);
  std::string data, error;
  course.has_config = !file.empty() && read_whole_file(course.config_path, data, error);
  // The configuration holds the last row's number, so 24 gives 25 rows. Without a readable file
  // screen_rows keeps its default.
  if (course.has_config) course.screen_rows = read_config(data).screen_last_row + 1;
}

static bool list_dir(const std::string& dir, std::vector<std::string>& entries,
                     std::string& error) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  while (struct dirent* e = readdir(d)) entries.push_back(e->d_name);
  closedir(d);
  // readdir promises no order; sorting makes the look-ups and the order of lessons repeatable.
  std::sort(entries.begin(), entries.end());
  return true;
}

static std::string with_slash(std::string dir) {
  // An empty directory stays empty: a slash added to it would turn "intro.x" into "/intro.x", a
  // file in the root.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

bool load_course_dir(const std::string& dir, Course& course, std::string& error) {
  course = Course{};
  course.dir = with_slash(dir == "." ? "" : dir);
  if (!list_dir(dir, course.entries, error)) return false;
  for (const std::string& e : course.entries) {
    bool source = is_source_name(e);
    if (!source && !is_stored_name(e)) continue;
    Lesson lesson;
    lesson.name = e.substr(0, e.rfind('.'));
    lesson.file = e;
    lesson.path = course.dir + e;
    lesson.is_source = source;
    auto same = std::find_if(course.lessons.begin(), course.lessons.end(),
                             [&](const Lesson& l) { return l.name == lesson.name; });
    if (same != course.lessons.end()) {
      // In byte order "a.lesson" precedes "a.x", so the stored lesson is skipped here; "a.X"
      // precedes "a.lesson" and is overwritten below instead. Either way the source remains.
      if (same->is_source) continue;  // the source stands in for its stored lesson
      *same = lesson;
    } else {
      course.lessons.push_back(lesson);
    }
  }
  // Reading waits until the names are settled, so a stored lesson that a source replaced is not
  // opened.
  for (Lesson& lesson : course.lessons) read_lesson(lesson);
  read_config_of(course);
  return true;
}

std::vector<Course> load_course_files(const std::vector<std::string>& files) {
  std::vector<Course> courses;
  for (const std::string& path : files) {
    std::string dir = dir_part(path);
    auto course =
        std::find_if(courses.begin(), courses.end(), [&](const Course& c) { return c.dir == dir; });
    if (course == courses.end()) {
      Course c;
      c.dir = dir;
      std::string error;
      // A failed listing does not end the load: the entries stay empty, and the lesson is still
      // read by its own path.
      list_dir(dir, c.entries, error);
      read_config_of(c);
      courses.push_back(c);
      // push_back may move the vector's storage, so the iterator is taken afresh.
      course = courses.end() - 1;
    }
    Lesson lesson;
    lesson.file = base_name(path);
    // A name without a dot is kept whole, because substr accepts npos as its length.
    lesson.name = lesson.file.substr(0, lesson.file.rfind('.'));
    lesson.path = path;
    lesson.is_source = is_source_name(path);
    read_lesson(lesson);
    course->lessons.push_back(lesson);
  }
  return courses;
}

}  // namespace lectern
