// player_state.cpp: the question reset, the stored-line copy and the line budget.
#include "base/player_state.h"

#include <cstring>

#include "base/fatal.h"

namespace lectern {

void reset_question(PlayerState& ps) {
  ps.answer_pos_set = 0;
  ps.branch_count = 0;
  ps.expected_answer[0] = '\0';
  ps.answer_unmatched = 0;
  ps.sequence_mark = 0;
  ps.in_sequence = 0;
  ps.single_key_mode = 0;
}

void store_text(char* dest, const char* text) {
  size_t n = std::strlen(text);
  if (n > kTextSize - 1) n = kTextSize - 1;
  std::memmove(dest, text, n);  // a line may store its own tail over itself
  std::memset(dest + n, 0, kTextSize - n);
}

void count_line_run(PlayerState& ps) {
  if (ps.line_budget > 0 && ++ps.lines_run > ps.line_budget) {
    fatal_error(kStatusBudget, "\nline budget spent\n");
  }
}

}  // namespace lectern
