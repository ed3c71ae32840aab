// test_config.cpp: reading config.lsn at start-up: rows, reserved bytes, the calibration
// word and the four strings, from complete, short, long and odd files.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "course_fixture.h"

namespace lectern::testing {
namespace {

// Each value keeps only its low eight bits, so 250 is stored as the single byte 0xFA even where
// char is signed.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// Rows, two reserved bytes, the calibration word (low byte first), then four strings.
std::string config(int rows, int r1, int r2, int calibration,
                   std::array<std::string, 4> strings = {"", "", "", ""}) {
  // The word is split by shift and mask: 250 gives FA 00, 8192 gives 00 20. Rows and reserved
  // values have one byte each, so they must stay within 0 to 255 to arrive unchanged.
  std::string s = bytes({rows, r1, r2, calibration & 0xFF, (calibration >> 8) & 0xFF});
  // The length byte counts the whole text, even past the 14 characters the player keeps: the
  // overlong case writes 20, which lets the reader find the next string. One byte can express
  // lengths up to 255.
  for (const std::string& text : strings) s += static_cast<char>(text.size()) + text;
  return s;
}

struct ConfigCase {
  const char* name;
  std::string file;
  // last_row is the row byte less one: 25 gives 24, and a missing byte, read as -1, gives -2.
  // delay_unit is four times the calibration word, kept to 16 bits: 250 gives 1000, 8192 gives
  // -32768, and a missing or half word counts as -1 and gives -4.
  int16_t last_row, reserved_1, reserved_2, delay_unit;
  std::array<std::string, 4> strings;
  // Also settles the expected exit status in the loop below: 0 for the end of display, 1 for other
  // text.
  const char* message;
};

TEST(Config, ReadsEveryFieldInOrder) {
  const std::string fourteen = "ABCDEFGHIJKLMN";
  // In the cut-short case, substr(0, 6) keeps the five leading bytes and the zero length of string
  // 0. A length of 5 with only two characters follows, so string 1 is "ab" and the rest are empty.
  const ConfigCase cases[] = {
      {"complete",
       config(25, 7, 9, 250, {"ab", "", "xyz", "q"}),
       24,
       7,
       9,
       1000,
       {"ab", "", "xyz", "q"},
       "\nend of display\n"},
      {"bytes after string 3 are never read",
       config(25, 0, 0, 1, {"a", "b", "c", "d"}) + "junk",
       24,
       0,
       0,
       4,
       {"a", "b", "c", "d"},
       "\nend of display\n"},
      {"longest strings",
       config(25, 0, 0, 1, {fourteen, fourteen, fourteen, fourteen}),
       24,
       0,
       0,
       4,
       {fourteen, fourteen, fourteen, fourteen},
       "\nend of display\n"},
      {"an overlong string keeps 14 and the next starts in its place",
       config(25, 0, 0, 1, {fourteen + "OPQRST", "next", "", "last"}),
       24,
       0,
       0,
       4,
       {fourteen, "next", "", "last"},
       "\nend of display\n"},
      {"calibration 8192 wraps",
       config(25, 0, 0, 8192),
       24,
       0,
       0,
       -32768,
       {},
       "\nend of display\n"},
      {"calibration 16384 wraps to 0",
       config(25, 0, 0, 16384),
       24,
       0,
       0,
       0,
       {},
       "\nend of display\n"},
      {"calibration 0xFFFF", config(25, 0, 0, 0xFFFF), 24, 0, 0, -4, {}, "\nend of display\n"},
      {"one row", config(1, 0, 0, 0), 0, 0, 0, 0, {}, "\nend of display\n"},
      {"255 rows", config(255, 255, 128, 3), 254, 255, 128, 12, {}, "\nend of display\n"},
      {"only the row byte", bytes({25}), 24, -1, -1, -4, {}, "\nend of display\n"},
      {"half a calibration word", bytes({25, 1, 2, 9}), 24, 1, 2, -4, {}, "\nend of display\n"},
      {"a string cut short",
       config(25, 0, 0, 2, {"", "", "", ""}).substr(0, 6) + "\x05"
                                                            "ab",
       24,
       0,
       0,
       8,
       {"", "ab", "", ""},
       "\nend of display\n"},
      {"CR LF is read as one byte",
       bytes({13, 10, 5, 1, 0, 0, 0, 0, 0}),
       9,
       5,
       1,
       0,
       {},
       "\nend of display\n"},
      {"0 rows", config(0, 0, 0, 250), -1, 0, 0, 1000, {}, "\nline number too large: 0\n"},
      {"26 rows is 0x1A, which ends the data",
       config(26, 0, 0, 250),
       -2,
       -1,
       -1,
       -4,
       {},
       "\nline number too large: 0\n"},
      {"an empty file", "", -2, -1, -1, -4, {}, "\nline number too large: 0\n"},
  };
  for (const ConfigCase& c : cases) {
    Course course;
    course.config = c.file;
    course.lesson("first", ",e\n").run();
    const PlayerState& ps = *course.ps;
    EXPECT_EQ(course.message(), c.message) << c.name;
    // The std::string makes == compare text; between two const char* it would compare addresses.
    EXPECT_EQ(course.status(), std::string(c.message) == "\nend of display\n" ? 0 : 1) << c.name;
    EXPECT_EQ(ps.screen_last_row, c.last_row) << c.name;
    EXPECT_EQ(ps.config_reserved_1, c.reserved_1) << c.name;
    EXPECT_EQ(ps.config_reserved_2, c.reserved_2) << c.name;
    EXPECT_EQ(ps.delay_unit, c.delay_unit) << c.name;
    for (size_t i = 0; i < 4; i++) {
      // Element 0 holds the length byte, so the text starts at 1 and ends at its NUL.
      EXPECT_EQ(std::string(ps.config_strings[i] + 1), c.strings[i]) << c.name << " string " << i;
    }
  }
}

TEST(Config, AMissingFileEndsThePlayerBeforeTheConsoleOpens) {
  Course course;
  course.with_config = false;
  course.lesson("first", ",e\n").run();
  EXPECT_EQ(course.message(), "\ncan't open configuration file\n");
  EXPECT_EQ(course.status(), 1);
  EXPECT_FALSE(course.console.opened());
}

TEST(Config, TheScreenHasTheConfiguredRows) {
  Course course;
  course.config = config(10, 0, 0, 1);
  // Ten rows are numbered 0 to 9, so (9,0) is accepted and (10,0) ends the run with the fault.
  course.lesson("first", ",pm (9,0) bottom\n,pm (10,0) x\n").run();
  EXPECT_EQ(course.message(), "\nline number too large: 10\n");
  EXPECT_EQ(course.console.screen().rows, 10);
  EXPECT_EQ(course.row(8), "bottom");  // its own line feed scrolled the bottom row up
}

}  // namespace
}  // namespace lectern::testing
