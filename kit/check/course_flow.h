// course_flow.h: the lesson switches of a course, and the lessons they lead to.
#pragma once

#include <string>
#include <vector>

#include "kit/course/course.h"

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

// For each lesson of `course`, whether a chain of `edges` leads to it from lesson `from`
// (which is reached).
std::vector<bool> lessons_reached(const Course& course, const std::vector<CourseEdge>& edges,
                                  int from);

}  // namespace lectern
