// answers.h: reading the learner's answer and judging it.
#pragma once

#include <cstdint>

#include "base/charset.h"
#include "base/player_state.h"

namespace lectern {

// How judging runs a command line (a matching entry's commands, the wrong-answer message):
// the dispatcher hands in run_command_line, so this layer never includes the one above it.
using RunCommandLine = void (*)(PlayerState& ps, const char* line);

// Reads and judges one answer at the cursor: against the branch entries when there are
// any, else letter by letter against expected_answer. Runs the matching entry's commands,
// or message slot `slot` (0 to 31) when the answer is wrong. Returns on a timeout, on a
// lesson switch, when the answer is judged, or when a sequence question is finished.
void get_answer(PlayerState& ps, int16_t slot, RunCommandLine run_command_line);
// Turns the letters a to z of `text` into capitals, in place; with a character set, its
// own lower-case letters too.
void upcase_string(char* text, const Charset* set = nullptr);

}  // namespace lectern
