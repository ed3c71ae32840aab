// graph.h: the course as a Graphviz DOT graph of its lessons and lesson switches.
#pragma once

#include <string>

#include "kit/check/checker.h"
#include "kit/course/course.h"

namespace lectern {

// A node per lesson and per missing target, an edge per switch: "g" edges labelled with
// the answer of the branch they stand in, timeout edges dashed, missing lessons marked.
std::string course_dot(const Course& course, const CheckResult& checked);

}  // namespace lectern
