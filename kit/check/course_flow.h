// course_flow.h: the flow of a course across its lessons: the lessons its switches lead to,
// and what each lesson leaves to the next.
#pragma once

#include <vector>

#include "kit/check/findings.h"
#include "kit/check/walk_state.h"
#include "kit/course/course.h"

namespace lectern {

// For each lesson of `course`, whether a chain of `edges` leads to it from lesson `from`
// (which is reached).
std::vector<bool> lessons_reached(const Course& course, const std::vector<CourseEdge>& edges,
                                  int from);

// How a lesson stands to the delay count: whether it pauses or shows a hint with the
// count before it sets one, and the last count its own lines set.
struct DelayFlow {
  bool used_before_set = false;
  bool set = false;
  int count = 0;
  bool by_pause = false;
  TextRef ref;
  int at = 0;
  int before = -1;  // the count its lines set before that one, or -1
};

// The switch by "g" of the first line that always leaves a lesson.
struct LessonExit {
  int to = -1;
  TextRef ref;
  int at = 0;
};

// What the walk of each lesson found that the lessons after it depend on.
struct LessonFlow {
  std::vector<DelayFlow> delays;
  std::vector<LessonExit> exits;
  std::vector<bool> may_wait;  // the lesson may wait for a key (asks, or runs unknown text)
  int largest_sd = 0;

  // Room for each lesson of `course`, nothing known of it yet.
  void size_for(const Course& course);
};

// A lesson switch as a walk met it: the lesson it opens (or, `by_entry_timeout`, the
// timeout lesson armed when the lesson was entered, by a question that times out) and the
// state it carries there.
struct SwitchOut {
  int to = -1;
  bool by_entry_timeout = false;
  LessonState carried;
};

// The state of start-up: every slot a blank, answers taken as typed, no sequence entry,
// no timeout armed.
LessonState start_state();
// What a lesson's own walk starts from: each carried part as the lesson was entered with.
LessonState entry_state();
// `state` without its question and its marks of slots used: what a switch carries.
LessonState carried_part(const LessonState& state);
// What `out`, met on the walk from entry_state(), carries when the lesson is entered with
// `entry`: each part the lesson left as it came in is `entry`'s.
LessonState carried_through(const LessonState& entry, const LessonState& out);
// Whether two states hold the same in a slot, the same sequence, the same timeout.
bool same_slot(const Slot& a, const Slot& b);
bool same_sequence(const LessonState& a, const LessonState& b);
bool same_timeout(const LessonState& a, const LessonState& b);
// Makes unknown each part of `into` that `other` holds otherwise.
void join_carried(LessonState& into, const LessonState& other);
// The same for the sequence and the timeout alone.
void join_sequence_and_timeout(LessonState& into, const LessonState& other);
// Whether nothing of `state` that a switch carries is known.
bool nothing_carried(const LessonState& state);

// Warns of a lesson cycle that never waits for a key, and of a "d [n]" whose short count
// the hints of the lessons it leads to are shown with.
void check_across_lessons(const Course& course, const LessonFlow& flow,
                          const std::vector<CourseEdge>& edges, Findings& found);

}  // namespace lectern
