// followed_memo.cpp: the memo of stored texts followed, keyed by the state they were met in.
#include "kit/check/followed_memo.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace lectern {

namespace {

// Turns a lesson state into a byte string that serves as a map key, and keeps what following a
// stored text found under that key. state_key() and carried_key() append their fields in a fixed
// order through the small helpers, so equal keys mean equal fields. A caller asks find() first,
// stores a new result with keep(), and applies a result to its own state with take_over().
void key_int(std::string& key, int64_t v) {
  key.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void key_text(std::string& key, const std::string& s) {
  // The length goes first so that neighbouring texts can't run together: "ab", "c" and "a", "bc"
  // give different keys.
  key_int(key, static_cast<int64_t>(s.size()));
  key += s;
}
void key_ref(std::string& key, const TextRef& r) {
  key_int(key, r.lesson);
  // The address stands for the line, not its characters, so keys hold only while the course's text
  // stays where it is in memory.
  key_int(key, static_cast<int64_t>(reinterpret_cast<uintptr_t>(r.line.text)));
  key_int(key, static_cast<int64_t>(r.offset));
}

// The parts of `state` besides the slots and the question that a lesson switch carries.
void key_carried(std::string& key, const LessonState& state) {
  // Two marks share one number, which keeps them apart only while timeout_known is below 4.
  key_int(key, static_cast<int>(state.sequence_known) * 4 + static_cast<int>(state.timeout_known));
  key_int(key, static_cast<int64_t>(state.sequence.size()));
  for (const TextRef& entry : state.sequence) key_ref(key, entry);
  key_int(key, state.sequence_next);
  // -2 means no timeout is on, distinct from one that is on with `timeout_to` at -1.
  key_int(key, state.timeout_on ? state.timeout_to : -2);
}

}  // namespace

std::string carried_key(const LessonState& state) {
  std::string key;
  for (const Slot& slot : state.slots) {
    key_ref(key, slot.ref);
    key_int(key, static_cast<int>(slot.held));
  }
  key_int(key, static_cast<int>(state.map));
  key_carried(key, state);
  return key;
}

std::string state_key(const TextRef& ref, bool as_written, bool deferred,
                      const std::string& branch_answer, const LessonState& state) {
  std::string key;
  key_ref(key, ref);
  key_int(key, as_written);
  key_int(key, deferred);
  key_text(key, branch_answer);
  for (const Slot& slot : state.slots) {
    key_ref(key, slot.ref);
    key_int(key, static_cast<int>(slot.held));
  }
  const Question& q = state.question;
  key_int(key, static_cast<int64_t>(q.branches.size()));
  for (const Branch& b : q.branches) {
    key_text(key, b.answer);
    key_ref(key, b.ref);
    key_int(key, b.quote);
    key_int(key, b.commands);
  }
  key_int(key, q.overflow_warned * 4 + q.unknown_run * 2 + q.expected_set);
  key_text(key, q.expected);
  key_ref(key, q.expected_ref);
  key_int(key, q.expected_at);
  key_int(key, static_cast<int>(state.map));
  key_carried(key, state);
  return key;
}

const Followed* FollowedMemo::find(const std::string& key, int depth) {
  auto found = followed_.find(key);
  if (found == followed_.end()) return nullptr;
  // Followed less deep before than it can be followed now: followed again.
  if (found->second.cut && depth < found->second.depth) {
    followed_.erase(found);
    return nullptr;
  }
  return &found->second;
}

void FollowedMemo::keep(std::string key, Followed followed) {
  followed_.emplace(std::move(key), std::move(followed));
}

void take_over(const Followed& f, LessonState& state) {
  // Copied out first, because the assignment from `f.after` overwrites the slots along with their
  // marks.
  Slot marks[kMessageSlots];
  std::copy(std::begin(state.slots), std::end(state.slots), marks);
  state = f.after;
  for (int n = 0; n < kMessageSlots; n++) {
    state.slots[n].run |= marks[n].run;
    state.slots[n].shown |= marks[n].shown;
  }
}

}  // namespace lectern
