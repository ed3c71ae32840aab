// test_lesson_loop.cpp: start-up, the placement of text lines, comment and command lines,
// the length limit, the text row bookkeeping with scrolling, and the end of a lesson.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "course_fixture.h"

namespace lectern::testing {
namespace {

// The lesson holds nothing but the command that ends the display, so the fields still show what
// start-up left in them. text_row starts at -1 rather than 0 because a text line goes one row
// below it: the first one then lands on row 0.
TEST(StartUp, LeavesTheStateAsTheFirstLessonExpectsIt) {
  Course c;
  c.lesson("first", ",e\n").run();
  const PlayerState& ps = *c.ps;
  EXPECT_EQ(c.status(), 0);
  EXPECT_EQ(c.message(), "\nend of display\n");
  EXPECT_STREQ(ps.lesson_name, "first.x");
  EXPECT_EQ(ps.erase_backspace, 1);
  for (int16_t flag :
       {ps.erase_backslash, ps.upcase_answers, ps.timeout_enabled, ps.answer_pos_set,
        ps.answer_unmatched, ps.single_key_mode, ps.in_sequence, ps.lesson_switched}) {
    EXPECT_EQ(flag, 0);
  }
  for (int16_t number : {ps.branch_count, ps.sequence_count, ps.sequence_next, ps.sequence_mark,
                         ps.delay_count, ps.timeout_count, ps.cursor_row, ps.cursor_col,
                         ps.answer_row, ps.answer_col, ps.text_col}) {
    EXPECT_EQ(number, 0);
  }
  EXPECT_EQ(ps.text_row, -1);
  EXPECT_STREQ(ps.expected_answer, "");
  // A slot that no lesson has filled holds one space, not an empty string.
  for (const char* slot : ps.message_slots) EXPECT_STREQ(slot, " ");
}

TEST(StartUp, AMissingFirstLessonIsNamedWithItsSuffix) {
  Course c;
  // Another lesson in the course is no substitute: the player starts with first.x or not at all.
  c.lesson("second", ",e\n").run();
  EXPECT_EQ(c.message(), "\ncan't open file first.x\n");
  EXPECT_EQ(c.status(), 1);
  // The missing lesson does not keep the console from being opened, but nothing is drawn on it:
  // the screen reads as 25 empty rows, a line feed for each.
  EXPECT_TRUE(c.console.opened());
  EXPECT_EQ(c.screen(), std::string(25, '\n'));
}

TEST(StartUp, TheClosingMessageGoesToStandardOutputWithItsStatus) {
  const struct {
    const char* lesson;
    const char* message;
    int status;
  } cases[] = {
      {",e\n", "\nend of display\n", 0},
      {"Text\n", "\nunexpected end of file\n", 1},
      {",xyz\n", "\ninvalid command: xyz\n", 1},
  };
  for (const auto& k : cases) {
    Course c;
    c.lesson("first", k.lesson).run();
    ::testing::internal::CaptureStdout();
    // The capture begins after the lesson has run, so the text compared is what write_outcome
    // prints by itself. The status it returns is 0 only for the lesson that reaches its ,e
    // command.
    int status = write_outcome(c.outcome);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), k.message) << k.lesson;
    EXPECT_EQ(status, k.status) << k.lesson;
  }
}

// The lesson is given as stored bytes, not as source text, so that a case can hold a line without
// a newline or a line of no bytes at all.
struct PlacementCase {
  const char* name;
  std::string file;               // stored bytes of first.x
  std::vector<std::string> rows;  // the first rows of the screen
  // text_row counts stored text lines, not screen rows: "Ab" without a newline, then "Cd" and
  // "Ef", fill two rows but leave it at 2, while a line feed inside a line does not move it.
  // text_col is one less than the bytes of the last text line, newline included: "World!" and its
  // newline give 6, an empty stored line gives -1.
  int16_t text_row, text_col;
};

// Where a case joins two scramble calls, the first call closes its own stored line. So "Ab" and
// "Cd" are two stored lines that meet on one screen row, where a single call would make one line
// of them.
TEST(LessonLoop, PlacesTextLinesBelowTheLastOne) {
  const PlacementCase cases[] = {
      {"text lines go down from row 0", scramble("Hello\nWorld!\n,e\n"), {"Hello", "World!"}, 1, 6},
      {"after a command line, column 0 of the row below the text",
       scramble("A\n,pm (10,40) X\nB\n,e\n"),
       {"A", "B"},
       1,
       1},
      {"a text line without a newline is continued by the next",
       scramble("Ab") + scramble("Cd\nEf\n,e\n"),
       {"AbCd", "Ef"},
       2,
       2},
      {"but not after a command line", scramble("Ab") + scramble(",n\nCd\n,e\n"), {"Cd"}, 0, 2},
      {"comment lines are skipped", scramble("&note\nA\n& x\n&\nB\n,e\n"), {"A", "B"}, 1, 1},
      {"& and , elsewhere are text", scramble(" ,x&\nx,&\n,e\n"), {" ,x&", "x,&"}, 1, 3},
      {"an empty line is text",
       scramble("A\n") + std::string(1, '\0') + scramble("B\n,e\n"),
       {"A", "B"},
       2,
       1},
      {"an empty stored line leaves text_col at -1",
       scramble("A\n") + std::string(1, '\0') + scramble(",e\n"),
       {"A"},
       1,
       -1},
      {"a blank line is text", scramble("A\n\nB\n,e\n"), {"A", "", "B"}, 2, 1},
      {"caret escapes count with their bytes", scramble("a^^b\n,e\n"), {"a^b"}, 0, 4},
      {"a line feed inside a line",
       std::string("\x9e\n\x9b\n\0", 5) + scramble(",e\n"),
       {"a", "b"},
       0,
       3},
  };
  for (const PlacementCase& c : cases) {
    Course course;
    course.raw("first.x", c.file).run();
    EXPECT_EQ(course.message(), "\nend of display\n") << c.name;
    for (size_t r = 0; r < c.rows.size(); r++) {
      EXPECT_EQ(course.row(static_cast<int>(r)), c.rows[r]) << c.name << " row " << r;
    }
    // The row after the listed ones must be empty, which catches a comment drawn as text or a line
    // placed too low.
    EXPECT_EQ(course.row(static_cast<int>(c.rows.size())), "") << c.name;
    EXPECT_EQ(course.ps->text_row, c.text_row) << c.name;
    EXPECT_EQ(course.ps->text_col, c.text_col) << c.name;
  }
}

// n characters that a stored line can hold at their positions, then a newline.
std::string long_line(int n) {
  std::string line;
  for (int i = 0; i < n; i++) {
    int c = 'a';
    // A stored byte is 255 less the character and less its position, modulo 256, so these four
    // sums would be stored as 0, 10, 13 and 26, which the reader takes for a line's end, a newline
    // or the end of the file. At position 132 the sum for 'a' is 229, so 'b' is taken and stored
    // as 25. One step is enough, as no two of the sums are neighbours.
    while ((c + i) % 256 == 255 || (c + i) % 256 == 245 || (c + i) % 256 == 242 ||
           (c + i) % 256 == 229) {
      c++;
    }
    line += static_cast<char>(c);
  }
  // The newline comes on top of n: long_line(126) is 127 bytes long.
  return line + "\n";
}

struct LengthCase {
  const char* name;
  std::string line;  // one lesson line, newline included if any
  bool accepted;
};

// The newline counts towards the limit: 84 characters and a newline make 85 bytes and pass, while
// 83 characters, the two bytes of ^G and a newline make 86 and fail. Comment and command lines get
// no more room than text.
TEST(LessonLoop, RefusesLinesOver85Bytes) {
  const LengthCase cases[] = {
      {"84 characters and a newline", std::string(84, 'a') + "\n", true},
      {"85 characters without a newline", std::string(85, 'a'), true},
      {"85 characters and a newline", std::string(85, 'a') + "\n", false},
      {"a comment of 86 bytes", "&" + std::string(84, 'a') + "\n", false},
      {"a command line of 86 bytes", ",n" + std::string(83, ' ') + "\n", false},
      {"a command line of 85 bytes", ",n" + std::string(82, ' ') + "\n", true},
      {"a caret escape counts both bytes", std::string(83, 'a') + "^G\n", false},
      {"127 bytes", long_line(126), false},
      {"128 bytes", long_line(127), false},
      {"300 bytes", long_line(299), false},
      // A 0 that a damaged file unscrambles to ends the line: only the bytes before it count.
      {"a 0 after 4 bytes, then 90 more", std::string("text\0", 5) + std::string(90, 'x') + "\n",
       true},
      {"a 0 after 86 bytes", std::string(86, 'a') + std::string("\0x\n", 3), false},
  };
  for (const LengthCase& c : cases) {
    Course course;
    // The ,e line behind the tested one gives an accepted line a normal end, so the closing
    // message alone tells the two results apart.
    course.raw("first.x", scramble(c.line) + scramble(",e\n")).run();
    EXPECT_EQ(course.message(), c.accepted ? "\nend of display\n" : "\nline too long\n") << c.name;
    EXPECT_EQ(course.status(), c.accepted ? 0 : 1) << c.name;
    if (!c.accepted) {
      // A line that is too long is refused before any part of it is drawn.
      EXPECT_EQ(course.screen(), std::string(25, '\n')) << c.name;
    }
  }
}

TEST(LessonLoop, TheTextRowStopsAboveTheBottomAndTheAnswerPositionFollowsTheText) {
  std::string lesson = ",p (20,3)\n";
  // L100 lands on row 0 and L123 on row 23. The six lines from L124 to L129 each scroll the screen
  // by one row, which leaves L106 at the top.
  for (int i = 0; i < 30; i++) lesson += "L" + std::to_string(100 + i) + "\n";
  Course c;
  c.lesson("first", lesson + ",e\n").run();
  EXPECT_EQ(c.ps->text_row, 23);
  EXPECT_EQ(c.row(23), "L129");  // the last line stands on the row text_row names
  EXPECT_EQ(c.row(0), "L106");
  EXPECT_EQ(c.row(24), "");
  EXPECT_EQ(c.ps->answer_row, 14);  // one row up for each of the six lines that scrolled
  EXPECT_EQ(c.ps->answer_col, 3);

  Course unset;  // without a saved answer position, answer_row stays
  // The first command and its newline are 10 bytes, so substr(10) leaves just the 30 text lines,
  // and ,r can stand between the command and them.
  unset.lesson("first", ",p (20,3)\n,r\n" + lesson.substr(10) + ",e\n").run();
  EXPECT_EQ(unset.ps->text_row, 23);
  EXPECT_EQ(unset.ps->answer_row, 20);
}

TEST(LessonLoop, ScrollingMovesTheAnswerPositionWithoutALowerBound) {
  std::string lesson = ",p (1,0)\n";
  for (int i = 0; i < 6; i++) lesson += "line\n";
  Course c;
  // On a screen of 3 rows the text stops at row 1, so the third line already scrolls.
  c.config = config_bytes(3);
  c.lesson("first", lesson + ",e\n").run();
  EXPECT_EQ(c.ps->text_row, 1);
  EXPECT_EQ(c.ps->answer_row, -3);  // lines 3 to 6 each took it one row up
}

struct EndCase {
  const char* name;
  std::string file;
  std::string row0;
};

TEST(LessonLoop, EndsWithUnexpectedEndOfFile) {
  const EndCase cases[] = {
      {"all lines read", scramble("A\n"), "A"},
      {"an empty file", "", ""},
      {"a last line without its NUL is not shown", scramble("A\n") + "\x9e\x9c\n", "A"},
      {"a 0x1A ends the file", scramble("A\n") + "\x1a" + scramble("B\n,e\n"), "A"},
  };
  for (const EndCase& c : cases) {
    Course course;
    course.raw("first.x", c.file).run();
    EXPECT_EQ(course.message(), "\nunexpected end of file\n") << c.name;
    EXPECT_EQ(course.status(), 1) << c.name;
    // Text shown before the file ran out stays on the screen. Row 1 is empty because neither the
    // line without its NUL nor the B behind the 0x1A is drawn.
    EXPECT_EQ(course.row(0), c.row0) << c.name;
    EXPECT_EQ(course.row(1), "") << c.name;
  }
}

TEST(LessonLoop, ASwitchedLessonGoesOnWithTheFirstLineOfTheNewFile) {
  Course c;
  // The rest of the command line is still carried out after the switch, so pm draws on row 5, but
  // the next line of first.x is never read. The text row carries over too: "Two" goes below "One",
  // not to row 0.
  c.lesson("first", "One\n,g two pm (5,0) same line\nnot shown\n");
  c.lesson("two", "Two\n,e\n").run();
  EXPECT_EQ(c.message(), "\nend of display\n");
  EXPECT_EQ(c.row(0), "One");
  EXPECT_EQ(c.row(1), "Two");
  EXPECT_EQ(c.row(5), "same line");
  EXPECT_EQ(c.screen().find("not shown"), std::string::npos);
  EXPECT_STREQ(c.ps->lesson_name, "two.x");
}

TEST(LessonLoop, SwitchingToAMissingLessonNamesItWithItsSuffix) {
  Course c;
  c.lesson("first", ",g nowhere\n").run();
  EXPECT_EQ(c.message(), "\ncan't open file nowhere.x\n");
  EXPECT_EQ(c.status(), 1);
}

}  // namespace
}  // namespace lectern::testing
