// observer.h: what a watcher of a play (a trace, coverage) is told while the player runs.
#pragma once

#include <cstdint>

namespace lectern {

// The answer_judged entry of an answer that matched no branch, or the wrong letter of one
// checked letter by letter; and of one that came out as the expected answer of "sa".
constexpr int kAnswerWrong = -1;
constexpr int kAnswerExpected = -2;

// Told of each step of a play as it happens. The player itself runs with none (a null
// pointer in the player state), so watching costs it nothing. Every text handed over is
// valid only during the call.
class PlayerObserver {
 public:
  virtual ~PlayerObserver() = default;
  // A lesson file was opened: `file` is its name with ".x" ("first.x").
  virtual void lesson_entered(const char* file) = 0;
  // The lesson loop runs line `line` (from 1) of `file`: a command or text line.
  virtual void line_run(const char* file, int32_t line) = 0;
  // A branch entry was stored at `index` of the branch table, by the line now running.
  virtual void entry_stored(int index) = 0;
  // A question waits for its answer ("ga", or "gs" when `sequence`).
  virtual void question_asked(bool sequence) = 0;
  // An answer was judged: the text as judged, and the branch entry it matched, or
  // kAnswerWrong, or kAnswerExpected.
  virtual void answer_judged(const char* typed, int entry) = 0;
  // Told just before answer_judged when what was typed differs from the text judged
  // (upper-cased under "map"): the answer as the learner typed it.
  virtual void answer_typed(const char* /*typed*/) {}
  // The wrong-answer message in slot `slot` runs.
  virtual void wrong_message_shown(int slot) = 0;
  // No key came in time: the play switches to the timeout lesson `lesson` (a base name).
  virtual void timeout_fired(const char* lesson) = 0;
};

}  // namespace lectern
