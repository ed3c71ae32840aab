// test_tokens.cpp: the command-line scanners: tokens, positions, numbers, answer strings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "answers/answers.h"
#include "course_fixture.h"
#include "lessons/tokens.h"

namespace lectern::testing {
namespace {

struct TokenCase {
  const char* line;
  int16_t index;
  std::string token;  // expected bytes; unused when `next` is -1
  int16_t next;
};

TEST(NextToken, ScansOneTokenAndReturnsWhereItEnded) {
  // The result is the index just behind the token, so it can be passed back as the next start: "
  // ab cd" gives 3 from 0, then 6 from 3. In these rows a caret keeps the low five bits of the
  // character after it: 'A' (0x41) becomes 1, the quote (0x22) becomes 2 and '^' (0x5E) becomes
  // 0x1E.
  const TokenCase cases[] = {
      {" ab cd", 0, "ab", 3},
      {" ab cd", 3, "cd", 6},
      {"ab^ cd", 0, "ab", 3},  // the caret before a blank is lost
      {"ab^ cd", 3, "cd", 6},
      {"x^Ay", 0, std::string("x\x01y"), 4},
      {"ab^", 0, "ab", 3},   // a caret at the end is dropped; the NUL ends the token
      {"x^@yz", 0, "x", 2},  // ^@ gives 0, which ends the token at the @
      {"x^@yz", 2, "@yz", 5},
      {"^^", 0, "\x1e", 2},
      {"^\"q", 0, std::string("\x02q"), 3},
      {"a\tb", 0, "a", 1},
      {"a\nb", 0, "a", 1},
      {"a\rb", 0, "a\rb", 3},  // carriage return is not a blank
      {"\t\n x", 0, "x", 4},
      {"   ", 0, "", -1},
      {"ab", 2, "", -1},
      {"", 0, "", -1},
  };
  for (const TokenCase& c : cases) {
    char token[kTextSize];
    // The marker shows that a scan finding no token returns -1 without writing to the buffer.
    std::strcpy(token, "untouched");
    int16_t next = next_token(c.line, c.index, token);
    EXPECT_EQ(next, c.next) << c.line << " @" << c.index;
    EXPECT_EQ(std::string(token), c.next < 0 ? "untouched" : c.token) << c.line << " @" << c.index;
  }
}

TEST(NextToken, KeepsTheLongestTokenALineCanHold) {
  // The comma and 126 letters make 127 characters. Scanning starts behind the comma and ends at
  // index 127, the NUL, so the buffer must have room for 126 characters and a terminator.
  std::string line = "," + std::string(126, 'w');
  char token[kTextSize];
  EXPECT_EQ(next_token(line.c_str(), 1, token), 127);
  EXPECT_EQ(std::string(token), std::string(126, 'w'));
}

struct PositionCase {
  const char* text;
  int16_t next;  // -1: not a position
  int16_t row;
  int16_t col;
};

TEST(ParsePosition, AcceptsOnlyParenthesisedDigitPairs) {
  // Missing digits count as 0, and anything stuck to the closing parenthesis is skipped up to the
  // next blank, so " (5,10)xyz" ends at 10 and not at 7. 99999 wraps to 34463, which is -31073 as
  // a signed 16-bit value.
  const PositionCase cases[] = {
      {" (5,10)", 7, 5, 10},
      {" (,)", 4, 0, 0},
      {" (5,10)xyz", 10, 5, 10},
      {" (0,79) n", 7, 0, 79},
      {" (99999,1)", 10, -31073, 1},  // digits wrap at 16 bits
      {" (5, 10)", -1, 0, 0},
      {" (-5,3)", -1, 0, 0},
      {" 5,10)", -1, 0, 0},
      {" (5;10)", -1, 0, 0},
      {" (5,10", -1, 0, 0},
      {" (5,1x)", -1, 0, 0},
      {" [5]", -1, 0, 0},
      {"   ", -1, 0, 0},
  };
  for (const PositionCase& c : cases) {
    Rig rig;
    // Distinct markers reveal partial writes: " (5;10)" fails after a valid first number, yet row
    // and column must both keep their old values. The number argument is not touched even on
    // success.
    rig.ps.arg_row = 111;
    rig.ps.arg_col = 222;
    rig.ps.arg_number = 333;
    EXPECT_EQ(parse_position(rig.ps, c.text, 0), c.next) << c.text;
    EXPECT_EQ(rig.ps.arg_row, c.next < 0 ? 111 : c.row) << c.text;
    EXPECT_EQ(rig.ps.arg_col, c.next < 0 ? 222 : c.col) << c.text;
    EXPECT_EQ(rig.ps.arg_number, 333) << c.text;
  }
}

struct NumberCase {
  const char* text;
  int16_t next;
  int16_t value;
};

TEST(ParseNumber, TakesTheDigitsAfterTheBracket) {
  // The result marks the end of the whole token, wherever the digits stop: " [12abc" gives the
  // value 12 but ends at 7. The closing bracket is optional and the opening one is not; without it
  // the result is -1 and the stored number stays as it was.
  const NumberCase cases[] = {
      {" [12]", 5, 12}, {" [12", 4, 12},     {" [12abc", 7, 12},      {" []", 3, 0},
      {" [x]", 4, 0},   {" [-3]", 5, -3},    {" [32768]", 8, -32768}, {" [65535]", 8, -1},
      {" [--3]", 6, 0}, {" [12] pm", 5, 12}, {" 12", -1, 0},          {" (1,2)", -1, 0},
      {" x[1]", -1, 0}, {"", -1, 0},
  };
  for (const NumberCase& c : cases) {
    Rig rig;
    rig.ps.arg_number = 333;
    rig.ps.arg_row = 111;
    EXPECT_EQ(parse_number(rig.ps, c.text, 0), c.next) << c.text;
    EXPECT_EQ(rig.ps.arg_number, c.next < 0 ? 333 : c.value) << c.text;
    EXPECT_EQ(rig.ps.arg_row, 111) << c.text;
  }
}

TEST(ToInt, ReadsSignedDecimalsIn16Bits) {
  // Leading spaces and tabs are skipped but a newline is not, and one minus sign is accepted but
  // no plus. Values wrap at 16 bits: 100000 - 65536 is 34464, which reads as -31072.
  const std::pair<const char*, int16_t> cases[] = {
      {"  -12x", -12},    {"-", 0},           {"", 0},          {"\t7", 7},        {"\n7", 0},
      {"+5", 0},          {"007", 7},         {"32767", 32767}, {"32768", -32768}, {"65536", 0},
      {"100000", -31072}, {"-32768", -32768},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(to_int(text), value) << text;
}

TEST(CharacterClasses, BlanksDigitsAndCapitals) {
  // Covers the full byte range, so characters from 0x80 up are shown to be neither blanks nor
  // digits and to pass through to_upper unchanged.
  for (int c = 0; c < 256; c++) {
    EXPECT_EQ(is_blank(i16(c)), c == ' ' || c == '\t' || c == '\n') << c;
    EXPECT_EQ(is_digit(i16(c)), c >= '0' && c <= '9') << c;
    EXPECT_EQ(to_upper(i16(c)), c >= 'a' && c <= 'z' ? c - 32 : c) << c;
  }
  // '`' and '{' are the direct neighbours of 'a' and 'z', which catches a range that is off by
  // one. The array is writable because the string is changed in place.
  char text[] = "abz{AZ`1 q";
  upcase_string(text);
  EXPECT_STREQ(text, "ABZ{AZ`1 Q");
}

struct AnswerCase {
  const char* src;
  std::string value;  // bytes, embedded NULs included
  int16_t consumed;
  bool closed;  // ended on its closing quote
};

TEST(ParseAnswerString, AppliesItsOwnCaretEscapes) {
  // The escapes differ from those of next_token: here "^@" stores 0x7F instead of ending the text,
  // "^^" stores a plain caret and a caret before a quote stores the quote. The consumed count
  // includes leading blanks and both quotes, so two blanks and "yes" in quotes make 7.
  const AnswerCase cases[] = {
      {"\"yes\"", "yes", 5, true},
      {"  \"yes\" ", "yes", 7, true},  // the blank after the closing quote is left
      {"\n\t \"x\"", "x", 6, true},
      {"\"a^\"b\"", "a\"b", 6, true},
      {"\"^@\"", "\x7f", 4, true},
      {"\"^^\"", "^", 4, true},
      {"\"^A^g\"", "\x01\x07", 6, true},
      {"\"a^ b\"", std::string("a\0b", 3), 6, true},  // caret blank stores 0; the rest is kept
      {"\"a^\tb\"", "a\tb", 6, true},
      {"\"say \"more", "say ", 6, true},
      {"\"abc", "abc", 4, false},      // no closing quote: runs to the end
      {"\"ab\ncd\"", "ab", 3, false},  // a line feed ends it and is not consumed
      {"\"ab^\ncd", "ab", 4, false},   // the caret before the line feed is consumed
      {"\"ab^", "ab", 4, false},
      {"\"\"", "", 2, true},
  };
  for (const AnswerCase& c : cases) {
    char dest[kTextSize];
    // Filling with a non-zero byte makes a missing terminator visible, since the comparison below
    // covers one byte past the value.
    std::memset(dest, 'Z', sizeof dest);
    bool closed;
    EXPECT_EQ(parse_answer_string(dest, c.src, &closed), c.consumed) << c.src;
    EXPECT_EQ(closed, c.closed) << c.src;
    // Compares by length, because the value may hold a NUL of its own, as "a\0b" does.
    EXPECT_EQ(std::string(dest, c.value.size() + 1), c.value + '\0') << c.src;
  }
}

TEST(ParseAnswerString, HoldsTheLongestStringALineCanCarry) {
  // Two quotes and 125 letters make 127 characters, the same line length as in the longest-token
  // test.
  std::string src = "\"" + std::string(125, 'k') + "\"";
  char dest[kTextSize];
  bool closed;
  EXPECT_EQ(parse_answer_string(dest, src.c_str(), &closed), 127);
  EXPECT_EQ(std::string(dest), std::string(125, 'k'));
}

TEST(ParseAnswerString, EndsThePlayerWithoutAQuote) {
  // Only blanks may come before the opening quote; in the first source a quote does occur, but
  // behind an x, and that is still a fault.
  for (const char* src : {"x\"y\"", "", "   ", " yes"}) {
    char dest[kTextSize];
    bool closed;
    EXPECT_EQ(fault_of([&] { parse_answer_string(dest, src, &closed); }), "\nno answer string\n")
        << src;
  }
}

}  // namespace
}  // namespace lectern::testing
