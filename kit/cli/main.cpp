// main.cpp: lectern-kit, the authors' tool: hands each sub-command its arguments.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "base/standard_streams.h"
#include "kit/cli/output_buffer.h"
#include "kit/cli/subcommands.h"

namespace {

// The table of sub-commands: each row says what its sub-command takes, read for it alike.
const lectern::Subcommand* const kSubcommands[] = {
    &lectern::kPackCommand,   &lectern::kUnpackCommand, &lectern::kCheckCommand,
    &lectern::kGraphCommand,  &lectern::kConfigCommand, &lectern::kRunCommand,
    &lectern::kTestCommand,   &lectern::kCoverCommand,  &lectern::kPlayCommand,
    &lectern::kRecordCommand, &lectern::kWebCommand,    &lectern::kWatchCommand,
    &lectern::kVerifyCommand, &lectern::kReportCommand, &lectern::kLspCommand,
};

void print_help(std::ostream& out) {
  out << "Usage: lectern-kit SUBCOMMAND [ARGUMENTS...]\n"
         "The lesson authors' tool for the lectern lesson player.\n\nSubcommands:\n";
  for (const lectern::Subcommand* s : kSubcommands) {
    std::string name = s->name;
    out << "  " << name << std::string(name.size() < 10 ? 10 - name.size() : 1, ' ') << s->summary
        << "\n";
  }
  out << "\n'lectern-kit SUBCOMMAND --help' tells more of each.\n"
         "  --help     show this help\n  --version  show the version\n";
}

// Runs the command line with its results on `out`; returns the exit status.
int run_kit(const std::vector<std::string>& args, std::ostream& out) {
  if (args.empty()) {
    print_help(std::cerr);
    return lectern::kKitStatusUsage;
  }
  const std::string& first = args[0];
  if (lectern::is_help(first)) {
    print_help(out);
    return lectern::kKitStatusOk;
  }
  if (first == "--version") {
    out << "lectern-kit " << LECTERN_VERSION << "\n";
    return lectern::kKitStatusOk;
  }
  for (const lectern::Subcommand* s : kSubcommands) {
    if (first == s->name) {
      return lectern::run_subcommand(*s, std::vector<std::string>(args.begin() + 1, args.end()),
                                     out, std::cerr);
    }
  }
  std::cerr << "lectern-kit: unknown subcommand '" << first << "'\nTry 'lectern-kit --help'.\n";
  return lectern::kKitStatusUsage;
}

}  // namespace

int main(int argc, char** argv) {
  lectern::hold_standard_descriptors();
  // Results go out through a buffer that keeps the reason of a failed write, so that a
  // full disk or a closed standard output is never taken for success.
  lectern::OutputBuffer buffer(STDOUT_FILENO);
  std::ostream out(&buffer);
  int status = run_kit(std::vector<std::string>(argv + 1, argv + argc), out);
  out.flush();
  if (!buffer.failed()) return status;
  lectern::report_output_failure("lectern-kit", buffer.error());
  return status != lectern::kKitStatusOk ? status : lectern::kKitStatusFailed;
}
