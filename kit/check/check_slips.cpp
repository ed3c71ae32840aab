// check_slips.cpp: text lines that hold a command line, and messages that hold commands.
#include "kit/check/check_slips.h"

#include <cstring>

#include "base/limits.h"
#include "commands/command_check.h"
#include "commands/dispatch.h"
#include "lessons/tokens.h"

namespace lectern {

namespace {

bool blank(char c) {
  return is_blank(static_cast<unsigned char>(c)) != 0;
}

// A command check that follows nothing: it tells only whether the commands scanned read
// as complete, with the arguments they require and no fault.
class ProbeCheck : public CommandCheck {
 public:
  bool faulted = false;

  void report(int, bool is_error, const char*) override { faulted = faulted || is_error; }
  void check_screen_text(int) override {}
  bool run_slot(int) override { return false; }
  void show_slot(int) override {}
  void store_slot(int, int) override {}
  bool switch_lesson(int, const char*, bool) override { return true; }
  bool branches_overflow() override { return false; }
  void store_branch(const char*, int, int) override {}
  void expect_answer(const char*, int) override {}
  bool ask(int, bool) override { return false; }
  void reset_question() override {}
  void store_sequence(int) override {}
  bool run_sequence_entry() override { return false; }
  void set_upcase(bool) override {}
  void delay_count_set(int, int, bool) override {}
  void delay_count_used() override {}
};

// Whether everything from index `from` of `line` reads as complete commands; `ends` tells
// whether there is just one and it ends the play.
bool all_commands(const char* line, int from, bool& ends) {
  ProbeCheck probe;
  ScannedArgs args{};
  probe.line = line;
  probe.index = static_cast<int16_t>(from);
  probe.args = &args;
  probe.last_row = INT16_MAX;  // positions are not this check's concern
  int commands = 0;
  char token[kTextSize];
  for (;;) {
    int16_t next = next_token(line, probe.index, token);
    if (next < 0) return commands > 0;
    const CommandEntry* command = lookup_command(token);
    if (command == nullptr) return false;
    probe.keyword_at = probe.argument_at();
    probe.keyword = command->keyword;
    probe.index = next;
    CheckOutcome outcome = command->check(probe);
    // A command that takes the rest of the line (a message, a stored text) is no slip
    // at the end of one; a fault is not a complete command.
    if (probe.faulted || outcome == CheckOutcome::kFault || outcome == CheckOutcome::kEndsLine) {
      return false;
    }
    ends = ++commands == 1 && outcome == CheckOutcome::kLeavesAndEndsLine;
  }
}

}  // namespace

int indented_command_at(const char* text) {
  int i = 0;
  while (blank(text[i])) i++;
  if (i == 0 || text[i] != ',') return -1;
  // The keyword is read as the dispatcher reads a command line's first token.
  char token[kTextSize];
  if (next_token(text, static_cast<int16_t>(i + 1), token) < 0) return -1;
  return lookup_command(token) != nullptr ? i : -1;
}

int swallowed_commands_at(const char* line, int from) {
  const int size = static_cast<int>(std::strlen(line));
  // The longest tail that reads as commands, each start where a blank-separated word does.
  for (int i = from; i < size; i++) {
    if (blank(line[i]) || (i > from && !blank(line[i - 1]))) continue;
    // Every keyword is one to three small letters: most words of prose are passed over here.
    int letters = 0;
    while (line[i + letters] >= 'a' && line[i + letters] <= 'z') letters++;
    if (letters == 0 || letters > 3 || (line[i + letters] != '\0' && !blank(line[i + letters]))) {
      continue;
    }
    char token[kTextSize];
    if (next_token(line, static_cast<int16_t>(i), token) < 0 || lookup_command(token) == nullptr) {
      continue;
    }
    bool ends = false;
    if (!all_commands(line, i, ends)) continue;
    int words = 0;
    for (int k = i; k < size; k++) {
      if (!blank(line[k]) && (k == i || blank(line[k - 1]))) words++;
    }
    if (words >= 2 || ends) return i;
  }
  return -1;
}

}  // namespace lectern
