// followed_memo.h: the stored texts a lesson's check has followed, each once per state.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "kit/check/walk_state.h"

namespace lectern {

// What following a stored text in one state found: whether it always leaves, whether it
// met an error, the stored lines it ran, and the state it left; and the depth it was
// followed from, when the depth limit cut it short.
struct Followed {
  bool leaves;
  bool errors;
  int64_t runs;
  LessonState after;
  bool cut;
  int depth;
};

// What the check of the stored text at `ref` depends on: the text, how (`as_written`,
// `deferred`, in the branch of `branch_answer`) it is followed, and the lesson state
// (slots, question, answer mode, sequence), leaving out the marks of slots used, which
// only ever record.
std::string state_key(const TextRef& ref, bool as_written, bool deferred,
                      const std::string& branch_answer, const LessonState& state);

// What the state that a lesson switch carries depends on: the slots, the answer mode, the
// sequence entries and the timeout; equal for two states that lead to the same walk.
std::string carried_key(const LessonState& state);

// The stored texts followed in one lesson, by state_key. Branches that ask again, and slots
// that run one another several times, would otherwise be followed once for every order.
class FollowedMemo {
 public:
  // What following the text of `key` found, or nullptr. One followed less deep before
  // (cut short from deeper than `depth`) is forgotten, to be followed again.
  const Followed* find(const std::string& key, int depth);
  void keep(std::string key, Followed followed);
  void clear() { followed_.clear(); }

 private:
  std::map<std::string, Followed> followed_;
};

// `state` as `f` left it, keeping the marks of the slots used in `state` until now.
void take_over(const Followed& f, LessonState& state);

}  // namespace lectern
