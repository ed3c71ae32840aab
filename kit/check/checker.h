// checker.h: finding, without running it, every fault of a course that its text shows.
#pragma once

#include <string>
#include <vector>

#include "kit/check/course_flow.h"
#include "kit/course/course.h"
#include "kit/formats/diagnostic.h"

namespace lectern {

// A diagnostic and the file it belongs to; line 0 for the course or file as a whole.
struct CourseDiagnostic {
  std::string file;
  Diagnostic d;
};

struct CheckResult {
  std::vector<CourseDiagnostic> diagnostics;  // in file order, then by line and column
  std::vector<CourseEdge> edges;
  int errors = 0;
  int warnings = 0;
};

// Checks every lesson of `course` as the player's dispatcher would scan it: command
// lines, the stored texts of "i", "smn" and "seq" as the command lines (or screen text)
// they become, screen text, positions against the course's screen, lesson names against
// its files, and the flow of each lesson to its end. With `whole_course`, also that
// "first" exists and that every lesson is reached from it.
CheckResult check_course(const Course& course, bool whole_course);

// "FILE:LINE:COLUMN: error: MESSAGE", or "FILE: error: MESSAGE" for line 0.
std::string format_course_diagnostic(const CourseDiagnostic& d);

}  // namespace lectern
