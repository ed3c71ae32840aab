// findings.h: what a check finds in a course: diagnostics by file, the lesson switches, and
// the reporting of each at its place.
#pragma once

#include <string>
#include <vector>

#include "kit/check/walk_state.h"
#include "kit/course/course.h"
#include "kit/formats/diagnostic.h"

namespace lectern {

// A diagnostic and the file it belongs to; line 0 for the course or file as a whole.
struct CourseDiagnostic {
  std::string file;
  Diagnostic d;
};

// A lesson switch written in a lesson: "g NAME", or the timeout lesson of "ton".
struct CourseEdge {
  int from;            // index of the lesson whose text holds it
  std::string target;  // the name as written
  int to;              // index of the lesson it opens, or -1
  bool exists;         // the player can open the target (loaded or not)
  bool timeout;        // armed by "ton" rather than "g"
  std::string answer;  // the answer string of the branch it stands in, if any
};

struct CheckResult {
  std::vector<CourseDiagnostic> diagnostics;  // in file order, then by line and column
  std::vector<CourseEdge> edges;
  int errors = 0;
  int warnings = 0;
  std::vector<std::string> notes;  // about the course as a whole, neither error nor warning
};

// The reports of one pass of the walk over a course's lessons, into `result`.
struct Findings {
  const Course& course;
  CheckResult& result;
  bool collecting;      // the first pass: learning how slots are used, reporting nothing
  int errors = 0;       // errors found so far, reported or not
  std::string context;  // where a stored text is being run from, told after each message

  // Counts an error, and reports `d` of `file` unless collecting.
  void add(const std::string& file, const Diagnostic& d);
  // Reports `message` at index `at` of the text at `ref`, with the context.
  void add(const TextRef& ref, int at, bool is_error, const std::string& message);
};

// Sorts the diagnostics of `result` into file order (the lessons of `course` in their
// order, the course's files first), then by line and column, keeps one per place and
// message, and counts the errors and warnings kept.
void settle_findings(const Course& course, CheckResult& result);

// "FILE:LINE:COLUMN: error: MESSAGE", or "FILE: error: MESSAGE" for line 0.
std::string format_course_diagnostic(const CourseDiagnostic& d);

}  // namespace lectern
