// player_state.cpp: the question reset, the stored-line copy and the line budget.
#include "base/player_state.h"

#include <cstring>

#include "base/fatal.h"

namespace lectern {

void reset_question(KeptState& kept) {
  kept.answer_pos_set = 0;
  kept.branch_count = 0;
  kept.expected_answer[0] = '\0';
  kept.answer_unmatched = 0;
  kept.sequence_mark = 0;
  kept.in_sequence = 0;
  kept.single_key_mode = 0;
}

void store_text(char* dest, const char* text) {
  size_t n = std::strlen(text);
  if (n > kTextSize - 1) n = kTextSize - 1;
  std::memmove(dest, text, n);  // a line may store its own tail over itself
  std::memset(dest + n, 0, kTextSize - n);
}

void count_line_run(HostPart& host) {
  if (host.line_budget > 0 && ++host.lines_run > host.line_budget) {
    fatal_error(kStatusBudget, "\nline budget spent\n");
  }
}

}  // namespace lectern
