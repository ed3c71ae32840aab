// test_kit_messages.cpp: what the kit says of odd command lines and courses, and lesson text
// in everything it prints only ever in its shown form.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "kit/cli/subcommands.h"
#include "kit/course/course.h"
#include "kit/formats/pack_unpack.h"
#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

// Both cases must end with status 2. The complaint is compared whole, so the kit must say neither
// more nor less before its usage hint.
TEST(KitMessages, SayWhatIsWrongWithTheCommandLine) {
  ScratchDir dir;
  dir.write("config.lsn", config_24_rows());
  dir.write("first.lesson", ",e\n");
  mkdir((dir / "other").c_str(), 0755);
  struct Case {
    std::string args;
    std::string said;
  };
  // The second number has twenty digits and lies past the largest signed 64-bit value, so it must
  // be refused, not wrapped or clamped.
  const Case cases[] = {
      {"check " + dir.path() + " " + (dir / "other"),
       "lectern-kit check: " + dir.path() +
           " is a directory: check takes one directory, or lesson files\n"},
      {"run " + dir.path() + " --max-lines 99999999999999999999",
       "lectern-kit run: --max-lines needs a whole number from 1 to 9223372036854775807, not "
       "'99999999999999999999'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Ran ran = run_kit(c.args);
    EXPECT_EQ(ran.status, 2);
    // Only the text before "Try " is compared. With no such hint, find gives npos and substr keeps
    // the whole message, so the comparison still holds.
    EXPECT_EQ(ran.err.substr(0, ran.err.find("Try ")), c.said);
  }
}

TEST(KitMessages, AnUnreadableSourceLeavesItsStoredLessonInItsPlace) {
  ScratchDir dir;
  dir.write("config.lsn", config_24_rows());
  dir.write("first.x", pack_lesson("Hello\n,g other\n").output);
  dir.write("other.lesson", ",e\n");
  dir.write("other.x", pack_lesson(",e\n").output);
  ASSERT_EQ(mkfifo((dir / "first.lesson").c_str(), 0644), 0);  // no regular file
  std::ostringstream out, err;
  EXPECT_EQ(run_subcommand(kGraphCommand, {dir.path()}, out, err), 0);
  EXPECT_NE(out.str().find("\"first\" -> \"other\";"), std::string::npos) << out.str();
  const std::string stands_in =
      "first.x: warning: the source first.lesson cannot be read (not a regular file); this "
      "stored lesson stands in for it\n";
  EXPECT_EQ(dir.relative(err.str()), stands_in);
  Ran checked = run_kit("check " + dir.path());
  EXPECT_EQ(dir.relative(checked.out), stands_in + "checked 2 lessons: 0 errors, 1 warning\n");

  // With no stored lesson to stand in, graph says the lesson cannot be read.
  unlink((dir / "first.x").c_str());
  std::ostringstream out2, err2;
  EXPECT_EQ(run_subcommand(kGraphCommand, {dir.path()}, out2, err2), 1);
  EXPECT_EQ(dir.relative(err2.str()), "first.lesson: error: cannot read: not a regular file\n");
}

TEST(KitMessages, AConfigurationTooShortIsNamedBesideThePlayersMessage) {
  ScratchDir dir;
  dir.write("first.x", pack_lesson(",e\n").output);
  // The length 3 is needed: built from the bare literal, the string would stop at the first zero
  // byte and hold one byte.
  const std::pair<std::string, std::string> cases[] = {
      {"", "lectern-kit: config.lsn is empty: each of its fields counts as -1\n"},
      {std::string("\x19\0\0", 3),
       "lectern-kit: config.lsn is too short: it ends after 3 bytes, before all of its fields "
       "(those missing count as -1)\n"},
      {config_25_rows(), ""},
  };
  for (const auto& [config, note] : cases) {
    SCOPED_TRACE(note);
    dir.write("config.lsn", config);
    Ran ran = run_kit("run " + dir.path());
    EXPECT_EQ(ran.err, note);
    // Only the empty configuration stops the play; the one of three bytes draws the note yet still
    // reaches the end.
    EXPECT_EQ(ran.out, config.empty() ? "\nline number too large: 0\n" : "\nend of display\n");
  }
}

// A folder with no course: run, check and graph fail with one wording that names the
// command that makes one; run keeps the player's own message on standard output, and so
// does the player, which adds one line on standard error naming what helps.
TEST(KitMessages, AFolderWithoutACourseNamesConfigNew) {
  ScratchDir dir;
  const std::string said = dir.path() + ": error: " + kNoCourseHere + "\n";
  const struct {
    const char* args;
    const char* out;  // standard output; standard error is `said`
  } cases[] = {
      {"run", "\ncan't open configuration file\n"},
      {"check", "checked 0 lessons: 1 error, 0 warnings\n"},
      {"graph", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Ran ran = run_kit(std::string(c.args) + " " + dir.path());
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out + ran.err, std::string(c.args) == "check" ? said + c.out : c.out + said);
  }
  Ran player = run_command("cd '" + dir.path() + "' && " + LECTERN_BINARY_DIR +
                           "/lectern 2>err </dev/null; echo \"status $?\"; cat err");
  EXPECT_EQ(player.out,
            "\ncan't open configuration file\nstatus 1\nlectern: no course in this folder (no "
            "config.lsn): lectern-kit config new starts one, and lectern-kit play demo plays the "
            "demo from anywhere\n");
}

// run without --keys says why the keys ran out; a course folder is taken by its installed
// name, as play takes it, unless a folder here has that name.
TEST(KitMessages, RunWithoutKeysAndInstalledNamesForCourseFolders) {
  ScratchDir dir;
  Ran ran = run_kit("run demo");
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.out, "\nkeys ran out\n");
  EXPECT_NE(ran.err.find("lectern-kit run: the play waited for a key, and no --keys FILE gives "
                         "any (lectern-kit record writes one as you play)\n"),
            std::string::npos)
      << ran.err;
  dir.write("n.keys", "n");
  ran = run_kit("run demo --keys " + (dir / "n.keys"));
  EXPECT_EQ(ran.out, "\nend of display\n");
  EXPECT_EQ(run_kit("check demo-fr").out, "checked 3 lessons: 0 errors, 0 warnings\n");
  // verify takes the course and goes on to the record, which it names.
  dir.write("bad.record", "not a record\n");
  ran = run_kit("verify " + (dir / "bad.record") + " --course demo");
  EXPECT_EQ(ran.err.find("demo: error"), std::string::npos) << ran.err;
  EXPECT_NE(ran.err.find("bad.record"), std::string::npos) << ran.err;
  // A folder here of that name is the folder.
  ran = run_command("cd '" + dir.path() + "' && mkdir demo && " + LECTERN_BINARY_DIR +
                    "/lectern-kit check demo");
  EXPECT_EQ(ran.out, "demo: error: " + std::string(kNoCourseHere) +
                         "\nchecked 0 lessons: 1 error, 0 warnings\n");
}

TEST(KitMessages, LessonTextIsShownNeverObeyed) {
  // Lesson names and an answer that hold an escape sequence, a bell and UTF-8.
  ScratchDir dir;
  dir.write("config.lsn", config_24_rows());
  dir.write("first.lesson",
            ",i \"A\" g caf\\xC3\\xA9\\x07\n,i \"\\x1B]2;T\\x07\" g m\\x1B[2J\n,ga\n,e\n");
  dir.write("caf\xC3\xA9\x07.x", pack_lesson(",e\n").output);
  dir.write("keys", "A\\n");
  // File names too: a course's files and its tests are named by whoever made them.
  dir.write("b\x1b[31mad\n.lesson", "Never reached\n,pss\n");
  dir.write("c\x1b[7m.lesson", "Round and round\n,g c\\x1B[7m\n");
  ASSERT_EQ(mkdir((dir / "tests").c_str(), 0755), 0);
  dir.write("tests/e\x1b[1mvil.keys", "A\\n");
  dir.write("tests/e\x1b[1mvil.outcome", "status 0\n");
  dir.write("tests/e\x1b[1mvil.screen", "");
  Ran tested = run_kit("test " + dir.path());
  Ran covered = run_kit("cover " + dir.path());
  std::ostringstream packed;
  ASSERT_EQ(run_subcommand(kPackCommand, {dir / "first.lesson"}, packed, packed), 0)
      << packed.str();
  std::ostringstream graph, err;
  run_subcommand(kGraphCommand, {dir.path()}, graph, err);
  Ran checked = run_kit("check " + dir.path());
  Ran ran = run_kit("run " + dir.path() + " --trace --keys " + (dir / "keys"));
  const std::string said[] = {graph.str(), checked.out, ran.out, ran.err, tested.out, covered.out};
  const std::pair<int, std::string> shown[] = {
      {0, "\"first\" -> \"caf\\\\xc3\\\\xa9^G\" [label=\"A\"];"},
      {0, "\"first\" -> \"m^[[2J\" [label=\"^[]2;T^G\"];"},
      {0, "\"caf\\\\xc3\\\\xa9^G\";"},
      {1, "error: can't open file m^[[2J.x"},
      {2, "\nend of display\n"},
      {3, "enter caf\\xc3\\xa9^G.x"},
      {1, "b^[[31mad^J.lesson:2:2: error: invalid command: pss"},
      {1, "no lesson of c^[[7m -> c^[[7m asks a question"},
      {4, "FAIL e^[[1mvil: the outcome differs"},
      {4, "/tests/e^[[1mvil.outcome\n+++ this run"},
      {5, "b^[[31mad^J "},
  };
  for (const auto& [in, text] : shown) {
    EXPECT_NE(said[in].find(text), std::string::npos) << text << " not in " << said[in];
  }
  for (const std::string& s : said) {
    for (char ch : s) {
      unsigned char c = static_cast<unsigned char>(ch);
      EXPECT_TRUE(c == '\n' || (c >= 32 && c < 127)) << "byte " << int{c} << " in " << s;
    }
  }
}

}  // namespace
}  // namespace lectern::kit_test
