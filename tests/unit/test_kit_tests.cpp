// test_kit_tests.cpp: lectern-kit test, a course's key scripts against their expectations.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/formats/pack_unpack.h"
#include "kit/play/course_tests.h"
#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

TEST(UnifiedDiff, ShowsChangedLinesWithTheirContext) {
  EXPECT_EQ(unified_diff("a\nb\n", "a\nb\n", "x", "y"), "");
  EXPECT_EQ(unified_diff("a\nb\nc\n", "a\nB\nc\nd\n", "want", "got"),
            "--- want\n+++ got\n@@ -1,3 +1,4 @@\n a\n-b\n+B\n c\n+d\n");
  // Changes far apart make hunks of their own, each with three lines around it.
  std::string lines;
  for (int i = 1; i <= 20; i++) lines += std::to_string(i) + "\n";
  std::string changed = lines;
  changed.replace(changed.find("2\n"), 2, "two\n");
  changed.replace(changed.find("18\n"), 3, "");
  EXPECT_EQ(unified_diff(lines, changed, "w", "g"),
            "--- w\n+++ g\n@@ -1,5 +1,5 @@\n 1\n-2\n+two\n 3\n 4\n 5\n"
            "@@ -15,6 +15,5 @@\n 15\n 16\n 17\n-18\n 19\n 20\n");
  // An expectation far longer than any screen (a file gone wrong) is not compared line by
  // line, which would take a cell for every pair of lines: its lines go, the screen's come.
  std::string huge, gone;
  for (int i = 0; i < 3000000; i++) {
    huge += "x\n";
    gone += "-x\n";
  }
  EXPECT_EQ(unified_diff(huge, "a\nb", "w", "g"),
            "--- w\n+++ g\n@@ -1,3000000 +1,2 @@\n" + gone + "+a\n+b\n");
  EXPECT_EQ(unified_diff("", huge.substr(0, 4), "w", "g"),
            "--- w\n+++ g\n@@ -0,0 +1,2 @@\n+x\n+x\n");
}

// A course of one question, with tests/ for its key scripts.
class CourseTests : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("config.lsn", config_25_rows());
    dir_.write("first.lesson", "Capital?\n,i \"PARIS\" pm (5,0) Right\n,map ga\n,e\n");
    mkdir((dir_ / "tests").c_str(), 0777);
    dir_.write("tests/right.keys", "paris\\n");
  }
  Ran test(const std::string& options = "") { return run_kit("test " + dir_.path() + options); }
  ScratchDir dir_;
};

TEST_F(CourseTests, UpdateWritesWhatTheNextRunExpects) {
  Ran ran = test();
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.out.find("FAIL right: no expectation"), std::string::npos) << ran.out;
  EXPECT_EQ(test(" --update").out, "updated 1 test\n");
  EXPECT_EQ(dir_.read("tests/right.outcome"), "status 0\nmessage \\nend of display\\n\n");
  EXPECT_EQ(dir_.read("tests/right.screen").rfind("Capital?\nparis\n\n\n\nRight\n", 0), 0u);
  ran = test();
  EXPECT_EQ(ran.out, "1 passed, 0 failed\n");
  EXPECT_EQ(ran.status, 0);

  // An expectation that is a link out of the course is never written through: --update
  // refuses it, naming it, and the file behind it stays as it was.
  ScratchDir elsewhere;
  elsewhere.write("kept.screen", "old\n");
  ASSERT_EQ(unlink((dir_ / "tests/right.screen").c_str()), 0);
  ASSERT_EQ(symlink((elsewhere / "kept.screen").c_str(), (dir_ / "tests/right.screen").c_str()), 0);
  ran = test(" --update");
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(dir_.relative(ran.err),
            "tests/right.screen: error: cannot write: a symbolic link, which lectern-kit follows "
            "nowhere inside a course folder\n");
  EXPECT_EQ(elsewhere.read("kept.screen"), "old\n");
  struct stat st;
  ASSERT_EQ(lstat((dir_ / "tests/right.screen").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A course may ship an expectation with set-user-ID and set-group-ID bits; rewritten with
// the kit's text, it keeps its other permissions and loses those, as the kernel drops them
// for any other writer.
TEST_F(CourseTests, UpdateDropsSetIdBitsOfWhatItRewrites) {
  dir_.write("tests/right.screen", "old\n");
  dir_.write("tests/right.outcome", "old\n");
  ASSERT_EQ(chmod((dir_ / "tests/right.screen").c_str(), 06755), 0);
  ASSERT_EQ(chmod((dir_ / "tests/right.outcome").c_str(), 02640), 0);
  ASSERT_EQ(test(" --update").status, 0);
  struct stat st;
  ASSERT_EQ(stat((dir_ / "tests/right.screen").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  ASSERT_EQ(stat((dir_ / "tests/right.outcome").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(test().out, "1 passed, 0 failed\n");
}

TEST_F(CourseTests, AFailureShowsTheDifference) {
  dir_.write("tests/stuck.keys", "lyon\\n");
  ASSERT_EQ(test(" --update").status, 0);
  // Where a fault was met is part of the outcome.
  EXPECT_EQ(dir_.read("tests/stuck.outcome"),
            "status 2\nmessage \\nkeys ran out\\n\nplace first.x:3: keys ran out\n");
  dir_.write("first.lesson", "Capital?\n,i \"PARIS\" pm (5,0) Good\n,map ga\n,e\n");
  Ran ran = test();
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(dir_.relative(ran.out),
            "FAIL right: the screen differs\n"
            "--- tests/right.screen\n+++ this run\n"
            "@@ -3,7 +3,7 @@\n \n \n \n-Right\n+Good\n \n \n \n"
            "1 passed, 1 failed\n");
  dir_.write("first.lesson", "Capital?\n,i \"PARIS\" pm (5,0) Right\n,map ga\n,e\n");
  dir_.write("tests/stuck.keys", "paris\\n");
  ran = test();
  EXPECT_NE(ran.out.find("FAIL stuck: the outcome differs\n"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("-status 2\n"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("\n1 passed, 1 failed\n"), std::string::npos) << ran.out;
}

TEST_F(CourseTests, RefusesWhatCannotBePlayed) {
  ASSERT_EQ(test(" --update").status, 0);
  dir_.write("tests/bad.keys", "pa{wait}");
  Ran ran = test();
  EXPECT_EQ(dir_.relative(ran.out),
            "FAIL bad: tests/bad.keys:1:3: error: unknown {wait}: only {wait S} (a { key is "
            "written \\{)\n1 passed, 1 failed\n");
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(test(" --bogus").status, 2);
  EXPECT_EQ(run_kit("cover " + dir_.path() + " --bogus").status, 2);
  // Without a file for its keys, record refuses before it takes the terminal; without a
  // terminal it plays nothing and writes no script.
  EXPECT_EQ(run_kit("record " + dir_.path()).status, 2);
  ran = run_kit_with_env("setsid ", "record " + dir_.path() + " --keys " + (dir_ / "k.keys"));
  EXPECT_EQ(ran.out, "\ncan't open terminal\n");
  EXPECT_EQ(ran.status, 1);
  EXPECT_FALSE(dir_.exists("k.keys"));
  unlink((dir_ / "config.lsn").c_str());
  ran = test();
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.err.find("config.lsn"), std::string::npos) << ran.err;
}

// What the tests of a course of three lessons reach: a wrong answer, an entry taken and one
// not, a timeout, and a lesson that no test enters.
TEST(Cover, ReportsWhatTheTestsReachByLessonSourceLines) {
  ScratchDir dir;
  dir.write("config.lsn", config_25_rows());
  dir.write("first.lesson",
            "& a comment\nCapital?\n,smn [1] pm (9,0) No\n,i \"PARIS\" pm (5,0) Right\n"
            ",i \"LYON\" g other\n,map ton [2] slow\n,ga [1]\n,e\n");
  dir.write("other.lesson", "Other\n,e\n");
  dir.write("slow.x", pack_lesson("Too slow.\n,e\n").output);
  mkdir((dir / "tests").c_str(), 0777);
  dir.write("tests/right.keys", "rome\\nparis\\n");
  dir.write("tests/slow.keys", "");
  dir.write("tests/broken.keys", "\\q");
  Ran ran = run_kit("cover " + dir.path() + " --lcov " + (dir / "cover.info"));
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out,
            "2 tests played\n"
            "lesson                lines run    entries taken  wrong  timeouts\n"
            "first                7/7 100.0%       1/2  50.0%      1         1\n"
            "other                0/2   0.0%       0/0      -      0         0  never reached\n"
            "slow                 2/2 100.0%       0/0      -      0         0\n"
            "total               9/11  81.8%       1/2  50.0%      1         1\n"
            "lessons reached: 2 of 3\n");
  EXPECT_EQ(dir.relative(ran.err),
            "tests/broken.keys:1:1: error: unknown escape \\q (the escapes are \\n \\b \\d \\e "
            "\\t \\\\ \\{ \\xHH) (not played)\n");
  EXPECT_EQ(dir.relative(dir.read("cover.info")),
            "TN:\nSF:first.lesson\nDA:2,2\nDA:3,2\nDA:4,2\nDA:5,2\nDA:6,2\nDA:7,2\nDA:8,1\n"
            "BRDA:4,0,0,1\nBRDA:5,0,0,0\nBRF:2\nBRH:1\nLF:7\nLH:7\nend_of_record\n"
            "TN:\nSF:other.lesson\nDA:1,0\nDA:2,0\nBRF:0\nBRH:0\nLF:2\nLH:0\nend_of_record\n"
            "TN:\nSF:slow.x\nDA:1,1\nDA:2,1\nBRF:0\nBRH:0\nLF:2\nLH:2\nend_of_record\n");
}

}  // namespace
}  // namespace lectern::kit_test
