// dispatch.h: the command table and the dispatcher that runs command lines.
#pragma once

#include <cstdint>

#include "base/player_state.h"
#include "commands/command_check.h"

namespace lectern {

// A command: given the line and the index after its keyword, carries itself out and
// returns the index to scan on from, or -1 when it ends the line.
using CommandFn = int16_t (*)(PlayerState& ps, const char* line, int16_t index);

// A row of the command table: the whole description of a command. `run` carries it out;
// `check` follows it without running it, for lectern-kit check. A new command is one row,
// its run function in dispatch.cpp (or stored_lines.cpp) and its check in command_check.cpp;
// the faults that both report are worded once, in base/messages.h. A run function that
// uses the kept state alone takes that part and stands in its row as on_kept<function>.
struct CommandEntry {
  const char* keyword;
  CommandFn run;
  CheckFn check;
};

// The 30 commands in lookup order.
extern const CommandEntry kCommandTable[30];

// Executes the command line `line` from its second character: scans keywords left to
// right and carries each out before the next. Ends the player on any fault, and with
// "commands nested too deeply" past kMaxNesting levels.
void run_command_line(PlayerState& ps, const char* line);
// The table entry whose keyword equals the whole token, or nullptr.
const CommandEntry* lookup_command(const char* token);
// Writes a "pm" text; while the answer being judged is wrong, blanks it again after one
// delay.
void show_message(PlayerState& ps, const char* text);

}  // namespace lectern
