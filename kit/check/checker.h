// checker.h: finding, without running it, every fault of a course that its text shows.
#pragma once

#include <string>
#include <vector>

#include "kit/check/findings.h"
#include "kit/course/course.h"

namespace lectern {

// Checks every lesson of `course` as the player's dispatcher would scan it: command
// lines, the stored texts of "i", "smn" and "seq" as the command lines (or screen text)
// they become, screen text, positions against the course's screen, lesson names against
// its files, and the flow of each lesson to its end. With `whole_course`, also that
// "first" exists and that every lesson is reached from it.
CheckResult check_course(const Course& course, bool whole_course);

}  // namespace lectern
