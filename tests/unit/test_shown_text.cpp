// test_shown_text.cpp: lesson text in closing messages is shown, never obeyed by the
// terminal: control bytes as ^X, high bytes as \xHH, and forms that do not fit left out.
#include <gtest/gtest.h>

#include <string>

#include "base/shown_text.h"
#include "course_fixture.h"

namespace lectern::testing {
namespace {

// A control byte is shown as a caret and the byte with bit 0x40 flipped: 0x1b gives [, 0 gives @
// and 0x7f gives ?. Carets and backslashes already in the text pass through unchanged, so the
// shown form cannot be turned back into the bytes with certainty.
TEST(ShownText, ControlAndHighBytesTakeAVisibleForm) {
  const struct {
    std::string text;
    const char* shown;
  } cases[] = {
      {"plain ^ and \\ stay", "plain ^ and \\ stay"},
      {"\x1b]2;PWNED\a", "^[]2;PWNED^G"},
      {std::string("\x00\x01\x1f ~\x7f", 6), "^@^A^_ ~^?"},
      {"\x80\xc3\xa9\xff", "\\x80\\xc3\\xa9\\xff"},
  };
  for (const auto& c : cases) {
    char out[64];
    // The explicit length makes a zero byte count as text, shown as ^@, whereas the call below
    // without a length stops there.
    size_t n = shown_text(out, sizeof out, c.text.data(), c.text.size());
    EXPECT_STREQ(out, c.shown) << c.shown;
    EXPECT_EQ(n, std::string(c.shown).size()) << c.shown;
  }
  char out[64];
  shown_text(out, sizeof out, "up to\0the NUL");
  EXPECT_STREQ(out, "up to");
}

// Six bytes hold five characters and the terminator. Output ends at the first form that does not
// fit, so the z after \xc3 is left out too, although it alone would have fitted.
TEST(ShownText, AFormThatDoesNotFitIsLeftOutWhole) {
  char out[6];
  EXPECT_EQ(shown_text(out, sizeof out, "ab\xc3z"), 2u);  // \xc3 needs 4 of the 3 left
  EXPECT_STREQ(out, "ab");
  EXPECT_EQ(shown_text(out, sizeof out, "abcd\x1b"), 4u);
  EXPECT_STREQ(out, "abcd");
  EXPECT_EQ(shown_text(out, 1, "abc"), 0u);
  EXPECT_STREQ(out, "");
}

TEST(ShownText, ClosingMessagesShowTheLessonTextTheyCarry) {
  const Scenario cases[] = {
      {.name = "a token that sets the terminal's title",
       .lesson = ",^[]2;PWNED^G\n",
       .message = "\ninvalid command: ^[]2;PWNED^G\n"},
      {.name = "a lesson name that clears the screen",
       .lesson = ",g ^[[2J^[[41mX\n",
       .message = "\ncan't open file ^[[2J^[[41mX.x\n"},
      {.name = "high bytes in a token",
       .lesson = ",caf\xc3\xa9\n",
       .message = "\ninvalid command: caf\\xc3\\xa9\n"},
      {.name = "a long token, every byte in its longest form",
       .lesson = "," + std::string(83, '\x80') + "\n",
       .message = "\ninvalid command: " +
                  [] {
                    // Each byte grows to four characters, so the message must carry 83 * 4 = 332
                    // of them uncut, with its closing line feed.
                    std::string s;
                    for (int i = 0; i < 83; i++) s += "\\x80";
                    return s;
                  }() +
                  "\n"},
  };
  for (const Scenario& s : cases) run_scenario(s);
}

}  // namespace
}  // namespace lectern::testing
