// test_kit_options.cpp: the one way every lectern-kit sub-command reads its arguments.
#include <gtest/gtest.h>

#include <sstream>

#include "kit/cli/subcommands.h"

namespace lectern::kit_test {
namespace {

struct ArgsCase {
  const Subcommand* command;
  std::vector<std::string> args;
  int status;
  std::string shown;  // the start of what it writes: standard output for status 0, else error
};

TEST(KitOptions, EverySubCommandReadsItsArgumentsAlike) {
  const ArgsCase cases[] = {
      // Help and the version answer wherever they stand among the options.
      {&kCheckCommand, {"x.lesson", "--help"}, 0, "Usage: lectern-kit check"},
      {&kTestCommand, {"--update", "--version"}, 0, std::string("lectern-kit ") + LECTERN_VERSION},
      {&kConfigCommand, {"new", "-h"}, 0, "Usage: lectern-kit config"},
      // A missing value is named with what the option wants.
      {&kPackCommand, {"-o"}, 2, "lectern-kit pack: -o needs a directory\n"},
      {&kGraphCommand, {".", "--svg"}, 2, "lectern-kit graph: --svg needs a file\n"},
      {&kRunCommand, {"--keys"}, 2, "lectern-kit run: --keys needs a value\n"},
      // A value is taken whatever it looks like, even an option.
      {&kPackCommand, {"-o", "--help"}, 2, "lectern-kit pack: no files given\n"},
      // Options of other sub-commands are unknown here.
      {&kCheckCommand, {"--update"}, 2, "lectern-kit check: unknown option --update\n"},
      {&kPackCommand, {"--force", "a.lesson"}, 2, "lectern-kit pack: unknown option --force\n"},
      // "--" ends the options: what follows is a file, even when named like an option.
      {&kPackCommand, {"--", "-o.lesson"}, 1, "-o.lesson: error: cannot read"},
      {&kRunCommand, {"a", "b"}, 2, "lectern-kit run: one course directory only\n"},
      {&kConfigCommand, {"show"}, 2, "lectern-kit config: show takes one file\n"},
  };
  for (const ArgsCase& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    std::ostringstream out, err;
    EXPECT_EQ(run_subcommand(*c.command, c.args, out, err), c.status);
    std::string shown = c.status == 0 ? out.str() : err.str();
    EXPECT_EQ(shown.substr(0, c.shown.size()), c.shown);
  }
}

}  // namespace
}  // namespace lectern::kit_test
