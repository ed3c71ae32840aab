// stored_lines.cpp: the commands that store and run lines.
#include "commands/stored_lines.h"

#include "base/fatal.h"
#include "base/messages.h"
#include "base/observer.h"
#include "lessons/tokens.h"

namespace lectern {

// Accepts 0 through kMessageSlots - 1, so a number that passes can index message_slots directly.
void check_message_number(int16_t n) {
  if (n >= kMessageSlots) fault(kMsgMessageNumberTooLarge);
  if (n < 0) fault(kMsgMessageNumberNegative);
}

int16_t required_slot(ScannedArgs& args, const char* line, int16_t* index) {
  int16_t next = parse_number(args, line, *index);
  if (next < 0) fault(kMsgNoMessageNumber);
  check_message_number(args.arg_number);
  *index = next;
  return args.arg_number;
}

int16_t store_message(PlayerState& ps, const char* line, int16_t index) {
  int16_t n = required_slot(ps, line, &index);
  // The text is taken from the character that ended the number; run_command_line starts scanning
  // at character 1, so it skips that separator.
  store_text(ps.message_slots[n], line + index);
  return -1;
}

int16_t store_branch(PlayerState& ps, const char* line, int16_t index) {
  if (ps.branch_count >= kBranches) fault(kMsgTooManyIfs);
  store_text(ps.branch_table[ps.branch_count], line + index);
  // Told before the count goes up, so the observer gets the index of the entry just stored, 0 for
  // the first.
  if (ps.observer != nullptr) ps.observer->entry_stored(ps.branch_count);
  ps.branch_count++;
  return -1;
}

int16_t store_sequence(KeptState& kept, const char* line, int16_t index) {
  if (kept.sequence_count >= kSequences) fault(kMsgTooManySequences);
  store_text(kept.sequence_table[kept.sequence_count], line + index);
  kept.sequence_count++;
  // Compared after counting: with a mark of 3, the third entry leaves sequence mode. A mark of 0
  // never matches here.
  if (kept.sequence_mark == kept.sequence_count) kept.in_sequence = 0;
  return -1;
}

int16_t set_sequence_mark(PlayerState& ps, const char* line, int16_t index) {
  int16_t next = parse_number(ps, line, index);
  if (next < 0) fault(kMsgNoSequenceValue);
  ps.sequence_mark = ps.arg_number;
  return next;
}

int16_t end_sequence(KeptState& kept, const char*, int16_t index) {
  // The count and the stored entries stay, ready for cmd_ret to run.
  kept.in_sequence = 0;
  return index;
}

}  // namespace lectern
