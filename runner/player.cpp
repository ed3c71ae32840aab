// player.cpp: start-up with config.lsn, the lesson loop, and the top of the fatal path.
#include "runner/player.h"

#include <cstdio>
#include <cstring>

#include "commands/dispatch.h"
#include "runner/lesson_files.h"
#include "screen/console.h"
#include "screen/screen.h"

namespace lectern {

namespace {

// Two bytes, low first, as a signed 16-bit value; -1 when either is missing.
int16_t read_word(TextStream& stream) {
  int low = stream_get(stream);
  int high = stream_get(stream);
  if (low < 0 || high < 0) return -1;
  return i16(low + 256 * high);
}

// Takes the values in file order: row count, two single bytes, the delay word, then the strings.
// It borrows ps.lesson_file, the stream the lesson is read through later, so it must close it
// before returning.
void read_configuration(PlayerState& ps) {
  TextStream& config = ps.lesson_file;
  if (!ps.files->open("config.lsn", config)) {
    fatal_error(kStatusFault, "\ncan't open configuration file\n");
  }
  // A count of 25 gives last row 24. An empty file gives -1 - 1 = -2, which start_up turns into an
  // opening with 0 rows.
  ps.screen_last_row = i16(stream_get(config) - 1);
  ps.config_reserved_1 = i16(stream_get(config));
  ps.config_reserved_2 = i16(stream_get(config));
  ps.delay_unit = i16(read_word(config) * 4);
  for (char* slot : ps.config_strings) {
    int length = stream_get(config);
    slot[0] = static_cast<char>(length);
    int kept = 0;
    // Every byte of the string is read, so the next one starts in its place; only the
    // first 14 are kept.
    for (int i = 0; i < length; i++) {
      int b = stream_get(config);
      if (b < 0) break;
      if (kept < kConfigStringMax) slot[1 + kept++] = static_cast<char>(b);
    }
    slot[1 + kept] = '\0';
  }
  stream_close(config);
}

void start_up(PlayerState& ps) {
  read_configuration(ps);
  int rows = ps.screen_last_row + 1;
  if (rows < 0) rows = 0;
  if (!ps.console->console_open(rows)) fatal_error(kStatusFault, "\ncan't open terminal\n");
  std::strcpy(ps.lesson_name, "first");
  clear_screen(ps);
  open_lesson(ps);
  reset_question(ps);
  ps.erase_backspace = 1;
  ps.erase_backslash = 0;
  ps.upcase_answers = 0;
  for (char* slot : ps.message_slots) store_text(slot, " ");
  ps.timeout_enabled = 0;
  ps.sequence_next = 0;
  ps.sequence_count = 0;
}

// The loop has no exit of its own: it ends when something it calls throws, and run_player catches
// the FatalError.
[[noreturn]] void lesson_loop(PlayerState& ps) {
  char line[kLineBufferSize];
  bool after_command = true;
  int64_t lines_read = 0;
  for (;;) {
    long length = read_lesson_line(line, sizeof line, ps.lesson_file);
    if (length < 0) fatal_error(kStatusFault, "\nunexpected end of file\n");
    // Lines starting with & or a comma count too. A budget of 3 lets three lines through and stops
    // on the fourth; 0 sets no limit.
    if (ps.line_budget > 0 && ++lines_read > ps.line_budget) {
      fatal_error(kStatusBudget, "\nline budget spent\n");
    }
    if (length > kMaxLessonLine) fatal_error(kStatusFault, "\nline too long\n");
    // Skipped without touching after_command, so the text on both sides of it stays one block.
    if (line[0] == '&') continue;
    if (line[0] == ',') {
      run_command_line(ps, line);
      after_command = true;
      continue;
    }
    // Only the first text line after a command, or at the start, places the cursor; later ones go
    // on from where put_text left it. After clear_screen text_row is -1, so that line lands on row
    // 0.
    if (after_command) {
      move_cursor(ps, i16(ps.text_row + 1), 0);
      after_command = false;
    }
    put_text(ps, line);
    ps.text_col = i16(static_cast<int>(length) - 1);
    // With a last row of 24, text_row climbs here no further than 23, which keeps text_row + 1 a
    // row that move_cursor accepts.
    if (ps.text_row < ps.screen_last_row - 1) {
      ps.text_row++;
    } else if (ps.answer_pos_set) {
      // The line scrolled the screen: the saved answer position follows its text.
      ps.answer_row = i16(ps.answer_row - 1);
    }
  }
}

}  // namespace

FatalError run_player(PlayerState& ps) {
  FatalError outcome{};
  try {
    start_up(ps);
    lesson_loop(ps);
  } catch (const FatalError& error) {
    outcome = error;
  }
  ps.console->console_restore();
  stream_close(ps.lesson_file);
  return outcome;
}

int write_outcome(const FatalError& outcome) {
  size_t length = std::strlen(outcome.message);
  bool written = length == 0 || std::fwrite(outcome.message, 1, length, stdout) == length;
  // Buffered output may fail only when it is flushed, so both calls are checked; a lost message
  // replaces the outcome's own status with kStatusFault.
  if (std::fflush(stdout) != 0) written = false;
  return written ? outcome.status : kStatusFault;
}

}  // namespace lectern
