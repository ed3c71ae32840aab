// test_kit_convert.cpp: where lesson bytes stand, the source writer byte by byte, and
// stored lines of any length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/formats/pack_unpack.h"

namespace lectern {
namespace {

using std::string;

TEST(LessonColumns, EachByteStandsWhereTheSourceHasIt) {
  struct Case {
    string source;
    std::vector<int> columns;  // of each byte, its end, and one index past that
  };
  const Case cases[] = {
      {"abc\n", {1, 2, 3, 4, 4, 4}},
      {"abc\r\n", {1, 2, 3, 5, 5, 5}},       // the newline stands after the CR
      {"abc\\\n", {1, 2, 3, 5, 5}},          // no newline; the end is after the backslash
      {"abc", {1, 2, 3, 4, 4, 4}},           // the last line without a line break
      {"a\\x41b\n", {1, 2, 6, 7, 7, 7}},     // an escape moves what follows
      {"\\x41\\y\r\n", {1, 5, 6, 8, 8, 8}},  // a backslash that escapes nothing is a byte
      {"ab\\x0A\\\n", {1, 2, 3, 8, 8}},      // an escaped newline byte stands at its escape
      {"\\x\n", {1, 2, 3, 3, 3}},            // too short for an escape
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::vector<LessonLine> lines = parse_lesson_source(c.source);
    ASSERT_EQ(lines.size(), 1u);
    // The lines of a course, kept in one buffer, stand the same.
    std::vector<Diagnostic> unstorable;
    LessonLines kept = LessonLines::from_source(c.source, unstorable);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(string(kept[0].text, kept[0].size), lines[0].text);
    std::vector<int> got, got_kept;
    for (size_t i = 0; i <= lines[0].text.size() + 1; i++) {
      got.push_back(lines[0].column(i));
      got_kept.push_back(kept[0].column(i));
    }
    EXPECT_EQ(got, c.columns);
    EXPECT_EQ(got_kept, c.columns);
  }
  // A stored line stands at its positions + 1, up to its end.
  const string stored_bytes("\x9E\x9C\x0A\0\x9E\0", 6);
  std::vector<LessonLine> stored = read_stored_lines(stored_bytes);
  LessonLines kept = LessonLines::from_stored(stored_bytes);
  ASSERT_EQ(stored.size(), 2u);
  ASSERT_EQ(kept.size(), 2u);
  for (size_t i : {0u, 2u, 7u}) {
    EXPECT_EQ(stored[0].column(i), static_cast<int>(std::min<size_t>(i, 3)) + 1);
    EXPECT_EQ(kept[0].column(i), stored[0].column(i));
  }
  EXPECT_EQ(string(kept[1].text), "a");  // each closed by a NUL
  EXPECT_EQ(kept[1].line, 2);
}

TEST(LessonSourceWriter, EscapesEachByteWhereverItStands) {
  // Every byte value at every place in a word of eight, and at the end of a line, is
  // written as it is or as \xHH exactly as when it stood alone.
  for (int b = 1; b < 256; b++) {
    if (b == '\n') continue;
    unsigned char c = static_cast<unsigned char>(b);
    for (size_t at : {0u, 3u, 7u, 8u, 12u, 15u, 16u, 20u}) {
      LessonLine line;
      line.text = string(21, 'm');
      line.text[at] = static_cast<char>(c);
      line.text += '\n';
      bool last = at == 20;
      bool escaped = c >= 0x7F || (c < 0x20 && c != '\t') || (c == '\\' && last);
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      string expected = line.text.substr(0, at) +
                        (escaped ? string(code) : string(1, static_cast<char>(c))) +
                        line.text.substr(at + 1);
      EXPECT_EQ(write_lesson_source({line}), expected) << "byte " << b << " at " << at;
    }
  }
}

TEST(StoredLines, LinesLongerThanAnyBufferAreReadWhole) {
  // Short lines around lines of 4 KiB and more.
  const size_t lengths[] = {3, 4095, 4096, 5000, 2, 9000, 1};
  string stored;
  std::vector<string> texts;
  for (size_t n : lengths) {
    string text;
    for (size_t i = 0; i < n; i++) {
      // A letter whose stored byte neither ends the line or the file nor reads as a newline.
      for (char c : string("lesson")) {
        unsigned char b = static_cast<unsigned char>(255 - c - static_cast<int>(i & 0xFF));
        if (b == 0x00 || b == 0x0A || b == 0x0D || b == 0x1A) continue;
        text += c;
        stored += static_cast<char>(b);
        break;
      }
    }
    texts.push_back(text + "\n");
    stored += string("\n\0", 2);
  }
  std::vector<LessonLine> lines = read_stored_lines(stored);
  LessonLines kept = LessonLines::from_stored(stored);
  ASSERT_EQ(lines.size(), texts.size());
  ASSERT_EQ(kept.size(), texts.size());
  for (size_t i = 0; i < lines.size(); i++) {
    EXPECT_EQ(lines[i].text, texts[i]) << i;
    EXPECT_EQ(lines[i].line, static_cast<int>(i) + 1);
    EXPECT_EQ(string(kept[i].text, kept[i].size), texts[i]) << i;
  }
  // Unpacking keeps them whole, and says which the player reads but pack refuses.
  Conversion unpacked = unpack_lesson(stored);
  string expected;
  for (const string& t : texts) expected += t;
  EXPECT_EQ(unpacked.output, expected);
  ASSERT_EQ(unpacked.diagnostics.size(), 4u);
  EXPECT_EQ(unpacked.diagnostics[3].line, 6);
}

}  // namespace
}  // namespace lectern
