// answers.cpp: answer entry with echo and rubout, branch judging and letter-by-letter checks.
#include "answers/answers.h"

#include <cstring>

#include "answers/keys.h"
#include "base/console.h"
#include "base/observer.h"
#include "lessons/tokens.h"
#include "screen/screen.h"

namespace lectern {

namespace {

// The working storage of one call; calls nest, each with its own.
struct Entry {
  char typed_answer[kTextSize];
  char compare_buffer[kTextSize];
  int16_t typed_length;
  int16_t last_key;
  int16_t start_row;
  int16_t start_col;
  int16_t erase_width;
  RunCommandLine run_command_line;
};

// Every echoed key takes one column: control codes step over an untouched cell. Past
// column 79 that step goes where a printed character's would, to the next row, so that
// typing never meets the bound of move_cursor.
void echo_key(PlayerState& ps, int16_t key) {
  ps.cursor_col = i16(ps.cursor_col + 1);
  if (key >= 32 && key != kKeyDelete) {
    ps.console->console_put_char(key);
  } else if (ps.cursor_col > kScreenCols - 1) {
    ps.console->console_step_cursor();
  } else {
    move_cursor(ps, ps.cursor_row, ps.cursor_col);
  }
}

// Goes back to where the attempt began. A start that the echo carried past column 79
// stands on a later row, where the console's wrap put that column (the bottom row at
// most, since the wrap scrolls there); that place becomes the start.
void return_to_start(PlayerState& ps, Entry& e) {
  shown_place(ps, e.start_row, e.start_col);
  move_cursor(ps, e.start_row, e.start_col);
}

void rubout(PlayerState& ps, Entry& e) {
  if (e.typed_length == 0) return;
  e.typed_length--;
  unsigned char erased = static_cast<unsigned char>(e.typed_answer[e.typed_length]);
  if (ps.erase_backspace) {
    put_text(ps, "\b \b");
    ps.cursor_col = i16(ps.cursor_col - 1);
  }
  if (ps.erase_backslash) {
    ps.console->console_put_char('\\');
    ps.console->console_put_char(erased >= 32 ? erased : ' ');
    ps.cursor_col = i16(ps.cursor_col + 2);
  }
}

// Tells the observer, if any, of an answer judged as `judged` (with `typed`, when the
// learner typed it otherwise) and the entry it came out as.
void tell_judged(const HostPart& host, const char* judged, const char* typed, int entry) {
  if (host.observer == nullptr) return;
  if (std::strcmp(judged, typed) != 0) host.observer->answer_typed(typed);
  host.observer->answer_judged(judged, entry);
}

// Tells the observer, if any, of a wrong answer and the message it brings.
void wrong_answer(const HostPart& host, const char* judged, const char* typed, int16_t slot) {
  if (host.observer == nullptr) return;
  tell_judged(host, judged, typed, kAnswerWrong);
  host.observer->wrong_message_shown(slot);
}

// Reads one answer into typed_answer; false on a timeout.
bool read_answer(PlayerState& ps, Entry& e) {
  if (ps.single_key_mode) {
    e.last_key = read_key_timed(ps);
    if (e.last_key < 0) return false;
    e.typed_answer[0] = static_cast<char>(e.last_key);
    e.typed_answer[1] = '\0';
    return true;
  }
  e.typed_length = 0;
  for (;;) {
    e.last_key = read_key_timed(ps);
    if (e.last_key < 0) return false;
    if (e.last_key == '\n') break;
    if (e.last_key == kKeyBackspace || e.last_key == kKeyDelete) {
      rubout(ps, e);
    } else if (e.typed_length < kMaxTypedAnswer) {
      echo_key(ps, e.last_key);
      e.typed_answer[e.typed_length++] = static_cast<char>(e.last_key);
    }
  }
  e.typed_answer[e.typed_length] = '\0';
  return true;
}

void judge_branches(PlayerState& ps, Entry& e, int16_t slot) {
  for (;;) {
    if (!read_answer(ps, e)) return;
    // The answer as typed, for the observer: judging upper-cases it in place.
    char typed[kTextSize] = "";
    if (ps.observer != nullptr) std::memcpy(typed, e.typed_answer, sizeof typed);
    if (ps.upcase_answers) upcase_string(e.typed_answer, ps.charset);
    ps.answer_unmatched = 1;
    for (int16_t k = 0; k < ps.branch_count; k++) {
      const char* entry = ps.branch_table[k];
      bool closed;
      int16_t count = parse_answer_string(e.compare_buffer, entry, &closed);
      if (std::strcmp(e.typed_answer, e.compare_buffer) != 0) continue;
      ps.answer_unmatched = 0;
      tell_judged(ps, e.typed_answer, typed, k);
      if (ps.single_key_mode) echo_key(ps, e.last_key);
      // An entry whose string never closes has no commands to run.
      if (closed) e.run_command_line(ps, entry + count);
      if (ps.lesson_switched || !ps.in_sequence) return;
    }
    if (ps.answer_unmatched) {
      e.erase_width = i16(ps.cursor_col - e.start_col);
      wrong_answer(ps, e.typed_answer, typed, slot);
      e.run_command_line(ps, ps.message_slots[slot]);
      if (ps.lesson_switched) return;
      return_to_start(ps, e);
      if (!ps.single_key_mode) {
        put_spaces(ps, e.erase_width);
        move_cursor(ps, e.start_row, e.start_col);
      }
    } else {
      ps.console->console_put_char(',');
      ps.cursor_col = i16(ps.cursor_col + 1);
      e.start_col = ps.cursor_col;
    }
  }
}

void check_letters(PlayerState& ps, Entry& e, int16_t slot) {
  e.typed_length = 0;
  for (;;) {
    const int16_t expected_length = i16(static_cast<int>(std::strlen(ps.expected_answer)));
    if (e.typed_length >= expected_length && !ps.answer_unmatched) {
      tell_judged(ps, e.compare_buffer, e.typed_answer, kAnswerExpected);
      return;
    }
    e.last_key = read_key_timed(ps);
    if (e.last_key < 0) return;
    if (e.last_key == kKeyBackspace || e.last_key == kKeyDelete) {
      rubout(ps, e);
      continue;
    }
    if (e.typed_length < expected_length) {
      echo_key(ps, e.last_key);
      e.typed_answer[e.typed_length] = static_cast<char>(e.last_key);
      e.typed_answer[e.typed_length + 1] = '\0';
      e.typed_length++;
      std::memcpy(e.compare_buffer, e.typed_answer, static_cast<size_t>(e.typed_length) + 1);
      if (ps.upcase_answers) upcase_string(e.compare_buffer, ps.charset);
    }
    for (int16_t p = 0; p < e.typed_length; p++) {
      if (e.compare_buffer[p] == ps.expected_answer[p]) {
        ps.answer_unmatched = 0;
        continue;
      }
      ps.answer_unmatched = 1;
      e.start_row = ps.cursor_row;
      e.start_col = ps.cursor_col;
      wrong_answer(ps, e.compare_buffer, e.typed_answer, slot);
      e.run_command_line(ps, ps.message_slots[slot]);
      if (ps.lesson_switched) return;
      return_to_start(ps, e);
      break;
    }
  }
}

}  // namespace

void get_answer(PlayerState& ps, int16_t slot, RunCommandLine run_command_line) {
  Entry e;
  e.typed_answer[0] = '\0';
  e.compare_buffer[0] = '\0';
  e.typed_length = 0;
  e.last_key = 0;
  e.start_row = ps.cursor_row;
  e.start_col = ps.cursor_col;
  e.erase_width = 0;
  e.run_command_line = run_command_line;
  if (ps.observer != nullptr) ps.observer->question_asked(ps.in_sequence != 0);
  if (ps.branch_count > 0) {
    judge_branches(ps, e, slot);
  } else {
    check_letters(ps, e, slot);
  }
}

void upcase_string(char* text, const Charset* set) {
  for (; *text != '\0'; text++) {
    unsigned char c = static_cast<unsigned char>(*text);
    // A course's character set raises its own lower-case letters too.
    *text = static_cast<char>(set != nullptr ? charset_upper(set, c) : to_upper(c));
  }
}

}  // namespace lectern
