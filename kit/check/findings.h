// findings.h: what a check finds in a course: diagnostics by file, and the lesson switches.
#pragma once

#include <string>
#include <vector>

#include "kit/check/course_flow.h"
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

}  // namespace lectern
