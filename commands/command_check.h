// command_check.h: how each command is followed without running it, for lectern-kit check.
#pragma once

#include <cstdint>

#include "base/player_state.h"

namespace lectern {

// Where a command places the cursor before it acts, when no position argument does: at the
// saved answer position if one is set ("ers", "pm", "ga"), or else at column 0 of the row
// below the text ("gs"); or nowhere ("ete").
enum class Placement { kAnswer, kSequence, kPositionOnly };

// What a command's check does to the line it stands in.
enum class CheckOutcome {
  kGoesOn,             // the scan goes on after the command
  kEndsLine,           // the command takes the rest of the line
  kLeaves,             // the command always leaves the lesson, the scan goes on
  kLeavesAndEndsLine,  // the command always leaves the lesson, nothing after it runs
  kFault,              // the player stops here with a fault message
};

// The checker as a command's check sees it: the line under scan, the scanners' results,
// and what the checker follows across lines (stored texts, the question, lesson switches).
// Each command's check reads its arguments with the player's own scanners and reports the
// player's own fault messages.
class CommandCheck {
 public:
  // The command line being scanned, as the dispatcher sees it, and the scan: `index` after
  // the keyword, moved on by the check as it reads arguments; `keyword_at`, the keyword's
  // own index, is where faults of the command as a whole point.
  const char* line = nullptr;
  int16_t index = 0;
  int16_t keyword_at = 0;
  const char* keyword = nullptr;
  ScannedArgs* args = nullptr;  // where the scanners leave what they parse
  int16_t last_row = 0;         // the last screen row of the course

  // An error or warning at index `at` of `line`; `format` takes at most one int or string.
  void error(int at, const char* format, ...);
  void warn(int at, const char* format, ...);

  // Where the blanks after `index` end: where the next argument starts.
  int16_t argument_at() const;
  // A required [n]: false, with `missing` reported, when none follows.
  bool required_number(const char* missing);
  // An optional [n]; true when there was one.
  bool optional_number();
  // An optional (row,col): false, with the fault reported, when it is off the screen.
  bool optional_position();
  // A required (row,col): false, with `missing` or the bound reported, when there is none
  // or it is off the screen.
  bool required_position(const char* missing);
  // A message number read at `at` (now in args->arg_number): false, with the fault
  // reported, when it names no slot.
  bool message_number_ok(int at);
  // An optional message slot number: *n is set when one follows; false on a bad number.
  bool optional_slot(int16_t* n);

  // What the checker follows. Texts are given by their index in `line`.
  virtual void report(int at, bool is_error, const char* message) = 0;
  // Screen text from `at`, as "pm" or a slot shown shows it.
  virtual void check_screen_text(int at) = 0;
  // Slot n run as commands / shown as text; run_slot is true when that always leaves.
  virtual bool run_slot(int n) = 0;
  virtual void show_slot(int n) = 0;
  // Slot n stored from `at` to the end of the line.
  virtual void store_slot(int n, int at) = 0;
  // A switch to lesson `name` written at `at`, by "g" or as the timeout lesson of "ton":
  // false when the player cannot open it (reported).
  virtual bool switch_lesson(int at, const char* name, bool timeout) = 0;
  // True for the first branch past the player's room in one question.
  virtual bool branches_overflow() = 0;
  // A branch whose answer string starts at `quote`; its commands from `commands` on (the
  // separator), or -1 when it runs none.
  virtual void store_branch(const char* answer, int quote, int commands) = 0;
  // The expected answer of "sa", written at `at`.
  virtual void expect_answer(const char* answer, int at) = 0;
  // The question asked ("gs": `sequence`), with wrong-answer slot n; true when every
  // answer that ends it leaves the lesson.
  virtual bool ask(int n, bool sequence) = 0;
  virtual void reset_question() = 0;
  // A sequence entry stored from `at` on; the next stored entry run, true when it always
  // leaves.
  virtual void store_sequence(int at) = 0;
  virtual bool run_sequence_entry() = 0;
  // "map" and "mo".
  virtual void set_upcase(bool on) = 0;
  // "tof": the answer timeout armed by "ton" no longer switches.
  virtual void disarm_timeout() {}

  // Where the screen is written, for a walk that follows the cursor (nothing by default):
  // the cursor placed before a command acts, to the position just read (`by_position`,
  // now in args) or by `rule`; the screen cleared ("n"); the answer position saved, at
  // the position just read, else at the cursor (`at_cursor`, "ca") or at the last text
  // line ("p"); the text position set to the position just read ("ps"); room made below
  // the text for `rows` rows ("ms").
  virtual void cursor_placed(bool /*by_position*/, Placement /*rule*/) {}
  virtual void screen_cleared() {}
  virtual void answer_position_saved(bool /*by_position*/, bool /*at_cursor*/) {}
  virtual void text_position_set() {}
  virtual void room_made(int /*rows*/) {}
  // The delay count set to `count` at `at`, by "sd" or by a "d [n]" that also pauses; and
  // a pause that lasts the delay count ("d" alone).
  virtual void delay_count_set(int at, int count, bool by_pause) = 0;
  virtual void delay_count_used() = 0;

 protected:
  ~CommandCheck() = default;
};

using CheckFn = CheckOutcome (*)(CommandCheck& c);

// The checks of the command table's rows; commands without arguments share check_plain.
CheckOutcome check_plain(CommandCheck& c);
CheckOutcome check_ex(CommandCheck& c);
CheckOutcome check_n(CommandCheck& c);
CheckOutcome check_g(CommandCheck& c);
CheckOutcome check_p(CommandCheck& c);
CheckOutcome check_ca(CommandCheck& c);
CheckOutcome check_ton(CommandCheck& c);
CheckOutcome check_i(CommandCheck& c);
CheckOutcome check_smn(CommandCheck& c);
CheckOutcome check_pm(CommandCheck& c);
CheckOutcome check_ga(CommandCheck& c);
CheckOutcome check_gs(CommandCheck& c);
CheckOutcome check_sa(CommandCheck& c);
CheckOutcome check_seq(CommandCheck& c);
CheckOutcome check_sn(CommandCheck& c);
CheckOutcome check_ms(CommandCheck& c);
CheckOutcome check_d(CommandCheck& c);
CheckOutcome check_ers(CommandCheck& c);
CheckOutcome check_ete(CommandCheck& c);
CheckOutcome check_ps(CommandCheck& c);
CheckOutcome check_r(CommandCheck& c);
CheckOutcome check_sd(CommandCheck& c);
CheckOutcome check_ret(CommandCheck& c);
CheckOutcome check_map(CommandCheck& c);
CheckOutcome check_mo(CommandCheck& c);
CheckOutcome check_tof(CommandCheck& c);
CheckOutcome check_e(CommandCheck& c);

}  // namespace lectern
