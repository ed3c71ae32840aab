// player.cpp: start-up with config.lsn, the lesson loop, and the top of the fatal path.
#include "player/player.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/fatal.h"
#include "base/messages.h"
#include "base/observer.h"
#include "base/shown_text.h"
#include "base/standard_streams.h"
#include "commands/dispatch.h"
#include "lessons/configuration.h"
#include "lessons/lesson_files.h"
#include "screen/screen.h"

namespace lectern {

namespace {

void open_console(PlayerState& ps) {
  int rows = ps.screen_last_row + 1;
  if (rows < 0) rows = 0;
  if (!ps.console->console_open(rows)) fault(kMsgCantOpenTerminal);
}

void start_up(PlayerState& ps) {
  read_configuration(ps);
  read_course_charset(ps);
  open_console(ps);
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

[[noreturn]] void lesson_loop(PlayerState& ps, const LessonSwitchWatch* watch) {
  char line[kLineBufferSize];
  bool after_command = true;
  for (;;) {
    long length = read_lesson_line(line, sizeof line, ps.lesson_file, ps.charset != nullptr);
    // The name is taken at a file's first line: a switch lets its own line run to the end.
    if (ps.lesson_lines_read == 0) std::memcpy(ps.line_file, ps.lesson_name, sizeof ps.line_file);
    // Past the end: the line after the last. A file of more lines than the count holds
    // (two thousand million) keeps its last number.
    if (ps.lesson_lines_read < INT32_MAX) ps.lesson_lines_read++;
    ps.line_number = ps.lesson_lines_read;
    if (length < 0) fault(kMsgUnexpectedEnd);
    // The line ends at its first 0, as every line does; a damaged file may hold one early.
    length = static_cast<long>(std::strlen(line));
    count_line_run(ps);
    if (length > kMaxLessonLine) fault(kMsgLineTooLong);
    if (line[0] == '&') continue;
    if (ps.observer != nullptr) ps.observer->line_run(ps.line_file, ps.line_number);
    if (line[0] == ',') {
      run_command_line(ps, line);
      after_command = true;
      // Only a switch leaves the lesson file unread after a command line.
      if (watch != nullptr && stream_unread(ps.lesson_file)) watch->switched(ps, watch->context);
      continue;
    }
    if (after_command) {
      move_cursor(ps, i16(ps.text_row + 1), 0);
      after_command = false;
    }
    put_text(ps, line);
    ps.text_col = i16(static_cast<int>(length) - 1);
    if (ps.text_row < ps.screen_last_row - 1) {
      ps.text_row++;
    } else if (ps.answer_pos_set) {
      // The line scrolled the screen: the saved answer position follows its text.
      ps.answer_row = i16(ps.answer_row - 1);
    }
  }
}

// Reads config.lsn again and opens the console and the lesson file of a kept state, as they
// stood after its switch.
void reopen(PlayerState& ps) {
  read_configuration(ps);
  read_course_charset(ps);
  open_console(ps);
  // lesson_name holds the name with the ".x" that open_lesson adds to it.
  size_t n = std::strlen(ps.lesson_name);
  if (n >= 2) ps.lesson_name[n - 2] = '\0';
  open_lesson(ps);
}

// Starts a play with `begin`, then runs the lesson loop until the play ends; every end
// arrives as a FatalError.
FatalError play(PlayerState& ps, void (*begin)(PlayerState&), const LessonSwitchWatch* watch) {
  FatalError outcome{};
  try {
    begin(ps);
    lesson_loop(ps, watch);
  } catch (const FatalError& error) {
    outcome = error;
  }
  ps.console->console_restore();
  stream_close(ps.lesson_file);
  return outcome;
}

}  // namespace

FatalError run_player(PlayerState& ps, const LessonSwitchWatch* watch) {
  return play(ps, start_up, watch);
}

FatalError resume_player(PlayerState& ps, const LessonSwitchWatch* watch) {
  return play(ps, reopen, watch);
}

int write_outcome(const FatalError& outcome, const char* program) {
  size_t length = std::strlen(outcome.message);
  int error = -1;  // none yet
  if (length > 0 && std::fwrite(outcome.message, 1, length, stdout) != length) error = errno;
  if (std::fflush(stdout) != 0 && error < 0) error = errno;
  if (error < 0 && std::ferror(stdout)) error = 0;  // failed before, for a reason since lost
  if (error < 0) return outcome.status;
  report_output_failure(program, error);
  return kStatusFault;
}

void write_configuration_note(const ConfigPart& config, const char* program) {
  if (!config.config_incomplete) return;
  if (config.config_bytes_read == 0) {
    std::fprintf(stderr, "%s: config.lsn is empty: each of its fields counts as -1\n", program);
  } else {
    std::fprintf(stderr,
                 "%s: config.lsn is too short: it ends after %d bytes, before all of its "
                 "fields (those missing count as -1)\n",
                 program, config.config_bytes_read);
  }
}

void write_pack_note(const FatalError& outcome, int dir_fd, const char* program) {
  char missing[kFaultMessageSize];
  std::snprintf(missing, sizeof missing, kMsgCantOpenFile, "first.x");
  if (outcome.status != kStatusFault || std::strstr(outcome.message, missing) == nullptr) return;
  if (faccessat(dir_fd, "first.lesson", F_OK, 0) != 0) return;
  std::fprintf(stderr,
               "%s: this folder holds the source first.lesson but not the stored lesson the "
               "player opens: lectern-kit pack *.lesson makes them (lectern-kit play ./ plays "
               "the sources)\n",
               program);
}

bool format_fault_place(const FaultPlace& place, const FatalError& outcome, char* out,
                        size_t size) {
  if (size > 0) out[0] = '\0';
  // Signals and a lost terminal end the play wherever it stands: no place of a fault.
  bool lesson_fault = outcome.status >= kStatusFault && outcome.status <= kStatusBudget;
  if (!lesson_fault || outcome.message[0] == '\0' || place.line_number <= 0) return false;
  // The message loses its own line breaks; lesson text in it is in its shown form already.
  const char* text = outcome.message;
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == '\n') length--;
  while (length > 0 && text[0] == '\n') text++, length--;
  char shown[kShownTextSize + sizeof outcome.message];
  shown_text(shown, sizeof shown, text, length);
  char file[kShownTextSize];
  shown_text(file, sizeof file, place.line_file);
  std::snprintf(out, size, "%s:%ld: %s\n", file, static_cast<long>(place.line_number), shown);
  return true;
}

void write_fault_place(const FaultPlace& place, const FatalError& outcome) {
  char line[kFaultPlaceSize];
  // A failed write to standard error has nowhere left to be told.
  if (format_fault_place(place, outcome, line, sizeof line)) (void)std::fputs(line, stderr);
}

}  // namespace lectern
