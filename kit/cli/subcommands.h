// subcommands.h: the sub-commands of lectern-kit: each one's row, and each run on its arguments.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "kit/cli/options.h"

namespace lectern {

// The rows of the sub-commands, in the order lectern-kit --help lists them.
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

// Each sub-command takes the arguments after its name, writes results to `out` and
// diagnostics to `err`, and returns the exit status: run_subcommand with its row.
int kit_pack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int kit_unpack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int kit_config(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int kit_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int kit_graph(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The player's message goes to standard output itself (through write_outcome), not `out`.
int kit_run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// lectern-kit test (a namespace of the tests takes the plain name).
int kit_tests(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int kit_cover(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int kit_record(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Replaces the kit with the player beside it, started in the course folder that the
// arguments name; returns only when that cannot be done.
int kit_play(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int kit_web(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Runs until Ctrl-C: a round of pack, check and test on each change of the course.
int kit_watch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Replays play records and tells whether each reaches the outcome it claims.
int kit_verify(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lectern
