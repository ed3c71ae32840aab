// dispatch.cpp: the command table, the dispatch loop and the commands that act at once.
#include "commands/dispatch.h"

#include <cstring>

#include "answers/answers.h"
#include "answers/keys.h"
#include "base/console.h"
#include "base/fatal.h"
#include "base/messages.h"
#include "base/shown_text.h"
#include "commands/stored_lines.h"
#include "lessons/lesson_files.h"
#include "lessons/tokens.h"
#include "screen/screen.h"

namespace lectern {

namespace {

// Counts one level of run_command_line for as long as it runs. A stored line run below the
// lesson line counts against the line budget, as the lesson loop counts lesson lines.
struct NestingLevel {
  HostPart& host;
  explicit NestingLevel(HostPart& part) : host(part) {
    // Counted only once it is sure to be undone: a constructor that throws has no destructor.
    if (host.nesting >= kMaxNesting) fault(kMsgNestedTooDeeply);
    if (host.nesting > 0) count_line_run(host);
    host.nesting++;
  }
  ~NestingLevel() { host.nesting--; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
};

// A position argument, if one follows, moves the cursor; otherwise the saved answer
// position does; otherwise the cursor stays, or, for a sequence question, goes to column 0
// of the row below the last text line.
int16_t answer_placement(PlayerState& ps, const char* line, int16_t index,
                         bool below_text = false) {
  int16_t next = parse_position(ps, line, index);
  if (next >= 0) {
    move_cursor(ps, ps.arg_row, ps.arg_col);
    return next;
  }
  if (ps.answer_pos_set) {
    move_cursor(ps, ps.answer_row, ps.answer_col);
  } else if (below_text) {
    move_cursor(ps, i16(ps.text_row + 1), 0);
  }
  return index;
}

// The optional message number of "ga" and "gs": 0 when none follows.
int16_t optional_slot(ScannedArgs& args, const char* line, int16_t* index) {
  int16_t next = parse_number(args, line, *index);
  if (next < 0) return 0;
  check_message_number(args.arg_number);
  *index = next;
  return args.arg_number;
}

// "ex" [n]: runs message slot n as a command line.
int16_t cmd_ex(PlayerState& ps, const char* line, int16_t index) {
  int16_t n = required_slot(ps, line, &index);
  run_command_line(ps, ps.message_slots[n]);
  return index;
}

// "ret": runs the next sequence entry; both counters go back to 0 after the last one.
int16_t cmd_ret(PlayerState& ps, const char*, int16_t index) {
  if (ps.sequence_next >= ps.sequence_count) fault(kMsgTooManyReturns);
  ps.sequence_next++;
  run_command_line(ps, ps.sequence_table[ps.sequence_next - 1]);
  if (ps.sequence_next == ps.sequence_count) {
    ps.sequence_next = 0;
    ps.sequence_count = 0;
  }
  return index;
}

int16_t cmd_n(PlayerState& ps, const char*, int16_t index) {
  clear_screen(ps);
  return index;
}

int16_t cmd_g(PlayerState& ps, const char* line, int16_t index) {
  int16_t next = next_token(line, index, ps.lesson_name);
  if (next < 0) fault(kMsgNoFileName);
  switch_lesson(ps, ps.lesson_name);
  reset_question(ps);
  ps.lesson_switched = 1;
  return next;
}

int16_t cmd_p(PlayerState& ps, const char* line, int16_t index) {
  int16_t next = parse_position(ps, line, index);
  if (next >= 0) {
    ps.answer_row = ps.arg_row;
    ps.answer_col = ps.arg_col;
    index = next;
  } else {
    ps.answer_row = ps.text_row;
    ps.answer_col = ps.text_col;
  }
  ps.answer_pos_set = 1;
  return index;
}

// The recorded cursor may stand past column 79 after an echo: the place saved is where the
// screen shows it, so that a later placement there does not fault.
int16_t cmd_ca(PlayerState& ps, const char*, int16_t index) {
  ps.answer_row = ps.cursor_row;
  ps.answer_col = ps.cursor_col;
  shown_place(ps, ps.answer_row, ps.answer_col);
  ps.answer_pos_set = 1;
  return index;
}

int16_t cmd_pm(PlayerState& ps, const char* line, int16_t index) {
  index = answer_placement(ps, line, index);
  int16_t next = parse_number(ps, line, index);
  if (next >= 0) {
    check_message_number(ps.arg_number);
    show_message(ps, ps.message_slots[ps.arg_number]);
    return next;
  }
  // The text starts one separating character after the last token read.
  show_message(ps, line[index] == '\0' ? line + index : line + index + 1);
  return -1;
}

int16_t cmd_ga(PlayerState& ps, const char* line, int16_t index) {
  ps.lesson_switched = 0;
  index = answer_placement(ps, line, index);
  int16_t slot = optional_slot(ps, line, &index);
  get_answer(ps, slot, run_command_line);
  reset_question(ps);
  return index;
}

int16_t cmd_sa(KeptState& kept, const char* line, int16_t index) {
  bool closed;
  return i16(index + parse_answer_string(kept.expected_answer, line + index, &closed));
}

int16_t cmd_sc(KeptState& kept, const char*, int16_t index) {
  kept.single_key_mode = 1;
  return index;
}

int16_t cmd_gs(PlayerState& ps, const char* line, int16_t index) {
  ps.in_sequence = 1;
  ps.lesson_switched = 0;
  index = answer_placement(ps, line, index, true);
  int16_t slot = optional_slot(ps, line, &index);
  get_answer(ps, slot, run_command_line);
  reset_question(ps);
  return index;
}

int16_t cmd_ms(PlayerState& ps, const char* line, int16_t index) {
  int16_t n = 4;
  int16_t next = parse_number(ps, line, index);
  if (next >= 0) {
    n = ps.arg_number;
    index = next;
  }
  int16_t excess = i16(ps.text_row + n - ps.screen_last_row);
  if (excess <= 0) return index;
  ps.text_row = i16(ps.text_row - excess);
  if (ps.answer_pos_set) ps.answer_row = i16(ps.answer_row - excess);
  move_cursor(ps, ps.screen_last_row, 0);
  for (int16_t i = 0; i < excess; i++) ps.console->console_put_char('\n');
  return index;
}

int16_t cmd_d(PlayerState& ps, const char* line, int16_t index) {
  int16_t next = parse_number(ps, line, index);
  if (next >= 0) {
    ps.delay_count = ps.arg_number;
    index = next;
  }
  delay(ps);
  return index;
}

int16_t cmd_ers(PlayerState& ps, const char* line, int16_t index) {
  index = answer_placement(ps, line, index);
  int16_t next = parse_number(ps, line, index);
  if (next < 0) fault(kMsgNoNumberOfSpaces);
  put_spaces(ps, ps.arg_number);
  return next;
}

int16_t cmd_ete(PlayerState& ps, const char* line, int16_t index) {
  int16_t next = parse_position(ps, line, index);
  if (next >= 0) {
    move_cursor(ps, ps.arg_row, ps.arg_col);
    index = next;
  }
  // Without a position the blanks start where the screen shows the recorded cursor, which
  // an echo may have carried past column 79; a position written past it faulted above.
  int16_t row = ps.cursor_row;
  int16_t col = ps.cursor_col;
  shown_place(ps, row, col);
  put_spaces(ps, i16((ps.screen_last_row - row) * kScreenCols + (kScreenCols - 1) - col));
  move_cursor(ps, row, col);
  return index;
}

int16_t cmd_ps(PlayerState& ps, const char* line, int16_t index) {
  int16_t next = parse_position(ps, line, index);
  if (next < 0) fault(kMsgNoCursorPosition);
  ps.text_row = i16(ps.arg_row - 1);
  ps.text_col = ps.arg_col;
  move_cursor(ps, ps.arg_row, ps.arg_col);
  return next;
}

int16_t cmd_r(KeptState& kept, const char*, int16_t) {
  reset_question(kept);
  return -1;
}

int16_t cmd_bsp(KeptState& kept, const char*, int16_t index) {
  kept.erase_backspace = 1;
  kept.erase_backslash = 0;
  return index;
}

int16_t cmd_bsl(KeptState& kept, const char*, int16_t index) {
  kept.erase_backslash = 1;
  kept.erase_backspace = 0;
  return index;
}

int16_t cmd_sd(PlayerState& ps, const char* line, int16_t index) {
  int16_t next = parse_number(ps, line, index);
  if (next < 0) fault(kMsgNoDelayValue);
  ps.delay_count = ps.arg_number;
  return next;
}

int16_t cmd_map(KeptState& kept, const char*, int16_t index) {
  kept.upcase_answers = 1;
  return index;
}

int16_t cmd_mo(KeptState& kept, const char*, int16_t index) {
  kept.upcase_answers = 0;
  return index;
}

int16_t cmd_ton(PlayerState& ps, const char* line, int16_t index) {
  int16_t next = parse_number(ps, line, index);
  if (next < 0) fault(kMsgNoTimeoutValue);
  ps.timeout_count = ps.arg_number;
  next = next_token(line, next, ps.timeout_lesson);
  if (next < 0) fault(kMsgNoFileName);
  ps.timeout_enabled = 1;
  return next;
}

int16_t cmd_tof(KeptState& kept, const char*, int16_t index) {
  kept.timeout_enabled = 0;
  return index;
}

int16_t cmd_e(PlayerState&, const char*, int16_t) {
  fatal_error(kStatusEnd, "\n%s\n", kMsgEndOfDisplay);
}

// A command that reads and writes the kept state alone takes that part; as a row of the
// table, whose commands between them use every part, it is handed the whole state.
template <int16_t (*kept_command)(KeptState&, const char*, int16_t)>
int16_t on_kept(PlayerState& ps, const char* line, int16_t index) {
  return kept_command(ps, line, index);
}

}  // namespace

const CommandEntry kCommandTable[30] = {
    {"ex", cmd_ex, check_ex},
    {"n", cmd_n, check_n},
    {"g", cmd_g, check_g},
    {"p", cmd_p, check_p},
    {"ca", cmd_ca, check_ca},
    {"i", store_branch, check_i},
    {"smn", store_message, check_smn},
    {"pm", cmd_pm, check_pm},
    {"ga", cmd_ga, check_ga},
    {"sa", on_kept<cmd_sa>, check_sa},
    {"sc", on_kept<cmd_sc>, check_plain},
    {"ret", cmd_ret, check_ret},
    {"seq", on_kept<store_sequence>, check_seq},
    {"gs", cmd_gs, check_gs},
    {"end", on_kept<end_sequence>, check_plain},
    {"sn", set_sequence_mark, check_sn},
    {"ms", cmd_ms, check_ms},
    {"d", cmd_d, check_d},
    {"ers", cmd_ers, check_ers},
    {"ete", cmd_ete, check_ete},
    {"ps", cmd_ps, check_ps},
    {"r", on_kept<cmd_r>, check_r},
    {"bsp", on_kept<cmd_bsp>, check_plain},
    {"bsl", on_kept<cmd_bsl>, check_plain},
    {"sd", cmd_sd, check_sd},
    {"map", on_kept<cmd_map>, check_map},
    {"mo", on_kept<cmd_mo>, check_mo},
    {"ton", cmd_ton, check_ton},
    {"tof", on_kept<cmd_tof>, check_tof},
    {"e", cmd_e, check_e},
};

const CommandEntry* lookup_command(const char* token) {
  for (const CommandEntry& entry : kCommandTable) {
    if (std::strcmp(entry.keyword, token) == 0) return &entry;
  }
  return nullptr;
}

void run_command_line(PlayerState& ps, const char* line) {
  NestingLevel level(ps);
  if (line[0] == '\0') return;  // never read past the end of an empty line
  char token[kTextSize];
  int16_t index = 1;
  for (;;) {
    index = next_token(line, index, token);
    if (index < 0) return;
    const CommandEntry* command = lookup_command(token);
    if (command == nullptr) {
      char shown[kShownTextSize];
      shown_text(shown, sizeof shown, token);
      fault(kMsgInvalidCommand, shown);
    }
    index = command->run(ps, line, index);
    if (index < 0) return;
  }
}

void show_message(PlayerState& ps, const char* text) {
  put_text(ps, text);
  if (!ps.answer_unmatched) return;
  int16_t n = i16(static_cast<int>(std::strlen(text)));
  delay(ps);
  move_cursor(ps, ps.cursor_row, ps.cursor_col);
  put_spaces(ps, n);
}

}  // namespace lectern
