// test_commands.cpp: the commands that act at once, a family per test, with the screen,
// the cursor record and the state fields each one writes, and every fault message.
#include <gtest/gtest.h>

#include <string>

#include "course_fixture.h"

namespace lectern::testing {
namespace {

// Rows are compared without their trailing blanks, so a row that was blanked cell by cell matches
// one that was never written. Leading blanks do count, as in the rows that expect text at column 2
// or 10.
const std::string kBlankRow = "";

// Checks the player's own record of the cursor, not the console's. The two can differ, for
// instance when an echo has wrapped past column 79, so a test that cares about both has to look at
// console.screen() as well.
void cursor_is(const Course& c, int row, int col) {
  EXPECT_EQ(c.ps->cursor_row, row);
  EXPECT_EQ(c.ps->cursor_col, col);
}

// A stored slot keeps its line feed as well as its first blank, which is why X lands on row 1
// after "pm [3]". In "pm [3] n" the n then runs and clears the screen, leaving text_row at -1 so
// that the next text line would land on row 0.
TEST(Commands, MessagesWithPm) {
  const Scenario cases[] = {
      {.name = "the rest of the line is the text, its line feed included",
       .lesson = ",pm Hello there\n,pm X\n,e\n",
       .rows = {{0, "Hello there"}, {1, "X"}, {2, kBlankRow}}},
      {.name = "one separating blank is skipped, the next one is text",
       .lesson = ",pm  Hi\n,e\n",
       .rows = {{0, " Hi"}}},
      {.name = "a numbered slot shows as stored, its first blank included",
       .lesson = ",smn [3] Three\n,pm [3]\n,pm X\n,e\n",
       .rows = {{0, " Three"}, {1, "X"}}},
      {.name = "commands after a number run",
       .lesson = "Text\n,smn [3] Three\n,pm [3] n\n,e\n",
       .rows = {{0, kBlankRow}},
       .check = [](const Course& c) { EXPECT_EQ(c.ps->text_row, -1); }},
      {.name = "a position moves the cursor first",
       .lesson = ",pm (5,10) Hello\n,e\n",
       .rows = {{5, "          Hello"}},
       .check = [](const Course& c) { cursor_is(c, 5, 10); }},
      {.name = "a position alone shows nothing",
       .lesson = ",pm (5,10)\n,e\n",
       .rows = {{5, kBlankRow}},
       .check = [](const Course& c) { cursor_is(c, 5, 10); }},
      {.name = "nothing after the keyword shows nothing",
       .lesson = "Text\n,pm\n,e\n",
       .rows = {{0, "Text"}, {1, kBlankRow}}},
      {.name = "the saved answer position places it; a given position does not change that",
       .lesson = ",p (7,2)\n,pm Hi\n,pm (3,0) A\n,e\n",
       .rows = {{7, "  Hi"}, {3, "A"}},
       .check =
           [](const Course& c) {
             // The second pm wrote at (3,0), yet the saved position is still the (7,2) that p
             // stored. A position given to pm serves that one command.
             EXPECT_EQ(c.ps->answer_row, 7);
             EXPECT_EQ(c.ps->answer_col, 2);
           }},
      {.name = "screen caret escapes", .lesson = ",pm a^Ab^^c\n,e\n", .rows = {{0, "a☺b^c"}}},
      {.name = "a token that is not a number is read again as a command",
       .lesson = ",pm [see] this\n",
       .rows = {{0, kBlankRow}},
       .message = "\ninvalid command: this\n"},
      {.name = "a caret before the line feed",
       .lesson = ",pm x^\n",
       .rows = {{0, "x"}},
       .message = "\nincorrect control character\n"},
  };
  for (const Scenario& s : cases) run_scenario(s);
}

TEST(Commands, ClearingAndPlacingTheTextRow) {
  const Scenario cases[] = {
      {.name = "n clears and homes",
       .lesson = "Text\n,pm (5,5) x\n,n n\nAfter\n,e\n",
       .rows = {{0, "After"}, {5, kBlankRow}},
       .check =
           [](const Course& c) {
             // n sets text_row to -1, and the text line "After" then advances it to 0. The column
             // is the length of that line, 5, because text starts at column 0.
             EXPECT_EQ(c.ps->text_row, 0);
             EXPECT_EQ(c.ps->text_col, 5);
           }},
      {.name = "a line holding only the comma does nothing",
       .lesson = "A\n,\nB\n,e\n",
       .rows = {{0, "A"}, {1, "B"}}},
      {.name = "ps places the next text line on its row at column 0",
       .lesson = ",ps (3,5)\nText\n,e\n",
       .rows = {{3, "Text"}},
       .check =
           [](const Course& c) {
             // ps gave column 5, but a text line starts at column 0, so after the four letters of
             // "Text" the column is 4.
             EXPECT_EQ(c.ps->text_row, 3);
             EXPECT_EQ(c.ps->text_col, 4);
           }},
      {.name = "commands after ps act at its position",
       .lesson = ",ps (3,5) pm X\n,e\n",
       .rows = {{3, "     X"}},
       .check =
           [](const Course& c) {
             // text_row holds the row of the last text line, so ps (3,5) stores 2 and the next
             // text line would advance to 3. No text line follows here and pm works from the
             // cursor, so the 2 is still there at the end.
             EXPECT_EQ(c.ps->text_row, 2);
             EXPECT_EQ(c.ps->text_col, 5);
           }},
  };
  for (const Scenario& s : cases) run_scenario(s);
}

// A plain p saves the place where the text stands, text_row and text_col, while ca saves the place
// of the cursor. The table tells them apart by giving one lesson text lines and others just pm or
// ps.
TEST(Commands, AnswerPositionWithPAndCa) {
  struct Case {
    const char* lesson;
    int16_t row, col;
    const char* message;
  };
  // After "pm (3,5) ab" the recorded cursor is still (3,5), where the message began and not where
  // it ended, so that is what ca saves. With no text shown yet, text_row is -1, hence the -1 and 0
  // saved by "p x".
  const Case cases[] = {
      {"Hello\n,p\n,e\n", 0, 5, "\nend of display\n"},  // the last text line's position
      {",p (4,6)\n,e\n", 4, 6, "\nend of display\n"},
      {",p x\n", -1, 0, "\ninvalid command: x\n"},  // x is not a position: read again
      {",pm (3,5) ab\n,ca\n,e\n", 3, 5, "\nend of display\n"},
      {",ps (9,8) ca\n,e\n", 9, 8, "\nend of display\n"},
  };
  for (const Case& k : cases) {
    Course c;
    c.lesson("first", k.lesson).run();
    EXPECT_EQ(c.message(), k.message) << k.lesson;
    // This holds for "p x" too: the position is saved and marked set before x is run as a command
    // and faults.
    EXPECT_EQ(c.ps->answer_pos_set, 1) << k.lesson;
    EXPECT_EQ(c.ps->answer_row, k.row) << k.lesson;
    EXPECT_EQ(c.ps->answer_col, k.col) << k.lesson;
  }
  Course still;  // "p" does not move the cursor
  still.lesson("first", ",pm (2,3)\n,p (9,9)\n,e\n").run();
  cursor_is(still, 2, 3);
}

TEST(Commands, MakingRoomWithMs) {
  struct Case {
    const char* lesson;
    int16_t text_row, answer_row;
    long scrolls;
  };
  // ps (23,0) leaves text_row at 22, and the expected scrolls are text_row plus the count minus 24
  // when that is above zero. So [3] gives 22 + 3 - 24 = 1, [10] gives 8, and no number gives 2, as
  // a count of 4 would. The scrolls are taken off text_row and a saved answer_row alike: with
  // [10], 22 becomes 14 and 17 becomes 9.
  const Case cases[] = {
      {",ps (23,0)\n,ms\n,e\n", 20, 15, 2},     {",ps (11,0)\n,ms\n,e\n", 10, 17, 0},
      {",ps (23,0)\n,ms [1]\n,e\n", 22, 17, 0}, {",ps (23,0)\n,ms [2]\n,e\n", 22, 17, 0},
      {",ps (23,0)\n,ms [3]\n,e\n", 21, 16, 1}, {",ps (23,0)\n,ms [10]\n,e\n", 14, 9, 8},
      {",ps (23,0)\n,r\n,ms\n,e\n", 20, 17, 2},  // no saved position: answer_row stays
  };
  for (const Case& k : cases) {
    Course c;
    // The common first lines save answer row 17 and put a marker on row 22, so a scroll can be
    // seen both in the state and on the screen.
    c.lesson("first", std::string(",p (17,4)\n,pm (22,0) Top\n") + k.lesson).run();
    EXPECT_EQ(c.message(), "\nend of display\n") << k.lesson;
    EXPECT_EQ(c.ps->text_row, k.text_row) << k.lesson;
    EXPECT_EQ(c.ps->answer_row, k.answer_row) << k.lesson;
    EXPECT_EQ(c.console.screen().scrolls, k.scrolls) << k.lesson;
    // The marker moves up one row per scroll: with 8 scrolls "Top" is found on row 14.
    EXPECT_EQ(c.row(22 - static_cast<int>(k.scrolls)), "Top") << k.lesson;
    if (k.scrolls > 0) cursor_is(c, 24, 0);
  }
}

// Without a position of its own, ers goes to the saved answer position if one is set and otherwise
// starts at the cursor. ete skips the saved position and starts at the cursor, so the two commands
// must not share that choice.
TEST(Commands, BlanksWithErsAndEte) {
  const Scenario cases[] = {
      {.name = "ers at a position; the cursor stays where the blanks began",
       .lesson = ",pm (2,0) abcdef\n,ers (2,1) [3]\n,e\n",
       .rows = {{2, "a   ef"}},
       .check = [](const Course& c) { cursor_is(c, 2, 1); }},
      {.name = "ers at the saved answer position",
       .lesson = ",pm (2,0) abcdef\n,p (2,2)\n,ers [2]\n,e\n",
       .rows = {{2, "ab  ef"}}},
      {.name = "ers from wherever the cursor stands",
       .lesson = ",pm (2,0) abcdef\n,pm (2,1)\n,ers [2]\n,e\n",
       .rows = {{2, "a  def"}}},
      {.name = "ers with a negative count writes nothing",
       .lesson = ",pm (2,0) abc\n,ers (2,0) [-2]\n,e\n",
       .rows = {{2, "abc"}}},
      {.name = "ete stops one cell short of the end of the screen",
       .lesson = ",ps (24,75)\n,ete (24,79)\n,e\n",
       .check = [](const Course& c) { EXPECT_EQ(c.console.screen().scrolls, 0); }},
      {.name = "ete at the saved answer position is not taken: the cursor stays",
       .lesson = ",ps (5,3)\n,p (9,0)\n,ete\n,e\n",
       .check = [](const Course& c) { cursor_is(c, 5, 3); }},
  };
  for (const Scenario& s : cases) run_scenario(s);

  // Every row written, the bottom one without a line feed; then blanks from the top.
  std::string filled;
  for (int r = 0; r < 24; r++) filled += std::string(70, '#') + "\n";
  Course top;
  // The text of pm runs up to and including its line feed, and a line feed on the bottom row would
  // scroll the screen. The lesson is therefore joined from two scrambled pieces, the first ending
  // right after ZZZ.
  top.raw("first.x", scramble(filled + ",pm (24,0) ZZZ") + scramble(",ete (0,0)\n,e\n")).run();
  EXPECT_EQ(top.message(), "\nend of display\n");
  // One line feed for each of the 25 rows and nothing else: the # rows and ZZZ have been blanked.
  EXPECT_EQ(top.screen(), std::string(25, '\n'));
  // Rows 0 to 24 and columns 0 to 79 make 2000 cells. Writing the last one would carry the cursor
  // past the bottom row and scroll, so ete has to stop before it.
  EXPECT_EQ(top.console.screen().scrolls, 0);  // 1999 blanks: the last cell is not written
  cursor_is(top, 0, 0);
  // Writing the blanks moves the console's cursor to the far end of the screen, so the record
  // alone would not show whether ete had brought it back to (0,0).
  EXPECT_EQ(top.console.screen().row, 0);
  EXPECT_EQ(top.console.screen().col, 0);

  // Four letters at the end of the bottom row, then blanks from the second of them.
  Course c;
  // wxyz fills columns 75 to 78 of the bottom row. From (24,76) ete writes three blanks, at
  // columns 76 to 78, which removes x, y and z and leaves column 79 unwritten.
  c.raw("first.x", scramble(",pm (24,75) wxyz") + scramble(",ete (24,76)\n,e\n")).run();
  EXPECT_EQ(c.message(), "\nend of display\n");
  EXPECT_EQ(c.row(24), std::string(75, ' ') + "w");
  EXPECT_EQ(c.console.screen().scrolls, 0);
}

// An answer whose echo ran past column 79 leaves the recorded cursor there; ca and ete take
// the place the screen shows it, and a position written past column 79 still faults.
TEST(Commands, CaAndEteAfterAnEchoPastTheLastColumn) {
  // Eight letters from column 76 give a recorded column of 84. The screen shows abcd in columns 76
  // to 79 and efgh on the next row, so the real place is row 3 + 1, column 84 - 80, that is (4,4).
  const std::string asked = ",i \"abcdefgh\"\n,ga (3,76)\n";  // the echo ends at (3,84)
  // On the bottom row the wrap itself scrolls the screen once: abcd, echoed on row 24, ends up on
  // row 23, and the place after efgh is (24,4) and not row 25.
  const Scenario cases[] = {
      {.name = "ca saves the place on the next row, where a later ga answers",
       .lesson = asked + ",ca\n,i \"z\"\n,ga\n,e\n",
       .keys = "abcdefgh\rz\r",
       .rows = {{3, std::string(76, ' ') + "abcd"}, {4, "efghz"}},
       .check = [](const Course& c) { cursor_is(c, 4, 5); }},
      {.name = "ete blanks from that place to the end of the screen and returns there",
       .lesson = ",pm (20,0) below\n" + asked + ",ete\n,pm Y\n,e\n",
       .keys = "abcdefgh\r",
       .rows = {{3, std::string(76, ' ') + "abcd"}, {4, "efghY"}, {20, ""}},
       .check = [](const Course& c) { cursor_is(c, 4, 4); }},
      {.name = "past the bottom row's end, the place is on the bottom row",
       .lesson = ",i \"abcdefgh\"\n,ga (24,76)\n,ete\n,e\n",
       .keys = "abcdefgh\r",
       .rows = {{23, std::string(76, ' ') + "abcd"}, {24, "efgh"}},
       .check = [](const Course& c) { cursor_is(c, 24, 4); }},
      {.name = "a position written past column 79 still faults",
       .lesson = asked + ",ete (4,80)\n,e\n",
       .keys = "abcdefgh\r",
       .message = "\ncolumn number too large: 80\n"},
  };
  for (const Scenario& s : cases) run_scenario(s);
}

TEST(Commands, QuestionSettingsAndTheirReset) {
  const Scenario cases[] = {
      {.name = "sa reads an answer string and the line goes on after it",
       .lesson = ",sa \"a b\" pm X\n,sc\n,e\n",
       .rows = {{0, "X"}},
       .check =
           [](const Course& c) {
             EXPECT_STREQ(c.ps->expected_answer, "a b");
             EXPECT_EQ(c.ps->single_key_mode, 1);
           }},
      {.name = "erase modes and upper-casing",
       .lesson = ",bsl map\n,e\n",
       .check =
           [](const Course& c) {
             // Both commands stand on one line and both take effect. The two erase flags are
             // alternatives, so in the next scenario bsp has to clear the flag that bsl set here.
             EXPECT_EQ(c.ps->erase_backslash, 1);
             EXPECT_EQ(c.ps->erase_backspace, 0);
             EXPECT_EQ(c.ps->upcase_answers, 1);
           }},
      {.name = "and back",
       .lesson = ",bsl map\n,bsp mo\n,e\n",
       .check =
           [](const Course& c) {
             EXPECT_EQ(c.ps->erase_backslash, 0);
             EXPECT_EQ(c.ps->erase_backspace, 1);
             EXPECT_EQ(c.ps->upcase_answers, 0);
           }},
      {.name = "r forgets the question and ignores the rest of its line",
       .lesson = "Keep\n,p (1,1)\n,sc\n,sa \"x\"\n,sn [3]\n,i \"y\"\n,map bsl\n"
                 ",smn [2] kept\n,seq n\n,r n\n,e\n",
       .rows = {{0, "Keep"}},
       .check =
           [](const Course& c) {
             // The lesson first gives the question settings values of their own, so that the
             // cleared ones show the work of r. "Keep" being on the screen shows two more things:
             // "seq n" stored its command without running it, and the n after r was ignored, since
             // either would have cleared the row.
             const PlayerState& ps = *c.ps;
             EXPECT_EQ(ps.answer_pos_set, 0);
             EXPECT_EQ(ps.single_key_mode, 0);
             EXPECT_STREQ(ps.expected_answer, "");
             EXPECT_EQ(ps.sequence_mark, 0);
             EXPECT_EQ(ps.branch_count, 0);
             EXPECT_EQ(ps.answer_row, 1);  // the position is kept, only not marked set
             EXPECT_EQ(ps.upcase_answers, 1);
             EXPECT_EQ(ps.erase_backslash, 1);
             EXPECT_STREQ(ps.message_slots[2], " kept\n");
             EXPECT_EQ(ps.sequence_count, 1);
           }},
  };
  for (const Scenario& s : cases) run_scenario(s);
}

TEST(Commands, TimeoutSettings) {
  const Scenario cases[] = {
      {.name = "ton arms",
       .lesson = ",ton [3] next pm X\n,e\n",
       .rows = {{0, "X"}},
       .check =
           [](const Course& c) {
             EXPECT_EQ(c.ps->timeout_enabled, 1);
             EXPECT_EQ(c.ps->timeout_count, 3);
             // The scenario supplies no lesson called next, so ton has just recorded the name and
             // not tried to open it. The name ends at the blank, and pm then runs as the next
             // command.
             EXPECT_STREQ(c.ps->timeout_lesson, "next");
           }},
      {.name = "tof disarms and keeps the settings",
       .lesson = ",ton [-2] b:NEXT tof\n,e\n",
       .check =
           [](const Course& c) {
             EXPECT_EQ(c.ps->timeout_enabled, 0);
             // The negative count is stored as written, and the name below keeps its drive letter
             // and capitals.
             EXPECT_EQ(c.ps->timeout_count, -2);
             EXPECT_STREQ(c.ps->timeout_lesson, "b:NEXT");
           }},
  };
  for (const Scenario& s : cases) run_scenario(s);
}

TEST(Commands, GSwitchesLessonsAndResetsTheQuestion) {
  // lesson_name holds the name as the lesson wrote it plus ".x", so "b:NEXT" stays in capitals
  // with its drive letter although the file found is next. In the path scenario a lesson next does
  // exist, which shows that the directory part is not dropped to find it.
  const Scenario cases[] = {
      {.name = "the rest of the line runs, then the new lesson",
       .lesson = "Old\n,sa \"q\"\n,sc\n,p (1,1)\n,smn [4] keep\n,seq pm a\n,g next n\nnot shown\n",
       .rows = {{0, "New"}, {1, kBlankRow}},
       .check =
           [](const Course& c) {
             // The n after "g next" still runs and clears "Old", so "New" starts on row 0. Had the
             // rest of the line been dropped, "New" would stand on row 1, below "Old".
             const PlayerState& ps = *c.ps;
             EXPECT_STREQ(ps.lesson_name, "next.x");
             EXPECT_EQ(ps.lesson_switched, 1);
             EXPECT_STREQ(ps.expected_answer, "");
             EXPECT_EQ(ps.single_key_mode, 0);
             EXPECT_EQ(ps.answer_pos_set, 0);
             EXPECT_STREQ(ps.message_slots[4], " keep\n");  // slots and sequences stay
             EXPECT_EQ(ps.sequence_count, 1);
           },
       .lessons = {{"next", "New\n,e\n"}}},
      {.name = "a drive letter and another case find the file",
       .lesson = ",g b:NEXT\n",
       .rows = {{0, "New"}},
       .check = [](const Course& c) { EXPECT_STREQ(c.ps->lesson_name, "b:NEXT.x"); },
       .lessons = {{"next", "New\n,e\n"}}},
      {.name = "a name with a path is never opened",
       .lesson = ",g sub/next\n",
       .message = "\ncan't open file sub/next.x\n",
       .lessons = {{"next", "New\n,e\n"}}},
      {.name = "the end command ignores the rest of its line",
       .lesson = "Text\n,e n\n",
       .rows = {{0, "Text"}}},
  };
  for (const Scenario& s : cases) run_scenario(s);
}

TEST(Commands, LessonNamesAreUsedAsTheyStandAtAnyLength) {
  const std::string name =
      "a_lesson_name_much_longer_than_thirteen_characters_" + std::string(29, 'n');
  // The name has 51 + 29 = 80 characters; ",g " adds 3 and the line feed 1. The assertion stops
  // the test if an edit to the name changes the length of the line it is meant to try.
  ASSERT_EQ((",g " + name + "\n").size(), 84u);
  Course g;
  g.lesson("first", ",g " + name + "\n").lesson(name, "Far\n,e\n").run();
  EXPECT_EQ(g.message(), "\nend of display\n");
  EXPECT_EQ(g.row(0), "Far");
  EXPECT_EQ(std::string(g.ps->lesson_name), name + ".x");

  const std::string shorter = name.substr(0, 75);  // room for ",ton [0] " on the line
  Course ton;
  // No keys are supplied, so with a count of 0 the ga runs out of time at once and the player goes
  // on to the lesson named by ton. This takes the long name through storing as well as opening.
  ton.lesson("first", ",ton [0] " + shorter + "\n,sa \"x\"\n,ga\n").lesson(shorter, "Far\n,e\n");
  ton.run();
  EXPECT_EQ(ton.message(), "\nend of display\n");
  EXPECT_EQ(ton.row(0), "Far");
  // timeout_lesson keeps the bare name, whereas lesson_name above has ".x" added.
  EXPECT_EQ(std::string(ton.ps->timeout_lesson), shorter);

  // The fault message must carry the full 80 characters too, with nothing cut off.
  Course missing;
  missing.lesson("first", ",g " + name + "\n").run();
  EXPECT_EQ(missing.message(), "\ncan't open file " + name + ".x\n");
}

TEST(Commands, EveryFaultMessageEndsThePlayerWithStatus1) {
  // Some rows fix the order of the checks: "ga (30,100)" is wrong in both numbers and the column
  // is the one reported, and "ers (1,1)" accepts its position before it misses the count. Others
  // fix the spelling: keywords are matched whole and in lower case, and 3,5 or 5 without brackets
  // counts as no argument.
  const std::pair<const char*, const char*> cases[] = {
      {",N\n", "\ninvalid command: N\n"},
      {",n nn\n", "\ninvalid command: nn\n"},
      {",pmx\n", "\ninvalid command: pmx\n"},
      {",^Ab\n", "\ninvalid command: ^Ab\n"},
      {",g\n", "\nno file name\n"},
      {",ton [3]\n", "\nno file name\n"},
      {",ton next\n", "\nno timeout value\n"},
      {",ton\n", "\nno timeout value\n"},
      {",ps\n", "\nno cursor position\n"},
      {",ps 3,5\n", "\nno cursor position\n"},
      {",ers\n", "\nno number of spaces\n"},
      {",ers (1,1)\n", "\nno number of spaces\n"},
      {",sd\n", "\nno delay value\n"},
      {",sd 5\n", "\nno delay value\n"},
      {",pm [32]\n", "\nmessage number too large\n"},
      {",pm [-1]\n", "\nmessage number negative\n"},
      {",ga [32]\n", "\nmessage number too large\n"},
      {",gs [32]\n", "\nmessage number too large\n"},
      {",ga [-1]\n", "\nmessage number negative\n"},
      {",gs [-32768]\n", "\nmessage number negative\n"},
      {",sa\n", "\nno answer string\n"},
      {",sa yes\n", "\nno answer string\n"},
      {",ps (25,0)\n", "\nline number too large: 25\n"},
      {",pm (0,80) x\n", "\ncolumn number too large: 80\n"},
      {",ete (3,80)\n", "\ncolumn number too large: 80\n"},
      {",ers (25,0) [1]\n", "\nline number too large: 25\n"},
      {",ga (30,100)\n", "\ncolumn number too large: 100\n"},
      {",gs (99,0)\n", "\nline number too large: 99\n"},
      {",g nowhere\n", "\ncan't open file nowhere.x\n"},
  };
  for (const auto& [lesson, message] : cases) {
    Course c;
    // Two keys are waiting in each case. A ga or gs that carried on past its bad argument would
    // read them, so finding 2 left shows that the fault came before any input was taken.
    c.lesson("first", lesson).keys("x\r").run();
    EXPECT_EQ(c.message(), message) << lesson;
    EXPECT_EQ(c.status(), 1) << lesson;
    EXPECT_EQ(c.console.keys_left(), 2u) << lesson;  // no answer was read
  }
}

}  // namespace
}  // namespace lectern::testing
