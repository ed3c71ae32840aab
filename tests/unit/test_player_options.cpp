// test_player_options.cpp: lectern --help and --version answer at once, anywhere; every
// other argument is ignored and the course in the current directory is played.
#include <gtest/gtest.h>

#include <string>

#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

// The player run in `dir` with `args`, standard input and the terminal out of reach.
Ran run_player_in(const std::string& dir, const std::string& args) {
  return run_command("cd '" + dir + "' && setsid " + LECTERN_BINARY_DIR + "/lectern " + args +
                     " </dev/null 2>/dev/null");
}

TEST(PlayerOptions, HelpAndVersionAnswerOutsideACourse) {
  ScratchDir empty;
  Ran help = run_player_in(empty.path(), "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: lectern", 0), 0u) << help.out;
  for (const char* said : {"current directory", "Ctrl-C", "man lectern", "129"}) {
    EXPECT_NE(help.out.find(said), std::string::npos) << said;
  }
  Ran version = run_player_in(empty.path(), "a --version b");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "lectern " LECTERN_VERSION "\n");
  // Anything else is ignored: the player looks for its course.
  Ran other = run_player_in(empty.path(), "--frobnicate -h");
  EXPECT_EQ(other.out, "\ncan't open configuration file\n");
  EXPECT_EQ(other.status, 1);
}

}  // namespace
}  // namespace lectern::kit_test
