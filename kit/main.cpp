// main.cpp: lectern-kit, the authors' tool: hands each sub-command its arguments.
#include <iostream>
#include <string>
#include <vector>

#include "kit/cli.h"

namespace {

// Picks the sub-command named by the first argument from one table and passes it the remaining
// arguments, with standard output and standard error as its streams. The same table feeds the help
// text, so an entry added there can be both run and listed. Help and version requests are answered
// before the table is searched. What a sub-command returns becomes the exit status unless standard
// output has failed.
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
};

void print_help(std::ostream& out) {
  out << "Usage: lectern-kit SUBCOMMAND [ARGUMENTS...]\n"
         "The lesson authors' tool for the lectern lesson player.\n\nSubcommands:\n";
  for (const Subcommand& s : kSubcommands) {
    std::string name = s.name;
    // Pads each name to ten columns, so "pack" gets six spaces. A longer name gets a single space,
    // because the unsigned subtraction would wrap round.
    out << "  " << name << std::string(name.size() < 10 ? 10 - name.size() : 1, ' ') << s.summary
        << "\n";
  }
  out << "\n'lectern-kit SUBCOMMAND --help' tells more of each.\n"
         "  --help     show this help\n  --version  show the version\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    print_help(std::cerr);
    return lectern::kKitStatusUsage;
  }
  const std::string& first = args[0];
  if (lectern::is_help(first)) {
    print_help(std::cout);
    return lectern::kKitStatusOk;
  }
  if (first == "--version") {
    std::cout << "lectern-kit " << LECTERN_VERSION << "\n";
    return lectern::kKitStatusOk;
  }
  for (const Subcommand& s : kSubcommands) {
    if (first == s.name) {
      int status =
          s.run(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
      // Output may still wait in the buffer, so it is flushed before the stream is tested; a
      // failed write then overrides even a successful status.
      std::cout.flush();
      return std::cout ? status : lectern::kKitStatusFailed;
    }
  }
  std::cerr << "lectern-kit: unknown subcommand '" << first << "'\nTry 'lectern-kit --help'.\n";
  return lectern::kKitStatusUsage;
}
