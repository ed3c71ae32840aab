// options.h: a lectern-kit sub-command's command line: options, operands and usage errors.
#pragma once

#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace lectern {

// The exit statuses of every sub-command.
constexpr int kKitStatusOk = 0;
constexpr int kKitStatusFailed = 1;  // the work was refused or found faults
constexpr int kKitStatusUsage = 2;   // the command line was wrong

// An option a sub-command takes: its name as typed ("--keys", "-o") and, for one that takes
// a value, what the value is ("a file"), for the message when it is missing.
struct OptionSpec {
  const char* name;
  const char* value = nullptr;  // nullptr for a flag
};

// A sub-command's arguments as parse_kit_args read them.
struct KitArgs {
  std::map<std::string, std::string> options;  // each option given: its value, "" for a flag
  // Every option as given, in order, for one that may be given more than once.
  std::vector<std::pair<std::string, std::string>> given;
  std::vector<std::string> operands;  // the other arguments, in order
  std::string course_dir;             // for a sub-command that reads one course folder: that folder

  bool has(const std::string& name) const { return options.count(name) != 0; }
  // The value of option `name`, or `fallback` when it was not given.
  std::string value(const std::string& name, const std::string& fallback = "") const;
  // Every value given to option `name`, in order.
  std::vector<std::string> values(const std::string& name) const;
};

// What parse_kit_args returns when the sub-command goes on.
constexpr int kKitGoOn = -1;

// Reads the arguments of sub-command `command` from left to right: "--help" or "-h" writes
// `help` to `out` and "--version" the version, either ending the sub-command (status 0);
// "--" ends the options; any other argument that starts with "-" (but "-" itself) must be
// one of `options`, and one that takes a value takes the next argument, whatever it is; the
// rest are operands. Returns kKitGoOn, or the status to end with (a usage error on `err`).
int parse_kit_args(const std::vector<std::string>& args, const std::string& command,
                   const char* help, std::initializer_list<OptionSpec> options, KitArgs& parsed,
                   std::ostream& out, std::ostream& err);

// A row of lectern-kit's table of sub-commands: what the sub-command takes, which
// run_subcommand reads for it before its work starts.
struct Subcommand {
  const char* name;     // as typed after "lectern-kit"
  const char* summary;  // its line in "lectern-kit --help"
  const char* help;     // what its "--help" writes
  std::initializer_list<OptionSpec> options = {};
  // For a sub-command that reads one course folder: the folder without an operand. nullptr
  // when the operands are the sub-command's own.
  const char* course_dir = nullptr;
  // The work, on the arguments read; returns the exit status.
  int (*run)(const KitArgs& parsed, std::ostream& out, std::ostream& err) = nullptr;
  // Reads arguments of a form of their own in place of all of the above but name and
  // summary; nullptr for those read alike.
  int (*read_own)(const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err) = nullptr;
};

// Runs sub-command `command` on the arguments after its name: parse_kit_args with its help
// and options, then its one course folder ("one course directory only" past one), then its
// work. Returns the exit status.
int run_subcommand(const Subcommand& command, const std::vector<std::string>& args,
                   std::ostream& out, std::ostream& err);

// Writes "lectern-kit COMMAND: MESSAGE" and a pointer to --help to `err`; returns
// kKitStatusUsage.
int usage_error(std::ostream& err, const std::string& command, const std::string& message);

// True when `arg` asks for help ("--help" or "-h").
bool is_help(const std::string& arg);

// Answers "--help" (with `help`) and "--version" in `arg`: true when it did, and the
// sub-command then ends with kKitStatusOk.
bool answer_help_or_version(const std::string& arg, const char* help, std::ostream& out);

}  // namespace lectern
