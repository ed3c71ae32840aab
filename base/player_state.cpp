// player_state.cpp: the question reset and the stored-line copy.
#include "base/player_state.h"

#include <cstring>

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

}  // namespace lectern
