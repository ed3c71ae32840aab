// course_flow.cpp: following a course's lesson switches, and the cycles and counts they carry.
#include "kit/check/course_flow.h"

#include <algorithm>
#include <set>
#include <string>

#include "kit/formats/text_forms.h"

namespace lectern {

// Works out which lessons the switches lead to, builds and merges the state a switch carries, and
// warns of two faults that only show across lessons. States begin in start_state() or
// entry_state(), are cut down by carried_part(), and have their kEntry parts filled in by
// carried_through(). Where two states meet, join_carried() keeps what they agree on and makes the
// rest unknown. check_across_lessons() reads a LessonFlow by lesson index, so size_for() must have
// run for the same course first.
std::vector<bool> lessons_reached(const Course& course, const std::vector<CourseEdge>& edges,
                                  int from) {
  std::vector<std::vector<int>> next(course.lessons.size());
  for (const CourseEdge& e : edges) {
    // A switch whose target is no loaded lesson has `to` -1 and would index out of range.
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

// A slot with no ref but marked kKnown is known to be blank, which differs from a slot of unknown
// content.
LessonState start_state() {
  LessonState s;
  for (Slot& slot : s.slots) slot.held = Known::kKnown;
  s.map = MapState::kOff;
  s.sequence_known = Known::kKnown;
  s.timeout_known = Known::kKnown;
  return s;
}

// kEntry stands for whatever the lesson is entered with; carried_through() later puts the real
// value in each part that still has this mark.
LessonState entry_state() {
  LessonState s;
  for (Slot& slot : s.slots) slot.held = Known::kEntry;
  s.map = MapState::kEntry;
  s.sequence_known = Known::kEntry;
  s.timeout_known = Known::kEntry;
  return s;
}

// Starts from a fresh state and copies field by field, so the question and the slots' run and
// shown marks fall back to their defaults. A new field that a switch should carry needs its own
// line here.
LessonState carried_part(const LessonState& state) {
  LessonState s;
  for (int n = 0; n < kMessageSlots; n++) {
    s.slots[n].ref = state.slots[n].ref;
    s.slots[n].held = state.slots[n].held;
  }
  s.map = state.map;
  s.map_ref = state.map_ref;
  s.map_at = state.map_at;
  s.sequence = state.sequence;
  s.sequence_next = state.sequence_next;
  s.sequence_known = state.sequence_known;
  s.timeout_known = state.timeout_known;
  s.timeout_on = state.timeout_on;
  s.timeout_to = state.timeout_to;
  s.entered_from = state.entered_from;
  return s;
}

LessonState carried_through(const LessonState& entry, const LessonState& out) {
  LessonState s = out;
  for (int n = 0; n < kMessageSlots; n++) {
    // A slot with a ref, or with any other mark, was settled by the lesson itself and keeps what
    // the lesson left in it.
    if (!out.slots[n].ref.valid() && out.slots[n].held == Known::kEntry) {
      s.slots[n].ref = entry.slots[n].ref;
      s.slots[n].held = entry.slots[n].held;
    }
  }
  if (out.map == MapState::kEntry) {
    s.map = entry.map;
    s.map_ref = entry.map_ref;
    s.map_at = entry.map_at;
  }
  // Entries in sight of a lesson entered unknown make it read its sequence, and so be
  // walked again: here the sequence came through untouched.
  if (out.sequence_known == Known::kEntry) {
    s.sequence = entry.sequence;
    s.sequence_next = entry.sequence_next;
    s.sequence_known = entry.sequence_known;
  }
  if (out.timeout_known == Known::kEntry) {
    s.timeout_known = entry.timeout_known;
    s.timeout_on = entry.timeout_on;
    s.timeout_to = entry.timeout_to;
  }
  return s;
}

bool same_slot(const Slot& a, const Slot& b) {
  // Slots are compared by their text, not by where it is written, so the same words stored from
  // two places count as equal.
  return a.ref.valid() == b.ref.valid() && (!a.ref.valid() || a.ref.text() == b.ref.text()) &&
         a.held == b.held;
}

bool same_sequence(const LessonState& a, const LessonState& b) {
  // The sizes must be compared before std::equal, which takes only the start of the second range
  // and would read past its end if that were shorter.
  return a.sequence_known == b.sequence_known && a.sequence_next == b.sequence_next &&
         a.sequence.size() == b.sequence.size() &&
         std::equal(a.sequence.begin(), a.sequence.end(), b.sequence.begin(),
                    [](const TextRef& x, const TextRef& y) { return x.text() == y.text(); });
}

bool same_timeout(const LessonState& a, const LessonState& b) {
  return a.timeout_known == b.timeout_known && a.timeout_on == b.timeout_on &&
         a.timeout_to == b.timeout_to;
}

// A part once unknown stays unknown in every later join, so joining again and again can only lose
// knowledge and comes to rest.
void join_carried(LessonState& into, const LessonState& other) {
  for (int n = 0; n < kMessageSlots; n++) {
    Slot& a = into.slots[n];
    if (!same_slot(a, other.slots[n])) {
      a.ref = TextRef{};
      a.held = Known::kUnknown;
    }
  }
  if (into.map != other.map) into.map = MapState::kUnknown;
  join_sequence_and_timeout(into, other);
}

void join_sequence_and_timeout(LessonState& into, const LessonState& other) {
  if (!same_sequence(into, other)) {
    // The entries are dropped along with the mark, so that two unknown sequences compare equal in
    // same_sequence().
    into.sequence.clear();
    into.sequence_next = 0;
    into.sequence_known = Known::kUnknown;
  }
  if (!same_timeout(into, other)) {
    into.timeout_known = Known::kUnknown;
    into.timeout_on = false;
    into.timeout_to = -1;
  }
}

// kEntry and kUnknown both count as not known here, but a slot's ref or a leftover sequence entry
// counts as something carried whatever its mark.
bool nothing_carried(const LessonState& state) {
  for (const Slot& slot : state.slots) {
    if (slot.ref.valid() || slot.held == Known::kKnown) return false;
  }
  return (state.map != MapState::kOn && state.map != MapState::kOff) &&
         state.sequence_known != Known::kKnown && state.sequence.empty() &&
         state.timeout_known != Known::kKnown;
}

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
    // Each lesson has at most one certain exit, so the walk is a single chain. It stops at a
    // lesson that may wait, at one with no certain exit, or at one already visited.
    while (at >= 0 && state[static_cast<size_t>(at)] == 0 &&
           !flow.may_wait[static_cast<size_t>(at)]) {
      state[static_cast<size_t>(at)] = 1;
      walk.push_back(at);
      at = flow.exits[static_cast<size_t>(at)].ref.valid() ? flow.exits[static_cast<size_t>(at)].to
                                                           : -1;
    }
    // State 1 means this very walk passed the lesson. State 2 means an earlier walk did, and any
    // cycle there has been reported already.
    if (at >= 0 && state[static_cast<size_t>(at)] == 1) {
      // The walk came back to `at`: the lessons from there on are a cycle.
      auto from = std::find(walk.begin(), walk.end(), at);
      std::string path;
      for (auto k = from; k != walk.end(); ++k)
        path += shown(course.lessons[static_cast<size_t>(*k)].name) + " -> ";
      path += shown(course.lessons[static_cast<size_t>(at)].name);
      // Reported at the cycle's lowest-numbered lesson, wherever the walk came in. With exits 0 to
      // 2, 2 to 1 and 1 to 2, the walk is 0, 2, 1, the cycle is 2, 1, and the report stands at the
      // exit of lesson 1.
      const LessonExit& e = flow.exits[static_cast<size_t>(*std::min_element(from, walk.end()))];
      found.add(e.ref, e.at, false,
                "the play runs forever here: no lesson of " + path +
                    " asks a question, so nothing waits for a key, and each switches to the next");
    }
    // Only after the cycle test may the walk's lessons become 2, since that test relies on their
    // being 1.
    for (int k : walk) state[static_cast<size_t>(k)] = 2;
  }

  std::set<int> warned;
  for (const CourseEdge& edge : edges) {
    // One warning per lesson is enough, as its delay is the same for every switch out of it. The
    // lesson joins `warned` only once reported, so an edge that doesn't qualify leaves the later
    // ones to be tried.
    if (edge.to < 0 || warned.count(edge.from) > 0) continue;
    const DelayFlow& f = flow.delays[static_cast<size_t>(edge.from)];
    if (!f.set || !f.by_pause || !flow.delays[static_cast<size_t>(edge.to)].used_before_set) {
      continue;
    }
    // Without an earlier count in the lesson itself, the largest one of the course serves as the
    // usual delay.
    int set_before = f.before >= 0 ? f.before : flow.largest_sd;
    // Only a count of at most a quarter of the earlier one is reported: against 40, a count of 10
    // is (10 * 4 = 40), and 11 is not (44).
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
