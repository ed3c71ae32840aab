// player.h: start-up and the lesson loop; the top of the fatal path.
#pragma once

#include <cstddef>

#include "base/fatal.h"
#include "base/limits.h"
#include "base/player_state.h"
#include "base/shown_text.h"

namespace lectern {

// Told by the lesson loop after a command line that switched lessons ("g" or a timeout)
// has run to its end, before the new lesson's first line is read. Nothing of the play is
// on the stack then: the player state and the screen are all there is of it, so a browser
// keeps them as a bookmark to resume from.
struct LessonSwitchWatch {
  void (*switched)(PlayerState& ps, void* context);
  void* context;
};

// Runs the player on `ps` (zeroed, with console and files set) until it ends: reads
// config.lsn, opens the console, clears the screen, opens "first" and runs the lesson
// loop. Every end arrives as a FatalError; the console is restored and the lesson file
// closed before it is returned. Nothing is written to standard output here.
FatalError run_player(PlayerState& ps, const LessonSwitchWatch* watch = nullptr);

// Goes on with a play from a state kept by a LessonSwitchWatch: `ps` holds that state's
// kept part and lesson_name (as bookmark_read leaves them), with console and files set and
// lesson_file closed. Reads config.lsn again, opens the console (which shows the kept
// screen) and the lesson file lesson_name anew, then runs the lesson loop from its first
// line, exactly as the play went on from the switch. Ends as run_player does.
FatalError resume_player(PlayerState& ps, const LessonSwitchWatch* watch = nullptr);

// Writes the closing message to standard output and flushes it; returns the exit status.
// When the message cannot be written, says why on standard error as PROGRAM and returns 1.
int write_outcome(const FatalError& outcome, const char* program = "lectern");

// When config.lsn ended before all of its fields (its missing bytes count as -1, so an
// empty file gives "line number too large: 0"), says so on standard error as PROGRAM.
void write_configuration_note(const ConfigPart& config, const char* program = "lectern");

// When the play could not open first.x and the folder `dir_fd` holds first.lesson, its
// source, says on standard error as PROGRAM that lectern-kit pack makes it.
void write_pack_note(const FatalError& outcome, int dir_fd, const char* program = "lectern");

// Writes where a play that ended with a fault stood to standard error, as
// "FILE.x:LINE: MESSAGE" (the message on one line), so that editors and terminals can take
// the author there. Only for a fault, a spent budget or keys that ran out, met at a lesson
// line; not after the end command, a signal or a lost terminal.
// Standard output is left alone.
void write_fault_place(const FaultPlace& place, const FatalError& outcome);
// Room for that line: a lesson file name and the message, both in shown form.
constexpr size_t kFaultPlaceSize = 2 * size_t{kShownTextSize} + kFaultMessageSize + 16;
// The same line into `out` (capacity `size`); false, with `out` empty, when there is none.
bool format_fault_place(const FaultPlace& place, const FatalError& outcome, char* out, size_t size);

}  // namespace lectern
