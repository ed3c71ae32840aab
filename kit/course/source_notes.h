// source_notes.h: what a play from a course folder tells of the sources beside its lessons.
#pragma once

#include <string>
#include <vector>

#include "kit/course/course.h"

namespace lectern {

// The sources of `course` (as load_course_dir loads it) whose stored lesson is older than
// themselves, so that the player shows the old text: their file names, in course order.
std::vector<std::string> sources_newer_than_stored(const Course& course);

// The same for the course folder `dir`, found from the folder's listing and the files'
// times alone: no lesson is read, so that a play of a long course holds no more memory
// for it. Empty when the folder cannot be listed.
std::vector<std::string> sources_newer_than_stored(const std::string& dir);

// The names of the sources that stand in for the course's lessons, joined by ", ";
// "" when it has none.
std::string source_names(const Course& course);

}  // namespace lectern
