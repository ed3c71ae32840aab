// test_screen.cpp: screen functions, caret escapes of screen text, and the console rules of
// the in-memory screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "course_fixture.h"
#include "screen/screen.h"

namespace lectern::testing {
namespace {

// Keeps every code handed to console_put_char, before the screen reduces it.
class RecordingConsole : public MemoryConsole {
 public:
  std::vector<int> written;
  // Records the code first and then forwards it, so one call can be judged twice: by the raw code
  // in written and by what the in-memory screen makes of it. Code 200 stays 200 here, while the
  // screen shows it as H (200 - 128 = 72).
  void console_put_char(int c) override {
    written.push_back(c);
    MemoryConsole::console_put_char(c);
  }
};

struct RecordingRig : Rig {
  RecordingConsole recorder;
  RecordingRig() {
    recorder.console_open(25);
    ps.console = &recorder;
  }
};

TEST(ClearScreen, BlanksAndHomesAndForgetsTheTextRow) {
  RecordingRig rig;
  put_text(rig.ps, "some text\nmore");
  move_cursor(rig.ps, 7, 9);
  // Values other than the expected -1 and 0, so the checks below prove that clear_screen resets
  // both fields.
  rig.ps.text_row = 5;
  rig.ps.text_col = 12;
  clear_screen(rig.ps);
  // to_string ends each row with a line feed and drops trailing blanks, so 25 blank rows come out
  // as 25 bare line feeds.
  EXPECT_EQ(rig.recorder.screen().to_string(), std::string(25, '\n'));
  EXPECT_EQ(rig.recorder.screen().row, 0);
  EXPECT_EQ(rig.recorder.screen().col, 0);
  EXPECT_EQ(rig.ps.cursor_row, 0);
  EXPECT_EQ(rig.ps.cursor_col, 0);
  EXPECT_EQ(rig.ps.text_row, -1);
  EXPECT_EQ(rig.ps.text_col, 0);
}

// With 0 rows even row 0 lies past the end, so homing the cursor faults with the same wording
// move_cursor uses for a row that is too large.
TEST(ClearScreen, FailsOnAScreenWithoutRows) {
  Rig rig(0);
  EXPECT_EQ(fault_of([&] { clear_screen(rig.ps); }), "\nline number too large: 0\n");
}

// Keeps two cursors apart: the one recorded in ps and the one the console shows. They differ when
// a position is negative and when a move is refused.
struct MoveCase {
  int16_t row, col;
  const char* fault;  // nullptr: accepted
  int16_t cursor_row, cursor_col;
  int shown_row, shown_col;  // where the console cursor then stands
};

TEST(MoveCursor, RefusesOnlyPositionsPastTheScreen) {
  const MoveCase cases[] = {
      {0, 79, nullptr, 0, 79, 0, 79},
      {24, 0, nullptr, 24, 0, 24, 0},
      {-1, 0, nullptr, -1, 0, 0, 0},
      {3, -7, nullptr, 3, -7, 3, 0},
      {0, 80, "\ncolumn number too large: 80\n", 9, 80, 9, 9},
      {25, 0, "\nline number too large: 25\n", 25, 0, 9, 9},
      {30, 100, "\ncolumn number too large: 100\n", 9, 100, 9, 9},  // the column is tested first
  };
  for (const MoveCase& c : cases) {
    Rig rig;
    // Starting from 9,9 shows what a refused move has already changed. For 0,80 the ps column
    // becomes 80 but the row stays 9; for 25,0 both ps fields take the new values. The console
    // cursor stays at 9,9 in both cases, as a fault comes before the console is moved.
    move_cursor(rig.ps, 9, 9);
    EXPECT_EQ(fault_of([&] { move_cursor(rig.ps, c.row, c.col); }).value_or(""),
              c.fault ? c.fault : "")
        << c.row << "," << c.col;
    EXPECT_EQ(rig.ps.cursor_row, c.cursor_row) << c.row << "," << c.col;
    EXPECT_EQ(rig.ps.cursor_col, c.cursor_col) << c.row << "," << c.col;
    // A negative position is kept as given in ps but shown at 0: 3,-7 leaves ps.cursor_col at -7
    // and the console in column 0.
    EXPECT_EQ(rig.console.screen().row, c.shown_row) << c.row << "," << c.col;
    EXPECT_EQ(rig.console.screen().col, c.shown_col) << c.row << "," << c.col;
  }
}

struct TextCase {
  std::string text;
  std::vector<int> written;
  bool faults;  // ends with "incorrect control character" after writing `written`
};

// A caret keeps the low five bits of the next byte, so a and A (0x61, 0x41) both give 1, [ gives
// 27 and a blank gives 0. The exceptions are ^^ for a caret and ^@ for 127. A caret before a line
// feed or the end of the text faults, and nothing after it is written.
TEST(PutText, WritesBytesWithTheScreenCaretEscapes) {
  const TextCase cases[] = {
      {"", {}, false},
      {"AB\n", {65, 66, 13, 10}, false},
      {"^^", {94}, false},
      {"^@", {127}, false},
      {"^a^A", {1, 1}, false},
      {"^G^g^[^M", {7, 7, 27, 13}, false},
      {"^ x", {0, 'x'}, false},
      {"^J", {10}, false},  // an escaped line feed gets no carriage return
      {"\xc8", {200}, false},
      {"a^\xc1", {'a', 1}, false},
      {"ab^", {'a', 'b'}, true},
      {"ab^\ncd", {'a', 'b'}, true},
  };
  for (const TextCase& c : cases) {
    RecordingRig rig;
    auto fault = fault_of([&] { put_text(rig.ps, c.text.c_str()); });
    EXPECT_EQ(fault.value_or(""), c.faults ? "\nincorrect control character\n" : "") << c.text;
    EXPECT_EQ(rig.recorder.written, c.written) << c.text;
    EXPECT_EQ(rig.ps.cursor_row, 0) << c.text;  // put_text tracks no cursor
    EXPECT_EQ(rig.ps.cursor_col, 0) << c.text;
  }
}

// Builds the expected screen separately, one put per character, and compares it with what put_text
// leaves. Any shortcut put_text takes for longer stretches must therefore wrap, scroll and place
// the cursor exactly as single characters do. The starting positions sit near the row end and on
// the bottom row, where that is hardest.
TEST(PutText, ShowsTheSameAsItsCharactersWrittenOneByOne) {
  const std::string long_text(200, 'w');
  const struct {
    int row, col;
    std::string text;
  } cases[] = {
      {0, 0, "plain text\nand a second line\n"},
      {3, 70, "across the end of a row and on"},
      {24, 60, "across the end of the bottom row, which scrolls"},
      {24, 0, long_text},
      {10, 78, "ab^Gcd^^ef^@gh\x01ij\xe1kl"},
      {24, 79, "x"},
  };
  for (const auto& c : cases) {
    Rig rig;
    move_cursor(rig.ps, static_cast<int16_t>(c.row), static_cast<int16_t>(c.col));
    put_text(rig.ps, c.text.c_str());
    ScreenRecord one_by_one;
    one_by_one.reset(25);
    one_by_one.set_cursor(c.row, c.col);
    for (size_t i = 0; i < c.text.size(); i++) {
      unsigned char b = static_cast<unsigned char>(c.text[i]);
      if (b == '\n') {
        // A line feed alone keeps the column, so the return must come with it to start the next
        // line at column 0.
        one_by_one.put('\r');
        one_by_one.put('\n');
      } else if (b == '^') {
        // Steps over the escaped byte so that the loop does not put it again. Every caret in the
        // table is followed by a byte, so the index stays within the text.
        unsigned char next = static_cast<unsigned char>(c.text[++i]);
        // Both special cases must be tested before the mask: '@' & 0x1F would give 0 instead of
        // 127, and '^' & 0x1F would give 30 instead of the caret.
        one_by_one.put(next == '@' ? 127 : next == '^' ? '^' : next & 0x1F);
      } else {
        one_by_one.put(b);
      }
    }
    const ScreenRecord& shown = rig.console.screen();
    EXPECT_EQ(shown.to_string(), one_by_one.to_string()) << c.text;
    EXPECT_EQ(shown.row, one_by_one.row) << c.text;
    EXPECT_EQ(shown.col, one_by_one.col) << c.text;
    EXPECT_EQ(shown.scrolls, one_by_one.scrolls) << c.text;
  }
}

TEST(PutSpaces, WritesThatManyBlanksAndNothingForZeroOrLess) {
  for (int count : {0, 3, -2}) {
    RecordingRig rig;
    put_spaces(rig.ps, static_cast<int16_t>(count));
    // The count is clamped before it becomes a size_t, since -2 would otherwise turn into an
    // enormous vector length.
    EXPECT_EQ(rig.recorder.written,
              std::vector<int>(static_cast<size_t>(count > 0 ? count : 0), ' '))
        << count;
  }
}

// One step of console input: a code to write, or a cursor placement when `code` is -1.
struct Step {
  int code;
  int row = 0, col = 0;
};

// The row and column are where the cursor must stand after the last step; scrolls and bells are
// totals for the whole case.
struct ConsoleCase {
  const char* name;
  int rows;
  std::vector<Step> steps;
  std::string screen;  // rows joined by '\n', trailing blanks removed
  int row, col;
  long scrolls, bells;
};

// Takes a std::string so that text may contain a zero byte, which the code 0 case builds with an
// explicit length.
std::vector<Step> text_at(int row, int col, const std::string& text) {
  std::vector<Step> steps{{-1, row, col}};
  // Without the cast, a byte such as 0xc8 would be negative where char is signed, and the test
  // loop would take the step for a cursor placement.
  for (char ch : text) steps.push_back({static_cast<unsigned char>(ch)});
  return steps;
}

// Chains the steps of two text_at calls, so one case can write at several places. The left operand
// is taken by value and extended, which leaves the caller's vector unchanged.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The wrap happens as soon as column 79 is filled, not when the next character comes. On the
// bottom row of three, A in column 79 therefore scrolls at once: "top" is lost, A moves up to row
// 1 and B lands in row 2, column 0. The eighth bit goes before a code is interpreted, so 0x8a acts
// as 0x0a, a line feed.
TEST(ScreenRecord, FollowsTheConsoleRules) {
  const std::string blank79(79, ' ');
  const ConsoleCase cases[] = {
      {"wraps at once after column 79", 3, text_at(0, 79, "AB"), blank79 + "A\nB\n\n", 1, 1, 0, 0},
      {"wrapping on the bottom row scrolls", 3, text_at(0, 0, "top") + text_at(2, 79, "AB"),
       "\n" + blank79 + "A\nB\n", 2, 1, 1, 0},
      {"line feed keeps the column and scrolls on the bottom row", 3,
       text_at(0, 0, "top") + text_at(2, 5, "x\ny"), "\n     x\n      y\n", 2, 7, 1, 0},
      {"carriage return goes to column 0", 3, text_at(1, 5, "abc\rZ"), "\nZ    abc\n\n", 1, 1, 0,
       0},
      {"backspace moves left and stops at column 0", 3, text_at(1, 1, "a\b\b\b\bZ"), "\nZa\n\n", 1,
       1, 0, 0},
      {"the bell neither shows nor moves", 3, text_at(0, 0, "a\ab"), "ab\n\n\n", 0, 2, 0, 1},
      {"code 0 shows a blank and advances", 3, text_at(0, 0, std::string("a\0b", 3)), "a b\n\n\n",
       0, 3, 0, 0},
      {"high codes lose their eighth bit", 3, text_at(0, 0, "\xc8\xe9"), "Hi\n\n\n", 0, 2, 0, 0},
      {"a high code can act as a line feed", 3,
       text_at(0, 2,
               "a\x8a"
               "b"),
       "  a\n   b\n\n", 1, 4, 0, 0},
      {"control codes and 127 show the PC glyphs", 2, text_at(0, 0, "\x01\x09\x1b\x1f\x7f"),
       "☺○←▼⌂\n\n", 0, 5, 0, 0},
      {"negative positions show at 0", 2, text_at(-3, -4, "n"), "n\n\n", 0, 1, 0, 0},
  };
  for (const ConsoleCase& c : cases) {
    ScreenRecord s;
    s.reset(c.rows);
    for (const Step& step : c.steps) {
      if (step.code < 0) {
        s.set_cursor(step.row, step.col);
      } else {
        s.put(step.code);
      }
    }
    EXPECT_EQ(s.to_string(), c.screen) << c.name;
    EXPECT_EQ(s.row, c.row) << c.name;
    EXPECT_EQ(s.col, c.col) << c.name;
    EXPECT_EQ(s.scrolls, c.scrolls) << c.name;
    EXPECT_EQ(s.bells, c.bells) << c.name;
  }
}

// Starts on the bottom row of a two-row screen, so that any wrap also scrolls and a difference in
// either shows up.
TEST(ScreenRecord, ARunShowsAsItsCharactersOneByOne) {
  const std::string run =
      "a run of plain characters, longer than the rest of most rows: 0123456789";
  for (int col : {0, 5, 40, 77, 78, 79}) {
    for (int n : {0, 1, 2, 30, static_cast<int>(run.size())}) {
      ScreenRecord by_run, by_char;
      by_run.reset(2);
      by_char.reset(2);
      by_run.set_cursor(1, col);
      by_char.set_cursor(1, col);
      // put_run never fills column 79, because that would wrap; it returns how many characters it
      // took and leaves the rest to the caller. From column 77 with 30 characters it takes 79 - 77
      // = 2, and the next put fills column 79 and wraps.
      int taken = by_run.put_run(run.data(), n);
      EXPECT_EQ(taken, std::min(n, std::max(0, 79 - col))) << col << " " << n;
      for (int i = taken; i < n; i++) by_run.put(run[static_cast<size_t>(i)]);  // the rest
      for (int i = 0; i < n; i++) by_char.put(run[static_cast<size_t>(i)]);
      EXPECT_EQ(by_run.to_string(), by_char.to_string()) << col << " " << n;
      EXPECT_EQ(by_run.row, by_char.row) << col << " " << n;
      EXPECT_EQ(by_run.col, by_char.col) << col << " " << n;
      EXPECT_EQ(by_run.scrolls, by_char.scrolls) << col << " " << n;
    }
  }
  ScreenRecord none;
  none.reset(0);
  // Without rows there is nowhere to write, so the run is refused whole although column 0 would
  // leave room for it.
  EXPECT_EQ(none.put_run("abc", 3), 0);
}

TEST(ScreenRecord, ShowsThePcGlyphs) {
  const char* const glyphs[32] = {" ",     "☺", "☻",     "♥", "♦", "♣",     "♠", nullptr,
                                  nullptr, "○", nullptr, "♂", "♀", nullptr, "♫", "☼",
                                  "►",     "◄", "↕",     "‼", "¶", "§",     "▬", "↨",
                                  "↑",     "↓", "→",     "←", "∟", "↔",     "▲", "▼"};
  for (int code = 0; code < 128; code++) {
    if (code < 32 && glyphs[code] == nullptr) continue;  // bell, backspace, line feed, return
    std::string want = code == 127 ? "⌂"
                       : code < 32 ? glyphs[code]
                                   : std::string(1, static_cast<char>(code));
    EXPECT_EQ(glyph_utf8(code), want) << code;
    ScreenRecord s;
    s.reset(1);
    s.put(code + 128);  // the eighth bit is dropped first
    // Codes 0 and 32 both show a blank, which to_string trims as a trailing one, so only the line
    // feed is left.
    EXPECT_EQ(s.to_string(), code == 32 || code == 0 ? "\n" : want + "\n") << code;
  }
}

// The console's clock moves only when the test waits or sleeps: 499, then 1 more to 500, then 250
// to 750. Reading a key takes no time, so the test gives the same result on any machine.
TEST(MemoryConsole, KeysArriveInOrderAtTheirTimesAndStayUntilRead) {
  MemoryConsole console;
  console.console_open(25);
  console.add_key('a');
  console.add_key(200);
  console.add_key('z', 500);
  EXPECT_TRUE(console.console_key_waiting());
  EXPECT_TRUE(console.console_key_waiting());  // looking leaves the key waiting
  EXPECT_EQ(console.console_get_key(), 'a');
  EXPECT_EQ(console.console_get_key(), 72);  // reduced to 7 bits
  EXPECT_FALSE(console.console_key_waiting());
  // A wait that finds no key still uses up its full time, which is why the clock then reads 499.
  EXPECT_FALSE(console.console_wait_key(499));
  EXPECT_EQ(console.now(), 499);
  EXPECT_TRUE(console.console_wait_key(1));  // a key that arrives at the deadline counts
  EXPECT_EQ(console.now(), 500);
  console.console_sleep(250);
  EXPECT_EQ(console.now(), 750);
  EXPECT_EQ(console.console_get_key(), 'z');
  EXPECT_EQ(console.now(), 750);
  // Reading past the last key faults instead of blocking, so a test with too few keys ends with a
  // message and does not hang.
  EXPECT_EQ(fault_of([&] { console.console_get_key(); }), "\nkeys ran out\n");
}

}  // namespace
}  // namespace lectern::testing
