// command_check.cpp: each command's check, reading its arguments as the command does.
#include "commands/command_check.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/messages.h"
#include "lessons/tokens.h"

namespace lectern {

namespace {

// Shared by error and warn, which differ only in is_error. A message longer than kFaultMessageSize
// is cut to fit, not refused.
void report_formatted(CommandCheck& c, int at, bool is_error, const char* format, va_list args) {
  char message[kFaultMessageSize];
  std::vsnprintf(message, sizeof message, format, args);
  c.report(at, is_error, message);
}

// For commands that may run other text or ask a question: true means that control does not come
// back to this line.
CheckOutcome leaves_if(bool leaves) {
  return leaves ? CheckOutcome::kLeaves : CheckOutcome::kGoesOn;
}

CheckOutcome goes_on_if(bool ok) {
  return ok ? CheckOutcome::kGoesOn : CheckOutcome::kFault;
}

// A position the scanners have just read, against the bounds move_cursor tests, the
// column first.
bool position_in_screen(CommandCheck& c, int at) {
  if (c.args->arg_col > kScreenCols - 1) {
    c.error(at, kMsgColumnTooLarge, c.args->arg_col);
    return false;
  }
  // last_row counts from 0, so the message adds 1: with last_row 24, row 24 passes, and row 25 is
  // refused on a screen of 25 rows.
  if (c.args->arg_row > c.last_row) {
    char message[kFaultMessageSize];
    std::snprintf(message, sizeof message, kMsgLineNumberTooLarge, c.args->arg_row);
    c.error(at, "%s (the screen has %d rows)", message, c.last_row + 1);
    return false;
  }
  return true;
}

// What keeps a token that opens like a position, "(", from being one, or "" when it is one
// or opens otherwise: the commonest slips get a note of their own.
std::string position_slip(const CommandCheck& c) {
  char token[kTextSize];
  // Reads the same token again, so it works only while c.index still stands before it, as a failed
  // parse leaves it.
  int16_t next = next_token(c.line, c.index, token);
  if (next < 0 || token[0] != '(' || std::strchr(token, ')') != nullptr) return "";
  // A ")" in the token after it: the position was split by a blank.
  char after[kTextSize];
  if (next_token(c.line, next, after) >= 0 && std::strchr(after, ')') != nullptr) {
    return "a position holds no blanks, as in (3,0)";
  }
  return "the position lacks its closing \")\"";
}

// Warns of characters after a complete position at `at`, which the player ignores.
void position_tail(CommandCheck& c, int at) {
  char token[kTextSize];
  // Must run before the caller moves c.index past the position, since the token is read afresh
  // from there.
  if (next_token(c.line, c.index, token) < 0) return;
  const char* close = std::strchr(token, ')');
  if (close == nullptr || close[1] == '\0') return;
  // The offset in the token is added to its place in the line: for "(3,0)x" at 4, the bracket is
  // at offset 4, so the tail is at 4 + 5 = 9.
  int tail = at + static_cast<int>(close + 1 - token);
  c.warn(tail, "characters after the position are ignored: %s", close + 1);
}

// The lesson name of "g" and "ton": false, reported, when none follows or it cannot be
// opened.
bool lesson_name(CommandCheck& c, bool timeout, bool* exists) {
  // The result tells only whether a name was given; whether the lesson could be opened comes back
  // in exists, because "g" and "ton" judge that differently.
  char name[kTextSize];
  int at = c.argument_at();
  int16_t next = next_token(c.line, c.index, name);
  if (next < 0) {
    c.error(at, kMsgNoFileName);
    return false;
  }
  c.index = next;
  *exists = c.switch_lesson(at, name, timeout);
  return true;
}

}  // namespace

void CommandCheck::error(int at, const char* format, ...) {
  va_list args_list;
  va_start(args_list, format);
  report_formatted(*this, at, true, format, args_list);
  va_end(args_list);
}

void CommandCheck::warn(int at, const char* format, ...) {
  va_list args_list;
  va_start(args_list, format);
  report_formatted(*this, at, false, format, args_list);
  va_end(args_list);
}

// Skips blanks without moving index. Callers that report a place take it before parsing, while
// index still stands before the argument.
int16_t CommandCheck::argument_at() const {
  int i = index;
  while (is_blank(static_cast<unsigned char>(line[i]))) i++;
  return i16(i);
}

bool CommandCheck::required_number(const char* missing) {
  // The scanner leaves the value in args->arg_number, where the caller finds it; a negative result
  // means no number, and index then stays put.
  int16_t next = parse_number(*args, line, index);
  if (next < 0) {
    error(argument_at(), "%s", missing);
    return false;
  }
  index = next;
  return true;
}

// False means only that no number follows, which is no fault and reports nothing.
bool CommandCheck::optional_number() {
  int16_t next = parse_number(*args, line, index);
  if (next < 0) return false;
  index = next;
  return true;
}

// True also when no position follows: index then stays, and the next scanner reads the same token.
// False is kept for a position outside the screen, already reported.
bool CommandCheck::optional_position() {
  int at = argument_at();
  int16_t next = parse_position(*args, line, index);
  if (next < 0) {
    std::string slip = position_slip(*this);
    if (!slip.empty()) warn(at, "not a position, so it is read as what follows: %s", slip.c_str());
    return true;
  }
  if (!position_in_screen(*this, at)) return false;
  position_tail(*this, at);
  index = next;
  return true;
}

bool CommandCheck::required_position(const char* missing) {
  int at = argument_at();
  int16_t next = parse_position(*args, line, index);
  if (next < 0) {
    std::string slip = position_slip(*this);
    // The slip is empty when no token follows, when it does not open with "(" or when it already
    // holds a ")"; the plain message then stands alone.
    if (slip.empty()) {
      error(at, "%s", missing);
    } else {
      char message[kFaultMessageSize];
      std::snprintf(message, sizeof message, "%s: %s", missing, slip.c_str());
      error(at, "%s", message);
    }
    return false;
  }
  if (!position_in_screen(*this, at)) return false;
  position_tail(*this, at);
  index = next;
  return true;
}

// Judges the number last left in args, so call it only after a successful parse. Valid numbers run
// from 0 to kMessageSlots - 1.
bool CommandCheck::message_number_ok(int at) {
  if (args->arg_number >= kMessageSlots) {
    error(at, "%s: %d", kMsgMessageNumberTooLarge, args->arg_number);
    return false;
  }
  if (args->arg_number < 0) {
    error(at, "%s: %d", kMsgMessageNumberNegative, args->arg_number);
    return false;
  }
  return true;
}

// Without a number, n keeps the value the caller gave it, which serves as the default: -1 in
// check_pm, 0 in check_ask. A number out of range is a fault and leaves n and index alone.
bool CommandCheck::optional_slot(int16_t* n) {
  int at = argument_at();
  int16_t next = parse_number(*args, line, index);
  if (next < 0) return true;
  if (!message_number_ok(at)) return false;
  *n = args->arg_number;
  index = next;
  return true;
}

CheckOutcome check_plain(CommandCheck&) {
  return CheckOutcome::kGoesOn;
}

CheckOutcome check_ex(CommandCheck& c) {
  int at = c.argument_at();
  if (!c.required_number(kMsgNoMessageNumber) || !c.message_number_ok(at)) {
    return CheckOutcome::kFault;
  }
  return leaves_if(c.run_slot(c.args->arg_number));
}

CheckOutcome check_n(CommandCheck& c) {
  c.screen_cleared();
  return CheckOutcome::kGoesOn;
}

CheckOutcome check_g(CommandCheck& c) {
  bool exists = false;
  // Unlike "ton", a lesson that cannot be opened is a fault here, and the question is then not
  // reset.
  if (!lesson_name(c, false, &exists) || !exists) return CheckOutcome::kFault;
  c.reset_question();
  return CheckOutcome::kLeaves;
}

CheckOutcome check_ton(CommandCheck& c) {
  if (!c.required_number(kMsgNoTimeoutValue)) return CheckOutcome::kFault;
  if (c.args->arg_number <= 0) {
    c.warn(c.keyword_at, "a timeout of %d periods switches at once, before any key is read",
           c.args->arg_number);
  }
  // A missing lesson fails only when the time runs out.
  bool exists = false;
  return goes_on_if(lesson_name(c, true, &exists));
}

CheckOutcome check_p(CommandCheck& c) {
  int16_t before = c.index;
  if (!c.optional_position()) return CheckOutcome::kFault;
  c.answer_position_saved(c.index != before, false);
  return CheckOutcome::kGoesOn;
}

CheckOutcome check_ca(CommandCheck& c) {
  c.answer_position_saved(false, true);
  return CheckOutcome::kGoesOn;
}

CheckOutcome check_i(CommandCheck& c) {
  // Only a warning: the branch is still read and stored below.
  if (c.branches_overflow()) {
    c.warn(c.keyword_at, "%s: more than %d branches before one question", kMsgTooManyIfs,
           kBranches);
  }
  char answer[kTextSize];
  bool closed = false;
  int quote = c.argument_at();
  int count = scan_answer_string(answer, c.line + c.index, &closed);
  if (count < 0) {
    c.error(quote, "%s: the branch has none", kMsgNoAnswerString);
    // Reported as an error, yet the outcome is that of any other "i": the line ends here, with no
    // branch stored.
    return CheckOutcome::kEndsLine;
  }
  if (!closed) {
    c.warn(quote, "the answer string has no closing quote: the branch runs no commands");
    // -1 in place of a separator marks a branch without commands, since the answer took the rest
    // of the line.
    c.store_branch(answer, quote, -1);
    return CheckOutcome::kEndsLine;
  }
  // count runs from c.index through the closing quote. In i "YES" pm with c.index 1, count is 6,
  // and the separator is the blank at 7.
  int separator = c.index + count;
  char s = c.line[separator];
  if (s != '\0' && !is_blank(static_cast<unsigned char>(s))) {
    c.warn(separator,
           "the branch's commands lose their first character: no blank after the closing "
           "quote");
  }
  c.store_branch(answer, quote, separator);
  return CheckOutcome::kEndsLine;
}

CheckOutcome check_smn(CommandCheck& c) {
  int at = c.argument_at();
  if (!c.required_number(kMsgNoMessageNumber) || !c.message_number_ok(at)) {
    return CheckOutcome::kFault;
  }
  // Everything after the number belongs to the slot, so it is handed over by its index and not
  // checked as commands of this line.
  c.store_slot(c.args->arg_number, c.index);
  return CheckOutcome::kEndsLine;
}

// An optional position, then the cursor placed by it or by `rule`: false on a fault.
static bool placed(CommandCheck& c, Placement rule) {
  int16_t before = c.index;
  if (!c.optional_position()) return false;
  c.cursor_placed(c.index != before, rule);
  return true;
}

CheckOutcome check_pm(CommandCheck& c) {
  int16_t n = -1;
  if (!placed(c, Placement::kAnswer) || !c.optional_slot(&n)) return CheckOutcome::kFault;
  if (n >= 0) {
    c.show_slot(n);
    return CheckOutcome::kGoesOn;
  }
  // The text starts one separating character after the last token read.
  c.check_screen_text(c.line[c.index] == '\0' ? c.index : c.index + 1);
  return CheckOutcome::kEndsLine;
}

CheckOutcome check_ga(CommandCheck& c) {
  int16_t n = 0;
  if (!placed(c, Placement::kAnswer) || !c.optional_slot(&n)) return CheckOutcome::kFault;
  return leaves_if(c.ask(n, false));
}

CheckOutcome check_gs(CommandCheck& c) {
  int16_t n = 0;
  if (!placed(c, Placement::kSequence) || !c.optional_slot(&n)) return CheckOutcome::kFault;
  return leaves_if(c.ask(n, true));
}

CheckOutcome check_sa(CommandCheck& c) {
  char answer[kTextSize];
  bool closed = false;
  int at = c.argument_at();
  int count = scan_answer_string(answer, c.line + c.index, &closed);
  if (count < 0) {
    c.error(at, kMsgNoAnswerString);
    return CheckOutcome::kFault;
  }
  if (!closed) {
    c.warn(at,
           "the answer string has no closing quote: the rest of the line is the expected "
           "answer");
  }
  c.expect_answer(answer, at);
  // The line goes on after the answer, unlike after "i", so index must pass the whole string here.
  c.index = i16(c.index + count);
  return CheckOutcome::kGoesOn;
}

CheckOutcome check_seq(CommandCheck& c) {
  c.store_sequence(c.index);
  return CheckOutcome::kEndsLine;
}

CheckOutcome check_sn(CommandCheck& c) {
  return goes_on_if(c.required_number(kMsgNoSequenceValue));
}

CheckOutcome check_ms(CommandCheck& c) {
  c.room_made(c.optional_number() ? c.args->arg_number : 4);
  return CheckOutcome::kGoesOn;
}

CheckOutcome check_d(CommandCheck& c) {
  int at = c.argument_at();
  // "d [n]" keeps n as the delay count of every later "d" and hint.
  if (c.optional_number()) {
    c.delay_count_set(at, c.args->arg_number, true);
  } else {
    c.delay_count_used();
  }
  return CheckOutcome::kGoesOn;
}

CheckOutcome check_ers(CommandCheck& c) {
  return goes_on_if(placed(c, Placement::kAnswer) && c.required_number(kMsgNoNumberOfSpaces));
}

CheckOutcome check_ete(CommandCheck& c) {
  return goes_on_if(placed(c, Placement::kPositionOnly));
}

CheckOutcome check_ps(CommandCheck& c) {
  if (!c.required_position(kMsgNoCursorPosition)) return CheckOutcome::kFault;
  c.text_position_set();
  return CheckOutcome::kGoesOn;
}

CheckOutcome check_r(CommandCheck& c) {
  char token[kTextSize];
  // The token itself is not used: reading it only shows whether anything but blanks follows.
  if (next_token(c.line, c.index, token) >= 0) {
    c.warn(c.argument_at(), "never run: the rest of the line after r");
  }
  c.reset_question();
  return CheckOutcome::kEndsLine;
}

CheckOutcome check_sd(CommandCheck& c) {
  int at = c.argument_at();
  if (!c.required_number(kMsgNoDelayValue)) return CheckOutcome::kFault;
  // Keeps the same count as "d n", but passes false where check_number passes true.
  c.delay_count_set(at, c.args->arg_number, false);
  return CheckOutcome::kGoesOn;
}

CheckOutcome check_ret(CommandCheck& c) {
  return leaves_if(c.run_sequence_entry());
}

CheckOutcome check_map(CommandCheck& c) {
  // Changes state that outlasts this command, so the order of "map" and "mo" among the checked
  // commands matters.
  c.set_upcase(true);
  return CheckOutcome::kGoesOn;
}

CheckOutcome check_mo(CommandCheck& c) {
  c.set_upcase(false);
  return CheckOutcome::kGoesOn;
}

CheckOutcome check_tof(CommandCheck& c) {
  c.disarm_timeout();
  return CheckOutcome::kGoesOn;
}

CheckOutcome check_e(CommandCheck&) {
  // Control leaves for good here, so the rest of the line is not checked either.
  return CheckOutcome::kLeavesAndEndsLine;
}

}  // namespace lectern
