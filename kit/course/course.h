// course.h: a course as the kit sees it: its lessons, their lines, and its config.lsn.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/limits.h"
#include "kit/course/course_charset.h"
#include "kit/formats/lesson_lines.h"

namespace lectern {

// One lesson file of a course: a source (.lesson) or a stored lesson (.x).
struct Lesson {
  std::string name;  // the base name, as the file is named
  std::string file;  // the file name within the course directory
  std::string path;  // the path to report and read
  bool is_source = false;
  bool readable = false;
  std::string read_error;
  LessonLines lines;
  std::vector<Diagnostic> diagnostics;  // what reading it found (unstorable lines)
};

// The lessons of one directory, with the names of all its files for look-ups.
// What a command that needs a course says of a folder without config.lsn.
inline constexpr char kNoCourseHere[] =
    "no config.lsn, so no course here: lectern-kit config new makes one";

struct Course {
  std::string dir;       // "" or a path ending in "/"
  std::string real_dir;  // the folder's absolute path as it was opened, without a final "/"
  std::vector<std::string> entries;
  std::vector<Lesson> lessons;
  bool has_config = false;
  std::string config_path;
  int screen_rows = kDefaultScreenRows;  // from config.lsn when there is one
  CourseCharset charset;                 // from charset.lsn when there is one

  // The file in the directory that the player opens for the lesson `name` (its ".x", or
  // else its source), looked up the player's way: a drive letter and colon ignored, a
  // name holding "/" or "\" refused, the exact name first and then without regard to case.
  // "" when there is none.
  std::string find_file(const std::string& name) const;
  // The index in `lessons` of the lesson the player opens for `name`, or -1.
  int find_lesson(const std::string& name) const;

 private:
  // Look-up tables over `entries` and `lessons`, made again whenever those have grown.
  struct Index {
    size_t entries = 0, lessons = 0;
    std::map<std::string, std::string> exact, folded;  // folded: lower case -> first entry
    std::map<std::string, int> by_file, by_name;
  };
  mutable Index index_;
  const Index& index() const;
};

class CourseFolder;

// Loads the course folder `folder`: every NAME.lesson and NAME.x in it (a source stands in
// for a stored lesson of the same name) and config.lsn, each read beneath the folder (a
// link, a FIFO or a device is a lesson that cannot be read). False with `error` when it
// cannot be listed.
bool load_course(const CourseFolder& folder, Course& course, std::string& error);

// load_course of the folder `dir`, opened for it.
bool load_course_dir(const std::string& dir, Course& course, std::string& error);

// Loads the given files, grouped by their directories (each a Course of just those
// lessons, whose look-ups still see every file of the directory).
std::vector<Course> load_course_files(const std::vector<std::string>& files);

// Whether `file` is named as a source (.lesson) or a stored lesson (.x), without case.
bool is_source_name(const std::string& file);
bool is_stored_name(const std::string& file);

}  // namespace lectern
