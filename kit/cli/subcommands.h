// subcommands.h: the sub-commands of lectern-kit: each one's row, run by run_subcommand.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "kit/cli/options.h"

namespace lectern {

// The rows of the sub-commands, in the order lectern-kit --help lists them. Each runs
// through run_subcommand on the arguments after its name, writes results to `out` and
// diagnostics to `err`, and returns the exit status. run and play leave the player's
// message to the player, on standard output itself (through write_outcome), not `out`;
// play replaces the kit with the player beside it, started in the course folder that the
// arguments name, and returns only when that cannot be done; watch runs until Ctrl-C, a
// round of pack, check and test on each change of the course.
extern const Subcommand kPackCommand;
extern const Subcommand kUnpackCommand;
extern const Subcommand kCheckCommand;
extern const Subcommand kGraphCommand;
extern const Subcommand kConfigCommand;
extern const Subcommand kRunCommand;
extern const Subcommand kTestCommand;
extern const Subcommand kCoverCommand;
extern const Subcommand kPlayCommand;
extern const Subcommand kRecordCommand;
extern const Subcommand kWebCommand;
extern const Subcommand kWatchCommand;
extern const Subcommand kVerifyCommand;
extern const Subcommand kLspCommand;
extern const Subcommand kReportCommand;

}  // namespace lectern
