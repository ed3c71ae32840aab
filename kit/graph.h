// graph.h: the course as a Graphviz DOT graph of its lessons and lesson switches.
#pragma once

#include <string>
#include <vector>

#include "kit/checker.h"
#include "kit/course.h"

namespace lectern {

// A node per lesson and per missing target, an edge per switch: "g" edges labelled with
// the answer of the branch they stand in, timeout edges dashed, missing lessons marked.
std::string course_dot(const Course& course, const CheckResult& checked);

// For each lesson of `course`, whether a chain of `edges` leads to it from lesson `from`
// (which is reached).
std::vector<bool> lessons_reached(const Course& course, const std::vector<CourseEdge>& edges,
                                  int from);

}  // namespace lectern
