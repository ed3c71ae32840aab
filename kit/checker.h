// checker.h: finding, without running it, every fault of a course that its text shows.
#pragma once

#include <string>
#include <vector>

#include "kit/course.h"
#include "kit/diagnostic.h"

namespace lectern {

// A lesson switch written in a lesson: "g NAME", or the timeout lesson of "ton".
struct CourseEdge {
  int from;            // index of the lesson whose text holds it
  std::string target;  // the name as written
  int to;              // index of the lesson it opens, or -1
  bool exists;         // the player can open the target (loaded or not)
  bool timeout;        // armed by "ton" rather than "g"
  std::string answer;  // the answer string of the branch it stands in, if any
};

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
