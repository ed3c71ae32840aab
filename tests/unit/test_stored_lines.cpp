// test_stored_lines.cpp: message slots, answer branches and sequence entries: storing,
// running, their limits and messages, and how deep stored lines may nest.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "commands/dispatch.h"
#include "course_fixture.h"

namespace lectern::testing {
namespace {

// A slot keeps everything after the closing bracket, including the leading blank and the line
// feed, which is why ex can run it as commands and pm can show it as text. In the last case the
// slot replaces its own text in the middle of a run, so running it must not rely on that text
// staying in place.
TEST(MessageSlots, StoreRunAndShow) {
  const Scenario cases[] = {
      {.name = "ex runs a slot; pm shows it as text",
       .lesson = ",smn [3] pm Well done\n,ex [3]\n,pm (5,0) [3]\n,e\n",
       .rows = {{0, "Well done"}, {5, " pm Well done"}},
       .check = [](const Course& c) { EXPECT_STREQ(c.ps->message_slots[3], " pm Well done\n"); }},
      {.name = "the rest of the outer line runs after the slot",
       .lesson = ",smn [1] pm (4,0) one\n,ex [1] pm (5,0) two\n,e\n",
       .rows = {{4, "one"}, {5, "two"}}},
      {.name = "a slot never set does nothing when run and shows one blank",
       .lesson = ",pm (0,0) abc\n,ex [5]\n,pm (0,1) [5]\n,e\n",
       .rows = {{0, "a c"}, {1, ""}}},
      {.name = "a slot may hold several commands and be overwritten",
       .lesson = ",smn [0] pm (1,0) old\n,smn [0] pm (2,0) A\n,ex [0]\n,e\n",
       .rows = {{1, ""}, {2, "A"}}},
      {.name = "slots outlive questions and lessons",
       .lesson = ",smn [31] pm (6,0) kept\n,i \"x\" n\n,sa \"x\"\n,r\n,g two\n",
       .rows = {{6, "kept"}},
       .lessons = {{"two", ",ex [31]\n,e\n"}}},
      {.name = "a slot can store branches for the next question",
       .lesson = ",smn [2] i \"y\" pm (7,0) yes\n,ex [2]\n,ga (2,0)\n,e\n",
       .keys = "y\r",
       .rows = {{2, "y"}, {7, "yes"}}},
      {.name = "a slot may overwrite itself while it runs",
       .lesson = ",smn [1] smn [1] pm (8,0) new\n,ex [1]\n,ex [1]\n,e\n",
       .rows = {{8, "new"}},
       .check = [](const Course& c) { EXPECT_STREQ(c.ps->message_slots[1], " pm (8,0) new\n"); }},
  };
  for (const Scenario& s : cases) run_scenario(s);

  Course empty;  // "smn" at the very end of a line without a line feed stores nothing
  // raw is given text that is already scrambled, which lets the first piece end without a line
  // feed.
  empty.raw("first.x",
            scramble(",smn [3]") + scramble(",pm (0,0) abc\n,ex [3]\n,pm (0,1) [3]\n,e\n"));
  empty.run();
  EXPECT_EQ(empty.message(), "\nend of display\n");
  EXPECT_STREQ(empty.ps->message_slots[3], "");
  // The b survives, so the emptied slot shows nothing at all, while a slot never set blanks one
  // cell, as in the "a c" case above.
  EXPECT_EQ(empty.row(0), "abc");
}

// No question is asked here, so both branches are still in the table at the end. An i with nothing
// after it also takes up an entry, holding just the line feed.
TEST(Branches, AreStoredAsTheRestOfTheLine) {
  Course c;
  c.lesson("first", ",i \"yes\" pm Right\n,i\n,e\n").run();
  EXPECT_EQ(c.ps->branch_count, 2);
  EXPECT_STREQ(c.ps->branch_table[0], " \"yes\" pm Right\n");
  EXPECT_STREQ(c.ps->branch_table[1], "\n");
}

TEST(Branches, SixteenPerQuestion) {
  std::string sixteen;
  // Gives the branches the answers a to p, so q is the 17th and the key p in the second case
  // matches the last one stored.
  for (int i = 0; i < 16; i++)
    sixteen += ",i \"" + std::string(1, static_cast<char>('a' + i)) + "\"\n";
  const Scenario cases[] = {
      {.name = "the 17th is refused",
       .lesson = sixteen + ",i \"q\"\n",
       .message = "\ntoo many if commands\n"},
      {.name = "after the question 16 more may be stored",
       .lesson = sixteen + ",ga\n" + sixteen + ",e\n",
       .keys = "p\r",
       .check = [](const Course& c) { EXPECT_EQ(c.ps->branch_count, 16); }},
  };
  // In the second case a count of 16, not 32 or a fault, shows that the question emptied the table
  // before the next 16 were stored.
  for (const Scenario& s : cases) run_scenario(s);
}

TEST(Branches, AnOverlongLineIsStoredAndRunsWhole) {
  // 85 bytes: the stored entry is longer than 79 characters and must not be cut.
  std::string line = ",i \"k\" pm (9,0) " + std::string(68, 'z') + "\n";
  // The prefix has 16 bytes, then come 68 z's and the line feed. Stopping here matters, because a
  // shorter line would no longer test an entry longer than 79.
  ASSERT_EQ(line.size(), 85u);
  Course c;
  c.lesson("first", line + ",ga (2,0)\n,e\n").keys("k\r").run();
  EXPECT_EQ(c.message(), "\nend of display\n");
  EXPECT_EQ(c.row(9), std::string(68, 'z'));
}

// Each ret runs the entry at sequence_next and moves it on. When it catches up with
// sequence_count, both return to 0, so a further ret finds nothing stored and faults, while a
// further seq starts filling from the first entry again.
TEST(Sequences, RunInOrderOnePerRet) {
  const std::string three = ",seq pm (1,0) A\n,seq pm (2,0) B\n,seq pm (3,0) C\n";
  const Scenario cases[] = {
      {.name = "three entries and three returns leave both counters at 0",
       .lesson = three + ",ret\n,pm (1,5) x\n,ret ret\n,e\n",
       .rows = {{1, "A    x"}, {2, "B"}, {3, "C"}},
       .check =
           [](const Course& c) {
             EXPECT_EQ(c.ps->sequence_count, 0);
             EXPECT_EQ(c.ps->sequence_next, 0);
           }},
      {.name = "a fourth return is one too many",
       .lesson = three + ",ret ret ret ret\n",
       .rows = {{1, "A"}, {2, "B"}, {3, "C"}},
       .message = "\ntoo many returns\n"},
      {.name = "a return with nothing stored",
       .lesson = ",ret\n",
       .message = "\ntoo many returns\n"},
      {.name = "after the last entry the next seq starts a new sequence",
       .lesson = three + ",ret ret ret\n,seq pm (5,0) D\n,ret\n,e\n",
       .rows = {{5, "D"}}},
      {.name = "the counters wait while entries are left",
       .lesson = three + ",ret\n,e\n",
       .check =
           [](const Course& c) {
             // One of three entries has run, so the index is 1 and points at B, the entry the next
             // ret would run.
             EXPECT_EQ(c.ps->sequence_count, 3);
             EXPECT_EQ(c.ps->sequence_next, 1);
             EXPECT_STREQ(c.ps->sequence_table[1], " pm (2,0) B\n");
           }},
      {.name = "sixteen entries fit, the 17th does not",
       .lesson = three + three + three + three + three + ",seq n\n,seq n\n",
       .message = "\ntoo many sequences\n"},
  };
  for (const Scenario& s : cases) run_scenario(s);
}

// After storing an entry, seq compares the number stored with sequence_mark and leaves sequence
// mode only when they are equal. With a mark of 2, the first entry gives 1 and the mode stays on,
// the second gives 2 and ends it, and the third gives 3 and leaves the mode alone.
TEST(Sequences, StoringTheMarkedEntryEndsSequenceMode) {
  Rig rig;
  rig.ps.in_sequence = 1;
  rig.ps.sequence_mark = 2;
  run_command_line(rig.ps, ",seq pm a");
  EXPECT_EQ(rig.ps.in_sequence, 1);
  run_command_line(rig.ps, ",seq pm b");
  EXPECT_EQ(rig.ps.in_sequence, 0);
  // Switched on again by hand, since the second entry ended the mode and the third must be seen to
  // leave it on.
  rig.ps.in_sequence = 1;
  run_command_line(rig.ps, ",seq pm c");  // past the mark: no longer equal
  EXPECT_EQ(rig.ps.in_sequence, 1);
  run_command_line(rig.ps, ",sn [7] end");
  EXPECT_EQ(rig.ps.sequence_mark, 7);
  EXPECT_EQ(rig.ps.in_sequence, 0);
}

// Slot numbers run from 0 to 31, so 32 and -1 are the nearest values refused. smn and ex share
// their messages, and an argument without brackets counts as no number.
TEST(StoredLines, EveryFaultMessageEndsThePlayerWithStatus1) {
  const std::pair<const char*, const char*> cases[] = {
      {",smn\n", "\nno message number\n"},
      {",smn text\n", "\nno message number\n"},
      {",ex\n", "\nno message number\n"},
      {",smn [32] x\n", "\nmessage number too large\n"},
      {",ex [32]\n", "\nmessage number too large\n"},
      {",smn [-1] x\n", "\nmessage number negative\n"},
      {",ex [-1]\n", "\nmessage number negative\n"},
      {",sn\n", "\nno sequence value\n"},
      {",sn x\n", "\nno sequence value\n"},
  };
  for (const auto& [lesson, message] : cases) {
    Course c;
    c.lesson("first", lesson).run();
    EXPECT_EQ(c.message(), message) << lesson;
    EXPECT_EQ(c.status(), 1) << lesson;
  }
}

TEST(Nesting, ASelfRunningSlotStopsAt256Levels) {
  // Each level shows slot 2 (a blank and an x) and runs slot 1 again.
  Course c;
  // Slot 2 comes from a line without a line feed, so it holds only a blank and an x and each level
  // adds just those two characters.
  c.raw("first.x", scramble(",smn [2] x") + scramble(",smn [1] pm [2] ex [1]\n,ex [1]\n"));
  c.run();
  EXPECT_EQ(c.message(), "\ncommands nested too deeply\n");
  EXPECT_EQ(c.status(), 1);
  // The 255 levels write 510 characters, less than seven rows of 80, so counting the x's on the
  // screen counts the levels.
  std::string screen = c.screen();
  // The lesson line is level 1; slot 1 runs at levels 2 to 256.
  EXPECT_EQ(std::count(screen.begin(), screen.end(), 'x'), 255);
  EXPECT_EQ(c.ps->nesting, 0);  // every level is left, the refused one too
}

TEST(Nesting, WrongAnswerMessagesThatAskAgainStopAt256Levels) {
  // Every wrong key runs slot 1, which asks again: a question inside a question.
  Course c;
  c.lesson("first", ",smn [1] ga [1]\n,sa \"ok\"\n,ga (2,0) [1]\n,e\n");
  // 400 keys are more than the 256 levels can read, so the run ends at the nesting limit and not
  // for want of keys.
  c.keys(std::string(400, 'q')).run();
  EXPECT_EQ(c.message(), "\ncommands nested too deeply\n");
  EXPECT_EQ(c.status(), 1);
  EXPECT_EQ(c.console.keys_left(), 400u - 256u);  // one key read at each level from 1 to 256
  EXPECT_EQ(c.ps->nesting, 0);
}

// The first ret runs entry 0, whose own ret must run entry 1. This works only if sequence_next
// moves on before an entry runs; otherwise entry 0 would start itself again. The inner ret uses
// the last entry and resets both counters while entry 0 is still running, yet the rest of entry 0
// must still show A.
TEST(Nesting, SequenceEntriesMayRunTheNext) {
  Course c;
  c.lesson("first", ",seq ret pm (1,0) A\n,seq pm (2,0) B\n,ret\n,e\n").run();
  EXPECT_EQ(c.message(), "\nend of display\n");
  EXPECT_EQ(c.row(1), "A");
  EXPECT_EQ(c.row(2), "B");
  EXPECT_EQ(c.ps->sequence_count, 0);
  EXPECT_EQ(c.ps->sequence_next, 0);
}

}  // namespace
}  // namespace lectern::testing
