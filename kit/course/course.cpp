// course.cpp: listing, reading and looking up the lessons of a course.
#include "kit/course/course.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "kit/course/config_file.h"
#include "kit/course/course_folder.h"
#include "kit/course/file_io.h"
#include "kit/formats/path_names.h"
#include "lessons/lesson_files.h"

namespace lectern {

bool is_source_name(const std::string& file) {
  return ends_with_no_case(file, ".lesson");
}
bool is_stored_name(const std::string& file) {
  return ends_with_no_case(file, ".x");
}

// `tolower` is defined only for unsigned char values and EOF, so a byte above 0x7F is cast before
// the call.
static std::string folded(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only the two counts tell whether the tables are stale, so a name changed in place, with the
// counts the same, is not noticed. A rebuild replaces `index_` even in a const look-up, so
// look-ups from several threads need a lock around them.
const Course::Index& Course::index() const {
  if (index_.entries == entries.size() && index_.lessons == lessons.size() &&
      (index_.entries > 0 || index_.lessons > 0 || !index_.exact.empty())) {
    return index_;
  }
  index_ = Index{};
  index_.entries = entries.size();
  index_.lessons = lessons.size();
  for (const std::string& e : entries) {
    index_.exact.emplace(e, e);
    index_.folded.emplace(folded(e), e);  // the first in the listing's order wins
  }
  for (size_t i = 0; i < lessons.size(); i++) {
    // `emplace` keeps the first index for a repeated key: if the same path is given twice to
    // `load_course_files`, look-ups lead to the first of the two lessons.
    index_.by_file.emplace(lessons[i].file, static_cast<int>(i));
    index_.by_name.emplace(lessons[i].name, static_cast<int>(i));
  }
  return index_;
}

// The entry named `file`, exactly or else without regard to case, as the player looks up.
static std::string lookup(const std::map<std::string, std::string>& exact,
                          const std::map<std::string, std::string>& fold, const std::string& file) {
  // The exact table goes first because the folded one keeps one spelling: with "A.x" listed before
  // "a.x", asking for "a.x" must give "a.x", not "A.x".
  auto e = exact.find(file);
  if (e != exact.end()) return e->second;
  auto f = fold.find(folded(file));
  return f == fold.end() ? "" : f->second;
}

std::string Course::find_file(const std::string& name) const {
  std::string base = lesson_lookup_name(name.c_str());
  if (base.empty() || base.find_first_of("/\\") != std::string::npos) return "";
  const Index& ix = index();
  // Both spellings of the stored name are tried before the source: for "intro", a folder with
  // "INTRO.X" and "intro.lesson" gives "INTRO.X".
  std::string found = lookup(ix.exact, ix.folded, base + ".x");
  if (found.empty()) found = lookup(ix.exact, ix.folded, base + ".lesson");
  return found;
}

int Course::find_lesson(const std::string& name) const {
  std::string file = find_file(name);
  if (file.empty()) return -1;
  const Index& ix = index();
  auto by_file = ix.by_file.find(file);
  if (by_file != ix.by_file.end()) return by_file->second;
  // The source loaded in place of a stored lesson of that name.
  auto by_name = ix.by_name.find(file.substr(0, file.rfind('.')));
  // In a course made by `load_course_files`, the file found may belong to a lesson that was not
  // among those given; the result is then -1 although the file exists.
  return by_name == ix.by_name.end() ? -1 : by_name->second;
}

// Reads and parses one lesson in `set`, beneath `folder`, or as named on the command line
// when that is null; `data` holds its bytes meanwhile (one buffer serves every lesson of a
// course).
static void read_lesson(const CourseFolder* folder, Lesson& lesson, std::string& data,
                        const Charset* set) {
  // On failure `lines` stays empty and `read_error` holds the reason, so one bad lesson does not
  // stop the loading of the others.
  lesson.readable = folder != nullptr ? folder->read_file(lesson.file, data, lesson.read_error)
                                      : read_whole_file(lesson.path, data, lesson.read_error);
  if (!lesson.readable) return;
  lesson.lines = lesson.is_source ? LessonLines::from_source(data, lesson.diagnostics, set)
                                  : LessonLines::from_stored(data, set);
}

static void read_config_of(const CourseFolder& folder, Course& course) {
  std::string file;
  for (const std::string& e : course.entries) {
    // The first spelling in any case is taken provisionally, and the exact name replaces it
    // wherever it stands in the listing.
    if (file.empty() && strcasecmp(e.c_str(), "config.lsn") == 0) file = e;
    if (e == "config.lsn") file = e;
  }
  // The path is set even when there is no such file, with the plain name, so `has_config` must be
  // asked before it is taken to exist.
  course.config_path = course.dir + (file.empty() ? "config.lsn" : file);
  std::string data, error;
  course.has_config = !file.empty() && folder.read_file(file, data, error);
  // The reader gives the last row counted from 0, so a last row of 24 makes 25 rows.
  if (course.has_config) course.screen_rows = read_config(data).screen_last_row + 1;
}

bool load_course_dir(const std::string& dir, Course& course, std::string& error) {
  CourseFolder folder;
  if (!folder.open(dir, error)) {
    course = Course{};
    return false;
  }
  return load_course(folder, course, error);
}

bool load_course(const CourseFolder& folder, Course& course, std::string& error) {
  course = Course{};
  course.dir = folder.prefix();
  course.real_dir = folder.real_path();
  if (!folder.list("", course.entries, error)) return false;
  std::map<std::string, Lesson> stood_in;  // stored lessons a source stands in for, by name
  for (const std::string& e : course.entries) {
    bool source = is_source_name(e);
    if (!source && !is_stored_name(e)) continue;
    Lesson lesson;
    lesson.name = e.substr(0, e.rfind('.'));
    lesson.file = e;
    lesson.path = course.dir + e;
    lesson.is_source = source;
    // Names are compared with case: "a.lesson" and "a.x" become one lesson, while "A.x" and
    // "a.lesson" stay two.
    auto same = std::find_if(course.lessons.begin(), course.lessons.end(),
                             [&](const Lesson& l) { return l.name == lesson.name; });
    if (same != course.lessons.end()) {
      // The source stands in for its stored lesson.
      stood_in.emplace(lesson.name, same->is_source ? lesson : *same);
      // The stored lesson had to be copied to `stood_in` before this overwrites it in its place in
      // the list. When the source was listed first, it stays and the stored lesson lives only in
      // `stood_in`.
      if (!same->is_source) *same = lesson;
    } else {
      course.lessons.push_back(lesson);
    }
  }
  // The character set must be known before the first lesson is parsed, as both parsers take it.
  course.charset = read_course_charset(folder);
  const Charset* set = course.charset.set;
  std::string data;
  for (Lesson& lesson : course.lessons) {
    read_lesson(&folder, lesson, data, set);
    // A source that cannot be read leaves its stored lesson, which the player plays.
    auto stored = stood_in.find(lesson.name);
    // Only an unreadable source with a stored lesson of its name goes on to the fallback.
    if (lesson.readable || !lesson.is_source || stored == stood_in.end()) continue;
    Lesson& instead = stored->second;
    read_lesson(&folder, instead, data, set);
    // When neither file can be read, the source's entry stays, with its own error.
    if (!instead.readable) continue;
    // The note is built while `lesson` still holds the source's file name and error; the move
    // below replaces them. It goes first, ahead of what reading the stored lesson found.
    instead.diagnostics.insert(instead.diagnostics.begin(),
                               {0, 0, false,
                                "the source " + lesson.file + " cannot be read (" +
                                    lesson.read_error + "); this stored lesson stands in for it"});
    lesson = std::move(instead);
  }
  read_config_of(folder, course);
  return true;
}

// Courses come in the order their directories first appear: "a/1.x", "b/2.x", "a/3.x" give "a/"
// with two lessons, then "b/" with one.
std::vector<Course> load_course_files(const std::vector<std::string>& files) {
  std::vector<Course> courses;
  std::string data;
  for (const std::string& path : files) {
    std::string dir = dir_part(path);
    auto course =
        std::find_if(courses.begin(), courses.end(), [&](const Course& c) { return c.dir == dir; });
    if (course == courses.end()) {
      Course c;
      c.dir = dir;
      CourseFolder folder;
      std::string error;
      // A folder that cannot be opened is not fatal: its lessons are still read by their own
      // paths, but `entries` stays empty, so look-ups by name find nothing.
      if (folder.open(dir, error)) {
        c.real_dir = folder.real_path();
        folder.list("", c.entries, error);
        read_config_of(folder, c);
        c.charset = read_course_charset(folder);
      }
      courses.push_back(std::move(c));
      // `push_back` may move the vector's storage and invalidate the iterator, so it is taken
      // afresh.
      course = courses.end() - 1;
    }
    Lesson lesson;
    lesson.file = base_name(path);
    // Without a dot, `rfind` gives npos and the whole file name is kept as the lesson's name.
    lesson.name = lesson.file.substr(0, lesson.file.rfind('.'));
    lesson.path = path;
    lesson.is_source = is_source_name(path);
    // The null folder makes the file be read by the path as given, not beneath the opened
    // directory.
    read_lesson(nullptr, lesson, data, course->charset.set);
    course->lessons.push_back(std::move(lesson));
  }
  return courses;
}

}  // namespace lectern
