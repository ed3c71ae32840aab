// main.cpp: lectern-kit, the authors' tool: hands each sub-command its arguments.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "base/standard_streams.h"
#include "kit/cli/output_buffer.h"
#include "kit/cli/subcommands.h"

namespace {

struct Subcommand {
  const char* name;
  int (*run)(const std::vector<std::string>&, std::ostream&, std::ostream&);
  const char* summary;
};

const Subcommand kSubcommands[] = {
    {"pack", lectern::kit_pack, "pack lesson sources (.lesson) into stored lessons (.x)"},
    {"unpack", lectern::kit_unpack, "write the source (.lesson) of stored lessons (.x)"},
    {"check", lectern::kit_check, "find the faults of a course without running it"},
    {"graph", lectern::kit_graph, "draw a course's lessons and switches (Graphviz DOT)"},
    {"config", lectern::kit_config, "make or show a config.lsn"},
    {"run", lectern::kit_run, "play a course with scripted keys, in virtual time"},
    {"test", lectern::kit_tests, "play a course's tests and compare them with what they expect"},
    {"cover", lectern::kit_cover, "show which lesson lines and branch entries the tests reach"},
    {"play", lectern::kit_play, "play a course on this terminal: an installed one, or a folder"},
    {"record", lectern::kit_record, "play a course on this terminal, writing the keys as a script"},
    {"web", lectern::kit_web, "write a course as a static site that plays in a browser"},
    {"watch", lectern::kit_watch, "pack, check and test a course again on every save"},
    {"verify", lectern::kit_verify, "replay learners' play records and check their outcomes"},
};

void print_help(std::ostream& out) {
  out << "Usage: lectern-kit SUBCOMMAND [ARGUMENTS...]\n"
         "The lesson authors' tool for the lectern lesson player.\n\nSubcommands:\n";
  for (const Subcommand& s : kSubcommands) {
    std::string name = s.name;
    out << "  " << name << std::string(name.size() < 10 ? 10 - name.size() : 1, ' ') << s.summary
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
  for (const Subcommand& s : kSubcommands) {
    if (first == s.name) {
      return s.run(std::vector<std::string>(args.begin() + 1, args.end()), out, std::cerr);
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
