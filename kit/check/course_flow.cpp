// course_flow.cpp: following a course's lesson switches from one lesson.
#include "kit/check/course_flow.h"

namespace lectern {

std::vector<bool> lessons_reached(const Course& course, const std::vector<CourseEdge>& edges,
                                  int from) {
  std::vector<std::vector<int>> next(course.lessons.size());
  for (const CourseEdge& e : edges) {
    if (e.to >= 0) next[static_cast<size_t>(e.from)].push_back(e.to);
  }
  std::vector<bool> reached(course.lessons.size(), false);
  std::vector<int> todo = {from};
  reached[static_cast<size_t>(from)] = true;
  while (!todo.empty()) {
    int at = todo.back();
    todo.pop_back();
    for (int to : next[static_cast<size_t>(at)]) {
      if (!reached[static_cast<size_t>(to)]) {
        reached[static_cast<size_t>(to)] = true;
        todo.push_back(to);
      }
    }
  }
  return reached;
}

}  // namespace lectern
