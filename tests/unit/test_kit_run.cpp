// test_kit_run.cpp: key scripts, and lectern-kit run on small courses and the demo course.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <utility>

#include "kit/cli/subcommands.h"
#include "kit/formats/pack_unpack.h"
#include "kit/play/key_script.h"
#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

TEST(KeyScript, ReadsKeysEscapesAndWaits) {
  struct Case {
    const char* script;
    std::vector<ScriptedKey> keys;
  };
  const Case cases[] = {
      {"ab", {{'a', 0}, {'b', 0}}},
      {"\\n\\b\\d\\e\\t\\\\\\{\\x41\\xff}",
       {{13, 0},
        {8, 0},
        {127, 0},
        {27, 0},
        {9, 0},
        {'\\', 0},
        {'{', 0},
        {'A', 0},
        {255, 0},
        {'}', 0}}},
      {"a\nb\r\n\nc", {{'a', 0}, {'b', 0}, {'c', 0}}},
      // A wait delays the keys after it from the key before; waits in a row add up.
      {"a{wait 1.5}bc{wait 1}{wait 0.25}d",
       {{'a', 0}, {'b', 1500000}, {'c', 1500000}, {'d', 2750000}}},
      {"{wait 2}x", {{'x', 2000000}}},
      {"x{wait 3}", {{'x', 0}}},
      {"{wait 999999999.5}a{wait 0.5}b", {{'a', 999999999500000}, {'b', 1000000000000000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<ScriptedKey> keys;
    Diagnostic fault;
    ASSERT_TRUE(parse_key_script(c.script, keys, fault)) << fault.message;
    ASSERT_EQ(keys.size(), c.keys.size());
    for (size_t i = 0; i < keys.size(); i++) {
      EXPECT_EQ(keys[i].code, c.keys[i].code) << i;
      EXPECT_EQ(keys[i].at, c.keys[i].at) << i;
    }
  }
}

TEST(KeyScript, RefusesMalformedScriptsWithTheirPlace) {
  struct Case {
    const char* script;
    const char* fault;  // "LINE:COLUMN: error: MESSAGE" start
  };
  const Case cases[] = {
      {"ab\\q", "1:3: error: unknown escape \\q"},
      {"ok\nab\\x4", "2:3: error: \\x needs two hex digits"},
      {"abc\\", "1:4: error: a backslash ends the script"},
      {"a\n {wat 1}", "2:2: error: unknown {wat 1}: only {wait S}"},
      {"{wait 1\n}", "1:1: error: a { opens no {wait S}"},
      {"{wait}", "1:1: error: unknown {wait}"},
      {"{wait x}", "1:7: error: {wait S} needs S in seconds"},
      {"{wait -1}", "1:7: error: {wait S} needs S in seconds"},
      {"{wait 1e3}", "1:7: error: {wait S} needs S in seconds"},
      // Waits add up to 10^9 seconds at most, so no key arrives before the one it follows.
      {"{wait 1000000000}\n{wait 1000000000}y", "2:1: error: the waits add up to more than"},
      {"a{wait 999999999.5}b{wait 0.5}c{wait 0.000001}d", "1:32: error: the waits add up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<ScriptedKey> keys;
    Diagnostic fault;
    EXPECT_FALSE(parse_key_script(c.script, keys, fault));
    std::string got = format_diagnostic("k", fault);
    EXPECT_EQ(got.rfind(std::string("k:") + c.fault, 0), 0u) << got;
  }
}

// The keys of a script read through a file descriptor 16 bytes at a time (or, to compare,
// from memory), and whether it was well formed.
struct FileKeys {
  std::vector<std::pair<int, int64_t>> keys;
  bool failed;
  Diagnostic fault;
};
FileKeys keys_of(const ScratchDir& dir, const std::string& script, bool from_file) {
  FileKeys got{{}, false, {}};
  dir.write("keys", script);
  int fd = open((dir / "keys").c_str(), O_RDONLY);
  std::unique_ptr<KeyScriptReader> reader = from_file ? std::make_unique<KeyScriptReader>(fd, 16)
                                                      : std::make_unique<KeyScriptReader>(script);
  for (ScriptedKey k; reader->next(k);) got.keys.push_back({k.code, k.at});
  got.failed = reader->failed();
  got.fault = reader->fault();
  close(fd);
  return got;
}

TEST(KeyScript, ReadsAFileInPiecesAsAWhole) {
  ScratchDir dir;
  // Every escape, line break and wait across the edge of a read, at each of its bytes.
  const std::string tokens[] = {"\\x41", "\r\n", "{wait 2}", "\\n", "\\\\", "\\{"};
  for (const std::string& token : tokens) {
    for (size_t shift = 0; shift <= token.size(); shift++) {
      std::string script = std::string(16 - shift, 'a') + token + "b\n" + token + "c";
      SCOPED_TRACE(script);
      FileKeys file = keys_of(dir, script, true), memory = keys_of(dir, script, false);
      EXPECT_FALSE(file.failed);
      EXPECT_TRUE(file.keys == memory.keys);
    }
  }
  // Faults past the first read are placed by the line and column they stand at.
  const std::string faulty[] = {
      "a\n" + std::string(40, 'b') + "\\q",
      std::string(10, 'a') + "{wait 1\n}",
      std::string(15, 'a') + "\\",
      std::string(14, 'a') + "{wait " + std::string(30, '1') + "x}",
  };
  for (const std::string& script : faulty) {
    SCOPED_TRACE(script);
    FileKeys file = keys_of(dir, script, true), memory = keys_of(dir, script, false);
    ASSERT_TRUE(file.failed);
    EXPECT_EQ(format_diagnostic("k", file.fault), format_diagnostic("k", memory.fault));
    EXPECT_EQ(file.keys.size(), memory.keys.size());
  }
}

// A course of one question under a timeout of 2 periods (2 x 45 x 1001 polls of 10 us,
// 0.9009 s); the answer is judged in "first", the timeout leads to "slow".
class RunCourse : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("config.lsn", config_25_rows());
    write_lesson("first", "Capital?\n,i \"PARIS\" pm (5,0) Right^A\n,map ton [2] slow\n,ga\n,e\n");
    write_lesson("slow", "Too slow.\n,e\n");
  }
  void write_lesson(const std::string& name, const std::string& text) {
    dir_.write(name + ".x", pack_lesson(text).output);
  }
  Ran run(const std::string& keys) {
    dir_.write("keys", keys);
    return run_kit("run " + dir_.path() + " --keys " + (dir_ / "keys") + " --screen " +
                   (dir_ / "screen"));
  }
  std::string screen_rows(int n) {
    std::string s = dir_.read("screen");
    std::string out;
    for (size_t at = 0; n > 0 && at < s.size(); n--) {
      size_t end = s.find('\n', at);
      out += s.substr(at, end - at + 1);
      at = end + 1;
    }
    return out;
  }
  ScratchDir dir_;
};

TEST_F(RunCourse, WritesTheMessageAndTheFinalScreen) {
  Ran ran = run("paris\\n");
  EXPECT_EQ(ran.out, "\nend of display\n");
  EXPECT_EQ(ran.status, 0);
  std::string screen = dir_.read("screen");
  // 25 rows without trailing blanks, the console's glyphs, then where the cursor stands:
  // after the text of "pm", which ends with the line's line feed.
  EXPECT_EQ(screen, "Capital?\nparis\n\n\n\nRight☺\n" + std::string(19, '\n') + "cursor 6 0\n");
}

// A stored lesson that is a link out of the course is no lesson run can play, as for
// test, check and web: its outside text never reaches the screen.
TEST_F(RunCourse, PlaysNoLinkOutOfTheCourse) {
  ScratchDir outside;
  outside.write("s.x", pack_lesson("Outside text\n,e\n").output);
  write_lesson("first", "Inside\n,g slow\n");
  ASSERT_EQ(unlink((dir_ / "slow.x").c_str()), 0);
  ASSERT_EQ(symlink((outside / "s.x").c_str(), (dir_ / "slow.x").c_str()), 0);
  Ran ran = run("");
  EXPECT_EQ(ran.status, 1) << ran.all();
  EXPECT_EQ(ran.out, "\ncan't open file slow.x\n");
  EXPECT_EQ(dir_.read("screen").find("Outside"), std::string::npos);
  // The first lesson itself, the same.
  ASSERT_EQ(unlink((dir_ / "first.x").c_str()), 0);
  ASSERT_EQ(symlink((outside / "s.x").c_str(), (dir_ / "first.x").c_str()), 0);
  ran = run("");
  EXPECT_EQ(ran.out, "\ncan't open file first.x\n");
  EXPECT_EQ(dir_.read("screen").find("Outside"), std::string::npos);
}

TEST_F(RunCourse, WaitsAgainstTheTimeout) {
  struct Case {
    const char* keys;
    const char* row0_and_1;
  };
  const Case cases[] = {
      {"{wait 0.9}paris\\n", "Capital?\nparis\n"},
      {"{wait 0.9009}paris\\n", "Capital?\nparis\n"},  // arriving at the deadline counts
      {"{wait 0.9010}paris\\n", "Capital?\nToo slow.\n"},
      {"par{wait 0.5}{wait 0.5}is\\n", "Capital?\nToo slow.\n"},
      {"", "Capital?\nToo slow.\n"},  // no keys at all: the timeout still runs out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Ran ran = run(c.keys);
    EXPECT_EQ(ran.out, "\nend of display\n");
    std::string rows = screen_rows(2);
    EXPECT_EQ(rows, c.row0_and_1);
  }
}

TEST_F(RunCourse, KeysRunOutOnlyWithoutATimeout) {
  write_lesson("first", "Capital?\n,i \"PARIS\" e\n,ga\n,e\n");
  Ran ran = run("pa");
  EXPECT_EQ(ran.out, "\nkeys ran out\n");
  EXPECT_EQ(ran.err, "first.x:3: keys ran out\n");
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(screen_rows(2), "Capital?\npa\n");
}

TEST_F(RunCourse, RefusesBadScriptsAndArgumentsBeforeRunning) {
  Ran ran = run("pa{wait}");
  EXPECT_EQ(dir_.relative(ran.err),
            "keys:1:3: error: unknown {wait}: only {wait S} (a { key is "
            "written \\{)\n");
  EXPECT_EQ(ran.status, 1);
  EXPECT_FALSE(dir_.exists("screen")) << "nothing ran";
  EXPECT_EQ(run_kit("run " + dir_.path() + " --keys").status, 2);
  EXPECT_EQ(run_kit("run " + dir_.path() + " --bogus").status, 2);
  EXPECT_EQ(run_kit("run " + (dir_ / "nowhere")).status, 1);
}

TEST_F(RunCourse, TakesKeysFromAPipeAsFromAFile) {
  struct Case {
    std::string keys;
    int status;
    const char* err;
  };
  const Case cases[] = {
      {"paris\\n", 0, ""},
      {"pa{wait}", 1, ": error: unknown {wait}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Ran from_file = run(c.keys);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    ASSERT_EQ(write(p[1], c.keys.data(), c.keys.size()), static_cast<ssize_t>(c.keys.size()));
    close(p[1]);
    // The player's message goes to standard output, kept out of the test's own.
    fflush(stdout);
    int saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    std::ostringstream out, err;
    int status = run_subcommand(kRunCommand,
                                {dir_.path(), "--keys", "/dev/fd/" + std::to_string(p[0]),
                                 "--screen", dir_ / "pipe-screen"},
                                out, err);
    dup2(saved, 1);
    close(saved);
    close(null);
    close(p[0]);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(from_file.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(dir_.read("pipe-screen"), dir_.read("screen"));
    }
    EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
  }
}

TEST_F(RunCourse, AFaultIsThePlayersMessageAndStatus) {
  write_lesson("first", "Hello\n,g missing\n");
  Ran ran = run("");
  EXPECT_EQ(ran.out, "\ncan't open file missing.x\n");
  EXPECT_EQ(ran.status, 1);
}

// Standard output keeps the player's message as it is; standard error tells where it was met.
TEST_F(RunCourse, AFaultNamesItsLessonLineOnStandardError) {
  struct Case {
    const char* first;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {"& a comment\nText\n,n pss\n", "\ninvalid command: pss\n",
       "first.x:3: invalid command: pss\n"},
      // The rest of a line that switched lessons is still its own lesson's.
      {"Text\n,g slow ex\n", "\nno message number\n", "first.x:2: no message number\n"},
      // A lesson that runs out is placed just past its last line.
      {",g other\n", "\nunexpected end of file\n", "other.x:3: unexpected end of file\n"},
      // Lesson text in the message reaches the terminal in its shown form only.
      {",n ps\x1b[2J\n", "\ninvalid command: ps^[[2J\n", "first.x:1: invalid command: ps^[[2J\n"},
      {",e\n", "\nend of display\n", ""},
  };
  write_lesson("other", "One\nTwo\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    write_lesson("first", c.first);
    Ran ran = run("");
    EXPECT_EQ(ran.out, c.out);
    EXPECT_EQ(ran.err, c.err);
  }
  // An empty lesson is placed at its first line; a fault before any lesson line, nowhere.
  dir_.write("first.x", "");
  EXPECT_EQ(run("").err, "first.x:1: unexpected end of file\n");
  unlink((dir_ / "first.x").c_str());
  Ran missing = run("");
  EXPECT_EQ(missing.out, "\ncan't open file first.x\n");
  EXPECT_EQ(missing.err, "");
}

// The trace tells the path on standard error and leaves standard output alone.
TEST_F(RunCourse, TracesLessonsQuestionsAnswersAndTimeouts) {
  struct Case {
    const char* keys;
    const char* trace;
  };
  const Case cases[] = {
      {"lyon\\nparis\\n",
       "enter first.x\n"
       "first.x:4: question\n"
       "first.x:4: answer \"LYON\" (typed \"lyon\"): wrong\n"
       "first.x:4: wrong-answer message 0\n"
       "first.x:4: answer \"PARIS\" (typed \"paris\"): entry of first.x:2\n"},
      {"pa\\x01",
       "enter first.x\nfirst.x:4: question\nfirst.x:4: timeout, on to slow\nenter slow.x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    dir_.write("keys", c.keys);
    Ran ran = run_kit("run " + dir_.path() + " --trace --keys " + (dir_ / "keys"));
    EXPECT_EQ(ran.out, "\nend of display\n");
    EXPECT_EQ(ran.err, c.trace);
  }
  // Letter by letter, and an entry that a stored message adds.
  write_lesson("first", ",smn [1] i \"b\" e\n,sa \"ab\"\n,ga\n,ex [1]\n,ga\n");
  dir_.write("keys", "ax\\bbc\\nb\\n");
  EXPECT_EQ(run_kit("run " + dir_.path() + " --trace --keys " + (dir_ / "keys")).err,
            "enter first.x\n"
            "first.x:3: question\n"
            "first.x:3: answer \"ax\": wrong\n"
            "first.x:3: wrong-answer message 0\n"
            "first.x:3: answer \"ab\": right\n"
            "first.x:5: question\n"
            "first.x:5: answer \"c\": wrong\n"
            "first.x:5: wrong-answer message 0\n"
            "first.x:5: answer \"b\": entry of first.x:4\n");
  // Under map a letter is judged upper-cased: both forms are shown.
  write_lesson("first", ",map sa \"CA\"\n,ga\n,e\n");
  dir_.write("keys", "cx\\ba");
  EXPECT_EQ(run_kit("run " + dir_.path() + " --trace --keys " + (dir_ / "keys")).err,
            "enter first.x\n"
            "first.x:2: question\n"
            "first.x:2: answer \"CX\" (typed \"cx\"): wrong\n"
            "first.x:2: wrong-answer message 0\n"
            "first.x:2: answer \"CA\" (typed \"ca\"): right\n");
}

TEST_F(RunCourse, AnEndlessCourseSpendsItsLineBudget) {
  write_lesson("first", ",g first\n");
  Ran ran = run_kit("run " + dir_.path() + " --max-lines 1000");
  EXPECT_EQ(ran.out, "\nline budget spent\n");
  EXPECT_EQ(ran.err, "first.x:1: line budget spent\n");
  EXPECT_EQ(ran.status, 3);
}

// Stored lines run count against the budget as lesson lines do, at every depth: a course of
// a few lines whose stored lines fan out three ways 31 deep (3^31 runs) still stops.
TEST_F(RunCourse, TheLineBudgetCountsEveryStoredLineRun) {
  std::string fan_out;
  for (int k = 0; k < 31; k++) {
    std::string next = "[" + std::to_string(k + 1) + "]";
    fan_out += ",smn [" + std::to_string(k) + "] ex " + next + " ex " + next + " ex " + next + "\n";
  }
  fan_out += ",smn [31] sd [1]\n,ex [0]\n,e\n";
  write_lesson("first", fan_out);
  Ran ran = run_kit("run " + dir_.path() + " --max-lines 100000");
  EXPECT_EQ(ran.out, "\nline budget spent\n");
  EXPECT_EQ(ran.status, 3);

  // Three lesson lines and the stored line of slot 1, run by "ex" and by a branch: the
  // budget is spent exactly by the lines that ran.
  write_lesson("first", ",smn [1] n\n,ex [1]\n,e\n");
  EXPECT_EQ(run_kit("run " + dir_.path() + " --max-lines 4").status, 0);
  EXPECT_EQ(run_kit("run " + dir_.path() + " --max-lines 3").status, 3);
  write_lesson("first", ",i \"y\" ex [1]\n,smn [1] n\n,ga\n,e\n");
  dir_.write("keys", "y\\n");
  const std::string with_keys = "run " + dir_.path() + " --keys " + (dir_ / "keys");
  EXPECT_EQ(run_kit(with_keys + " --max-lines 6").status, 0);
  EXPECT_EQ(run_kit(with_keys + " --max-lines 5").status, 3);
}

// The bundled course, packed by the build, played to its end.
TEST(DemoCourse, PlaysToItsEnd) {
  const std::string course = std::string(LECTERN_BINARY_DIR) + "/courses/demo";
  const std::string keys = std::string(LECTERN_SOURCE_DIR) + "/courses/tests/";
  ScratchDir out;
  struct Case {
    const char* keys;
    const char* message;
    const char* shows;  // a line of the final screen
  };
  const Case cases[] = {
      {"tour.keys", "\nend of display\n", "\n> atlantic ocean\n> indian\n> done\n"},
      {"tour-timeout.keys", "\nend of display\n", "\n> done\n"},
      {"tour-enter.keys", "\nend of display\n", "\n> atlantic ocean\n> indian\n> done\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Ran ran = run_kit("run " + course + " --keys " + keys + c.keys + " --screen " + (out / "s"));
    EXPECT_EQ(ran.out, c.message);
    EXPECT_EQ(ran.status, 0);
    std::string screen = out.read("s");
    EXPECT_NE(screen.find(c.shows), std::string::npos) << screen;
    EXPECT_NE(screen.find("That is the end of the course"), std::string::npos) << screen;
    // The same keys give the same run, byte for byte.
    Ran again = run_kit("run " + course + " --keys " + keys + c.keys + " --screen " + (out / "t"));
    EXPECT_EQ(again.out, ran.out);
    EXPECT_EQ(out.read("t"), screen);
  }
  // Left alone in the rivers lesson, the learner is moved on by the timeout.
  out.write("k", "y{wait 5}paris\\ntokyo\\n");
  Ran ran = run_kit("run " + course + " --keys " + (out / "k") + " --screen " + (out / "s"));
  EXPECT_EQ(ran.out, "\nkeys ran out\n");
  EXPECT_EQ(out.read("s").rfind("Lesson 3 of 4: continents\n", 0), 0u) << out.read("s");
}

// A learner who presses Enter after every answer by habit, after the one-key Y and the
// letter-by-letter answers too, ends on the screen of the tour without, and no answer is
// judged empty on the way: each of those Enters is taken by a one-key question that waits
// for it, and the French one at the end is left unread.
TEST(DemoCourse, AHabitualEnterAfterEveryAnswerCostsNothing) {
  ScratchDir out;
  const struct {
    const char* course;
    const char* tests;
    size_t enters_taken;
  } cases[] = {{"demo", "/courses/tests/", 2}, {"demo-fr", "/courses/demo-fr/tests/", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.course);
    const std::string dir = std::string(LECTERN_BINARY_DIR) + "/courses/" + c.course;
    const std::string tests = std::string(LECTERN_SOURCE_DIR) + c.tests;
    Ran plain = run_kit("run " + dir + " --keys " + tests + "tour.keys --screen " + (out / "a"));
    Ran habit = run_kit("run " + dir + " --keys " + tests + "tour-enter.keys --trace --screen " +
                        (out / "b"));
    EXPECT_EQ(habit.status, 0) << habit.all();
    EXPECT_EQ(habit.out, plain.out);
    EXPECT_EQ(out.read("b"), out.read("a"));
    EXPECT_EQ(habit.err.find("answer \"\":"), std::string::npos) << habit.err;
    size_t taken = 0;
    for (size_t at = 0; (at = habit.err.find("answer \"\\n\": entry", at)) != std::string::npos;
         at++) {
      taken++;
    }
    EXPECT_EQ(taken, c.enters_taken) << habit.err;
  }
}

}  // namespace
}  // namespace lectern::kit_test
