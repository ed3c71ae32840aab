// test_kit_check_stored.cpp: lectern-kit check and graph on stored texts that run one
// another many times: each distinct state is followed once, and a fan-out is warned of.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "kit/cli/subcommands.h"
#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

struct Checked {
  int status;
  std::string out;
};
Checked check_first(const std::string& first) {
  ScratchDir dir;
  dir.write("config.lsn", config_24_rows());
  dir.write("first.lesson", first);
  pack_sources_beside(dir, {{"first.lesson", first}});
  std::ostringstream out, err;
  int status = kit_check({dir.path()}, out, err);
  return {status, dir.relative(out.str())};
}

// Message slots 0 to `depth` - 1, each running the next three times, and slot `depth`
// holding `last`; slot 0 is run once, so `last` runs 3^depth times.
std::string fan_out_chain(int depth, const std::string& last) {
  std::string lesson;
  for (int k = 0; k < depth; k++) {
    std::string next = "[" + std::to_string(k + 1) + "]";
    lesson += ",smn [" + std::to_string(k) + "] ex " + next + " ex " + next + " ex " + next + "\n";
  }
  return lesson + ",smn [" + std::to_string(depth) + "] " + last + "\n,ex [0]\n,e\n";
}

// n lines of a branch whose commands ask again, so that every branch can run every other.
std::string branches_asking_again(int n) {
  std::string lesson;
  for (int i = 0; i < n; i++) lesson += ",i \"A\" gs x\n";
  return lesson + ",ga\n,e\n";
}

TEST(KitCheckStored, BranchesThatAskAgainAreFollowedOncePerState) {
  // Every order of 16 branches would take longer than the universe has left.
  Checked c = check_first(branches_asking_again(16));
  std::string expected =
      "first.lesson:1:8: warning: gs asks nothing: no branch (i) and no expected answer (sa) "
      "stands before it, so it reads no key\n";
  for (int line = 1; line <= 16; line++) {
    expected += "first.lesson:" + std::to_string(line) + ":11: error: invalid command: x\n";
  }
  EXPECT_EQ(c.out, expected + "checked 1 lesson: 16 errors, 1 warning\n");
  EXPECT_EQ(c.status, 1);

  ScratchDir dir;
  dir.write("config.lsn", config_24_rows());
  dir.write("first.lesson", branches_asking_again(16));
  std::ostringstream out, err;
  EXPECT_EQ(kit_graph({dir.path()}, out, err), 0);
  EXPECT_NE(out.str().find("\"first\" [style=bold];"), std::string::npos) << out.str();
}

TEST(KitCheckStored, AStoredTextIsFollowedAgainInAStateNotSeenBefore) {
  // Slot 2 runs slot 1; the second run of slot 2 meets another slot 1.
  Checked c = check_first(",smn [1] n\n,smn [2] ex [1]\n,ex [2]\n,smn [1] foo\n,ex [2]\n,e\n");
  EXPECT_EQ(c.out,
            "first.lesson:4:10: error: invalid command: foo (in message slot 1, run as commands "
            "from line 2)\n"
            "checked 1 lesson: 1 error, 0 warnings\n");
}

TEST(KitCheckStored, WarnsOfALineThatRunsTooManyStoredLines) {
  // Each slot runs the next three times, 31 deep: 3^31 runs of the last.
  Checked c = check_first(fan_out_chain(31, "sd [1]"));
  EXPECT_EQ(c.out,
            "first.lesson:33:1: warning: this line runs 926510094425920 stored lines (message "
            "slots or branches that each run others more than once): it cannot finish in "
            "reasonable time\n"
            "checked 1 lesson: 0 errors, 1 warning\n");
  // A slot run twice by another, itself run twice: nothing to warn of.
  Checked fewer = check_first(
      ",smn [0] ex [1] ex [1]\n,smn [1] ex [2] ex [2]\n,smn [2] n\n"
      ",ex [0]\n,ex [0]\n,e\n");
  EXPECT_EQ(fewer.out, "checked 1 lesson: 0 errors, 0 warnings\n");
}

TEST(KitCheckStored, ASequenceStoredManyTimesOverKeepsTheWalkSmall) {
  // Each slot runs the next three times, 8 deep, and the last stores a sequence entry:
  // 6561 entries where the player stops at the 17th. Each entry kept made every state
  // distinct, and the walk took gigabytes.
  Checked c = check_first(fan_out_chain(8, "seq n"));
  EXPECT_EQ(c.out,
            "first.lesson:9:10: error: too many sequences: 16 entries are stored already, by "
            "first (in message slot 8, run as commands from line 8)\n"
            "checked 1 lesson: 1 error, 0 warnings\n");
}

}  // namespace
}  // namespace lectern::kit_test
