// course_flow.cpp: following a course's lesson switches, and the cycles and counts they carry.
#include "kit/check/course_flow.h"

#include <algorithm>
#include <set>
#include <string>

#include "kit/formats/text_forms.h"

namespace lectern {

// Follows the switches between lessons, to tell which can be reached and to warn of trouble that
// shows only across several. lessons_reached marks a lesson as it joins the list still to visit,
// so cycles end; `from` must be a valid index. A LessonFlow must be sized for the course and
// filled in before check_across_lessons reads it together with the edges.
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

// Forgets what was known of each lesson, but leaves largest_sd as it was.
void LessonFlow::size_for(const Course& course) {
  size_t n = course.lessons.size();
  delays.assign(n, DelayFlow{});
  exits.assign(n, LessonExit{});
  may_wait.assign(n, false);
}

void check_across_lessons(const Course& course, const LessonFlow& flow,
                          const std::vector<CourseEdge>& edges, Findings& found) {
  size_t n = course.lessons.size();
  std::vector<int> state(n, 0);  // 0 unvisited, 1 on the current walk, 2 done
  for (size_t start = 0; start < n; start++) {
    std::vector<int> walk;
    int at = static_cast<int>(start);
    // One exit per lesson makes the walk a single chain. A lesson that may wait stops it unmarked,
    // so no cycle through it is reported.
    while (at >= 0 && state[static_cast<size_t>(at)] == 0 &&
           !flow.may_wait[static_cast<size_t>(at)]) {
      state[static_cast<size_t>(at)] = 1;
      walk.push_back(at);
      at = flow.exits[static_cast<size_t>(at)].ref.valid() ? flow.exits[static_cast<size_t>(at)].to
                                                           : -1;
    }
    // State 1 can only come from this walk, as finished ones become 2. With exits 0 to 1, 1 to 2
    // and 2 to 1, the walk 0, 1, 2 stops at 1, and the cycle leaves out 0.
    if (at >= 0 && state[static_cast<size_t>(at)] == 1) {
      // The walk came back to `at`: the lessons from there on are a cycle.
      auto from = std::find(walk.begin(), walk.end(), at);
      std::string path;
      for (auto k = from; k != walk.end(); ++k)
        path += shown(course.lessons[static_cast<size_t>(*k)].name) + " -> ";
      path += shown(course.lessons[static_cast<size_t>(at)].name);
      // The lowest index of the cycle fixes the place of the report, wherever the walk entered.
      const LessonExit& e = flow.exits[static_cast<size_t>(*std::min_element(from, walk.end()))];
      found.add(e.ref, e.at, false,
                "the play runs forever here: no lesson of " + path +
                    " asks a question, so nothing waits for a key, and each switches to the next");
    }
    for (int k : walk) state[static_cast<size_t>(k)] = 2;
  }

  std::set<int> warned;
  for (const CourseEdge& edge : edges) {
    if (edge.to < 0 || warned.count(edge.from) > 0) continue;
    const DelayFlow& f = flow.delays[static_cast<size_t>(edge.from)];
    if (!f.set || !f.by_pause || !flow.delays[static_cast<size_t>(edge.to)].used_before_set) {
      continue;
    }
    // With no earlier count in the lesson itself, largest_sd stands in.
    int set_before = f.before >= 0 ? f.before : flow.largest_sd;
    // With 40 set before, a count of 10 warns and 11 does not.
    if (set_before <= 0 || f.count * 4 > set_before) continue;
    warned.insert(edge.from);
    found.add(f.ref, f.at, false,
              "d [" + std::to_string(f.count) + "] also leaves the delay count at " +
                  std::to_string(f.count) + " for every later d and hint: " +
                  shown(course.lessons[static_cast<size_t>(edge.to)].name) +
                  " shows its hints with it, where " + std::to_string(set_before) +
                  " was set; set it back with sd [" + std::to_string(set_before) +
                  "] after the pause");
  }
}

}  // namespace lectern
