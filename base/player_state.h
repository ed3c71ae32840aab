// player_state.h: the one record of all the player's variables, shared by every subsystem.
#pragma once

#include <cstdint>

#include "base/limits.h"
#include "base/text_stream.h"

namespace lectern {

struct Charset;
class Console;
class LessonFiles;
class PlayerObserver;

// The player state comes in named parts. Each part is a record of its own and the player
// state derives from all of them, so every field keeps its one name (`ps.cursor_col`). A
// function that uses one part alone takes that part; the whole state is handed to it as is.

// What config.lsn gives, read at start-up and read again on a resume.
struct ConfigPart {
  char config_strings[kConfigStrings][kConfigStringSize];
  int16_t config_reserved_1;
  int16_t config_reserved_2;
  int16_t config_bytes_read;  // bytes of config.lsn read at start-up
  int16_t config_incomplete;  // config.lsn ended before all of its fields
  int16_t screen_last_row;
  int16_t delay_unit;
  // The course's character set (charset.lsn), or null for a 7-bit course; set at start-up.
  const Charset* charset;
};

// The lesson now open: its name (with the ".x" that opening adds) and its stream.
struct OpenLesson {
  char lesson_name[kNameSize];
  TextStream lesson_file;
};

// What a bookmark keeps of a play at a lesson switch, besides the open lesson's name and
// the screen: the slots, the question, the sequence, the answer modes, the positions and
// the timing. Nothing else of a play survives a switch.
struct KeptState {
  char message_slots[kMessageSlots][kTextSize];
  char branch_table[kBranches][kTextSize];
  int16_t branch_count;
  char sequence_table[kSequences][kTextSize];
  int16_t sequence_count;
  int16_t sequence_next;
  int16_t sequence_mark;
  int16_t in_sequence;
  char expected_answer[kTextSize];
  int16_t answer_unmatched;
  int16_t single_key_mode;
  int16_t upcase_answers;
  int16_t erase_backspace;
  int16_t erase_backslash;
  int16_t lesson_switched;
  int16_t answer_row;
  int16_t answer_col;
  int16_t answer_pos_set;
  int16_t text_row;
  int16_t text_col;
  int16_t cursor_row;
  int16_t cursor_col;
  int16_t delay_count;
  int16_t timeout_enabled;
  int16_t timeout_count;
  char timeout_lesson[kNameSize];
};

// What the scanners of command arguments leave: the last position and number parsed. Every
// command reads them right after its own scan, so they never outlive a command line.
struct ScannedArgs {
  int16_t arg_row;
  int16_t arg_col;
  int16_t arg_number;
};

// What the player runs on, set by its host before start-up.
struct HostPart {
  Console* console;
  LessonFiles* files;
  int nesting;               // levels of run_command_line now active
  int64_t line_budget;       // lines a headless run may run (see count_line_run); 0: no limit
  int64_t lines_run;         // lines counted against the budget so far
  PlayerObserver* observer;  // told what the play does (traces, coverage); null in the player
};

// Where the play stands, for the place of a fault: the file and line (from 1) of the
// lesson line now running, and how many lines of the current lesson file have been read.
struct FaultPlace {
  char line_file[kNameSize];
  int32_t line_number;
  int32_t lesson_lines_read;
};

// The player state: created zeroed, filled by start-up, alive for the whole run. Numbers
// are signed 16-bit; flags are 16-bit and hold 0 or 1.
struct PlayerState : ConfigPart, OpenLesson, KeptState, ScannedArgs, HostPart, FaultPlace {};

// Clears the state of one question: the saved answer position, the branches, the expected
// answer, the judging flags, the sequence mark and sequence mode.
void reset_question(KeptState& kept);

// Copies `text` into a stored-line buffer of kTextSize bytes, NUL-filling the rest so that
// a line being run while it is overwritten only ever meets its end.
void store_text(char* dest, const char* text);

// Counts one line against a headless run's budget: every lesson line read, and every
// stored line run at any depth, so that no course runs past it. Ends the run with "line
// budget spent" once the budget is spent; does nothing without a budget.
void count_line_run(HostPart& host);

// Wraps an int to the player's signed 16-bit arithmetic.
constexpr int16_t i16(int value) {
  return static_cast<int16_t>(value);
}

}  // namespace lectern
