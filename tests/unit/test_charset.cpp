// test_charset.cpp: courses in an 8-bit character set, from UTF-8 source to the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "base/charset.h"
#include "course_fixture.h"
#include "kit/check/checker.h"
#include "kit/cli/subcommands.h"
#include "kit/course/course.h"
#include "kit/course/course_charset.h"
#include "kit/formats/pack_unpack.h"
#include "kit/play/headless_play.h"
#include "kit/play/key_script.h"
#include "lessons/lesson_files.h"
#include "screen/key_decoder.h"
#include "test_kit_dir.h"

namespace lectern {
namespace {

// An unknown name is recorded as a failure but still returns null, because gtest's ASSERT macros
// cannot be used in a function that returns a value. The caller then carries on with null, which
// in this code means a 7-bit course, so later mismatches in the same test may only follow from the
// first one.
const Charset* set_named(const char* name) {
  const Charset* set = find_charset(name);
  EXPECT_NE(set, nullptr) << name;
  return set;
}

// A line of text in each set, as an author writes it, with a capital of each letter case.
struct SetText {
  const char* set;
  const char* text;
};
// The rows lean on characters outside plain Latin-1: in windows-1252, for instance, € is byte
// 0x80, in the range 0x80 to 0x9F that the ISO sets leave to control codes.
const SetText kSetTexts[] = {
    {"windows-1252", "Café — „Zitat“ ‘quote’ 10 € Ÿ œ Ñandú ÀÉÎÕÜ"},
    {"iso-8859-2", "Zażółć gęślą jaźń: Łódź, Ústí, Győr, ŠĚŘŽ"},
    {"windows-1251", "Съешь же ещё этих мягких французских булок: Ёж, Їжак, Ґ"},
    {"iso-8859-7", "Γειά σου Κόσμε: ΐ ΰ ϊ ώ ς ΆΈΉΊΌΎΏ"},
};

// Takes one text through the whole chain: UTF-8 source, stored bytes, source again, then a played
// course whose screen is compared with the text first written.
TEST(CharsetText, PacksUnpacksAndShowsEachSetsLetters) {
  for (const SetText& t : kSetTexts) {
    SCOPED_TRACE(t.set);
    const Charset* set = set_named(t.set);
    // The (2,0) is what puts the text on row 2, the row read back at the end; the text is the
    // second of three source lines, hence lines[1].
    std::string source = std::string(",ps (2,0)\n") + t.text + "\n,e\n";
    Conversion packed = pack_lesson(source, set);
    ASSERT_TRUE(packed.ok()) << (packed.diagnostics.empty() ? "" : packed.diagnostics[0].message);
    EXPECT_EQ(unpack_lesson(packed.output, set).output, source);
    // One byte a character: the stored line of the text holds no more lines than the source.
    std::vector<LessonLine> lines = read_stored_lines(packed.output, set);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(charset_to_utf8(lines[1].text, set), std::string(t.text) + "\n");

    testing::Course course;
    course.raw("first.x", packed.output);
    // The played course learns its set from this file alone; packing was told it through the
    // argument.
    course.raw("charset.lsn", std::string("charset ") + t.set + "\n");
    course.run();
    EXPECT_EQ(course.message(), "\nend of display\n");
    EXPECT_EQ(course.row(2), t.text);
  }
}

// Every byte from 0x80 up at every position of a line of at most 85 bytes: stored in a
// set's course with no byte the stored form bars, and read back as it was.
TEST(CharsetStoredForm, HoldsEveryHighByteAtEveryPosition) {
  const Charset* set = set_named("iso-8859-7");
  for (int c = 0x80; c <= 0xFF; c++) {
    // Position kMaxLessonLine - 1 is tried only without a newline, since a newline after it would
    // make the line one byte too long. With 85 bytes a line, that gives 85 + 84 cases for each
    // byte value.
    for (int pos = 0; pos < kMaxLessonLine; pos++) {
      for (bool newline : {false, true}) {
        // With its newline the line's last character stands just before it.
        if (newline && pos == kMaxLessonLine - 1) continue;
        LessonLine line;
        line.text = std::string(static_cast<size_t>(pos), 'a') + static_cast<char>(c);
        if (newline) line.text += '\n';
        std::string stored;
        append_stored_line(stored, line, set);
        // The last stored byte ends the line and is left out; the loop still looks at it as
        // stored[k + 1] when k is at the byte before it.
        for (size_t k = 0; k + 1 < stored.size(); k++) {
          unsigned char s = static_cast<unsigned char>(stored[k]);
          // The lesson line's own newline may be stored as a plain 0x0A just before the closing
          // byte. Anywhere earlier a 0x0A would cut the stored line in two.
          bool raw_newline = newline && k + 2 == stored.size();
          ASSERT_NE(s, 0x00) << c << " at " << pos;
          ASSERT_NE(s, 0x1A) << c << " at " << pos;
          if (!raw_newline) {
            ASSERT_NE(s, 0x0A) << c << " at " << pos;
          }
          // A 0x0D is allowed inside the line but not straight before a 0x0A, where the two would
          // form a CR LF line end.
          if (stored[k + 1] == '\n') {
            ASSERT_NE(s, 0x0D) << c << " at " << pos;
          }
        }
        TextStream stream;
        stream_open_memory(stream, reinterpret_cast<const unsigned char*>(stored.data()),
                           stored.size());
        char buffer[kLineBufferSize];
        long n = read_lesson_line(buffer, sizeof buffer, stream, true);
        stream_close(stream);
        // ASSERT rather than EXPECT stops at the first bad byte and position, instead of reporting
        // up to 21632 cases one by one.
        ASSERT_EQ(std::string(buffer, static_cast<size_t>(n)), line.text) << c << " at " << pos;
      }
    }
  }
}

// The same lines through unpack and pack again, in each set, and each byte on the screen.
TEST(CharsetStoredForm, EveryHighByteGoesThroughUnpackPackAndTheScreenInEachSet) {
  for (int k = 0; k < kCharsetCount; k++) {
    const Charset* set = charset_at(k);
    SCOPED_TRACE(set->name);
    // All lines of a set go into one stored lesson, 128 byte values times the positions, so this
    // also shows that neighbouring lines stay apart when they are read back.
    std::string stored;
    for (int c = 0x80; c <= 0xFF; c++) {
      for (int pos = 0; pos < kMaxLessonLine; pos++) {
        LessonLine line;
        line.text = std::string(static_cast<size_t>(pos), 'a') + static_cast<char>(c);
        // At the last position the newline would not fit, so that line is stored without one and
        // the rebuilt lesson must keep it so.
        if (pos < kMaxLessonLine - 1) line.text += '\n';
        append_stored_line(stored, line, set);
      }
    }
    Conversion source = unpack_lesson(stored, set);
    ASSERT_TRUE(source.ok());
    EXPECT_TRUE(source.diagnostics.empty());
    Conversion again = pack_lesson(source.output, set);
    ASSERT_TRUE(again.ok()) << again.diagnostics[0].message;
    // Comparing inside EXPECT_TRUE keeps a failure from printing both lessons, each of many
    // thousand lines.
    EXPECT_TRUE(again.output == stored);

    ScreenRecord screen;
    screen.charset = set;
    // Three rows: 0x80 to 0xBF fill 64 cells of the first, 0xC0 to 0xFF 64 of the second, and the
    // third stays blank. Neither half reaches the 80th column, so no wrapping comes into the
    // result.
    screen.reset(3);
    std::string expected;
    for (int c = 0x80; c <= 0xFF; c++) {
      // The comma joins both actions under the one condition: the cursor moves to row 1 and the
      // expected text gets its line break together.
      if (c == 0xC0) screen.set_cursor(1, 0), expected += "\n";
      screen.put(c);
      uint32_t ch = charset_char(set, static_cast<uint8_t>(c));
      char form[4];
      // charset_char gives 0 for a byte the set leaves unassigned; the screen shows such a cell as
      // U+FFFD.
      expected.append(form, utf8_encode(ch == 0 ? 0xFFFD : ch, form));
    }
    // One newline ends the second row and the other is the blank third row; to_string leaves out
    // the empty cells after the text.
    EXPECT_EQ(screen.to_string(), expected + "\n\n");
  }
}

TEST(CharsetStoredForm, ACourseNamingNoSetIsStoredAndCheckedAsBefore) {
  // é cannot stand at position 12 of a 7-bit course's line: the same clear refusal.
  std::string source = std::string(12, 'a') + "\\xE9\n";
  Conversion packed = pack_lesson(source);
  ASSERT_EQ(packed.diagnostics.size(), 1u);
  EXPECT_NE(packed.diagnostics[0].message.find("character 0xE9 at position 12 cannot be stored"),
            std::string::npos);
  // With a set the same line packs, and its other characters are scrambled as ever.
  Conversion in_set = pack_lesson(source, set_named("windows-1252"));
  ASSERT_TRUE(in_set.ok());
  // Only the first 12 stored bytes are compared, as the lines differ from position 12 on.
  EXPECT_EQ(in_set.output.substr(0, 12),
            pack_lesson(std::string(12, 'a') + "\n").output.substr(0, 12));
  EXPECT_EQ(in_set.output.substr(12, 2), std::string("\x01\x89", 2));
}

TEST(CharsetSource, ReadsDecomposedLettersAsOneAndRefusesWhatTheSetLacks) {
  struct Case {
    const char* set;
    const char* source;
    const char* error;  // the first diagnostic, or "" when it packs
    const char* text;   // the first line's characters when it packs
  };
  // Columns in the messages count characters from 1: in "en — dash" the dash is the fourth. A base
  // letter and its combining marks are joined before the set is searched, so three code points
  // give the single ΐ, and a leading byte order mark is dropped. A mark that makes no letter of
  // the set is reported at its own place, column 2 for the dot below after "a".
  const Case cases[] = {
      {"windows-1252", "Cafe\xCC\x81 E\xCC\x81t\xC3\xA9\n", "", "Café Été"},
      {"iso-8859-7", "\xCE\xB9\xCC\x88\xCC\x81\n", "", "ΐ"},
      {"windows-1251", "\xEF\xBB\xBF\xD0\x95\xCC\x88\n", "", "Ё"},
      {"iso-8859-2", "ok\nen \xE2\x80\x94 dash\n",
       "2:4: the character \"—\" (U+2014) is not in the course's character set iso-8859-2", ""},
      {"windows-1252", "x \xE9t\xE9\n", "1:3: byte 0xE9 is not UTF-8, which lesson sources are in",
       ""},
      {"windows-1252", "a\xCC\xA3\n",
       "1:2: the character U+0323 is not in the course's character set windows-1252", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const Charset* set = set_named(c.set);
    Conversion packed = pack_lesson(c.source, set);
    if (*c.error == '\0') {
      ASSERT_TRUE(packed.ok());
      std::vector<LessonLine> lines = read_stored_lines(packed.output, set);
      EXPECT_EQ(charset_to_utf8(lines[0].text, set), std::string(c.text) + "\n");
    } else {
      ASSERT_FALSE(packed.ok());
      // Only the first diagnostic is compared, put together as line:column: message.
      const Diagnostic& d = packed.diagnostics[0];
      EXPECT_EQ(std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message,
                c.error);
    }
  }
}

TEST(CharsetLetters, RaisesLowerCaseAndFallsBackToBaseLetters) {
  struct Case {
    const char* set;
    uint32_t lower, upper;  // upper == lower: stays
    char ascii;             // of `lower`
  };
  // A capital need not lie at a fixed distance: ÿ is byte 0xFF in windows-1252 and Ÿ is 0x9F.
  // Letters whose capital is not one character of the set, such as ß and ΐ, stay as they are, and
  // final sigma shares the capital Σ. ascii_form gives '?' where there is no Latin base letter.
  const Case cases[] = {
      {"windows-1252", 0xE9, 0xC9, 'e'},     {"windows-1252", 0xFF, 0x178, 'y'},
      {"windows-1252", 0xDF, 0xDF, 's'},     {"windows-1252", 0xB5, 0xB5, '?'},
      {"windows-1252", 0x2014, 0x2014, '?'}, {"iso-8859-2", 0x142, 0x141, 'l'},
      {"iso-8859-2", 0x17C, 0x17B, 'z'},     {"windows-1251", 0x44F, 0x42F, '?'},
      {"windows-1251", 0x451, 0x401, '?'},   {"iso-8859-7", 0x3AC, 0x386, '?'},
      {"iso-8859-7", 0x3C2, 0x3A3, '?'},     {"iso-8859-7", 0x390, 0x390, '?'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lower);
    const Charset* set = set_named(c.set);
    int lower = charset_byte(set, c.lower), upper = charset_byte(set, c.upper);
    // Guards the cast below: a result under 0x80 would mean the code point is not one of the set's
    // high bytes, and the case would test some other character.
    ASSERT_GE(lower, 0x80);
    EXPECT_EQ(charset_upper(set, static_cast<uint8_t>(lower)), upper);
    EXPECT_EQ(ascii_form(c.lower), c.ascii);
  }
  EXPECT_EQ(charset_upper(nullptr, 0xE9), 0xE9);  // a 7-bit course raises a to z alone
  EXPECT_EQ(charset_upper(set_named("windows-1252"), 'q'), 'Q');
}

TEST(CharsetKeys, AUtf8KeyIsItsByteInTheSetAndIgnoredOutsideIt) {
  struct Case {
    const char* set;  // "" for a course naming none
    const char* bytes;
    std::vector<int> keys;
  };
  // Some literals are split because a hex escape takes in every hex digit after it: "\xA9a" would
  // be read as one escape, not as a byte and the letter a.
  const Case cases[] = {
      {"windows-1252",
       "\xC3\xA9"
       "a\xE2\x82\xAC",
       {0xE9, 'a', 0x80}},
      {"windows-1252", "\xC5\x82x", {'x'}},  // ł is not in the set
      {"iso-8859-2", "\xC5\x82", {0xB3}},
      {"windows-1251", "\xD1\x8F\x1B[A\xD0\xAF", {0xFF, 0xDF}},  // an arrow key between
      {"iso-8859-7", "\xCE\xB1\xC3", {0xE1}},                    // a cut-off character waits
      {"windows-1252",
       "\xC3"
       "a\xA9",
       {'a'}},  // broken off: dropped
      {"", "\xC3\xA9z", {'z'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // A new decoder for each case, since one keeps the bytes of an unfinished character and would
    // carry them into the next case.
    KeyDecoder decoder;
    decoder.set_charset(*c.set == '\0' ? nullptr : set_named(c.set));
    std::vector<int> keys;
    for (const char* p = c.bytes; *p != '\0'; p++) {
      int key = decoder.feed(static_cast<uint8_t>(*p));
      // A negative result means that no key is complete yet. For € the bytes E2 and 82 give none,
      // and AC then yields the key 0x80.
      if (key >= 0) keys.push_back(key);
    }
    EXPECT_EQ(keys, c.keys);
  }
}

// A record made on the terminal must replay as it was played: the terminal's keys and a
// key script take the same bytes for the same character, and neither takes an overlong
// form, a surrogate or a code beyond Unicode for one.
TEST(CharsetKeys, TheTerminalAndAKeyScriptReadUtf8Alike) {
  const Charset* set = set_named("windows-1252");
  const struct {
    const char* bytes;
    uint32_t character;  // 0: no character
  } cases[] = {
      {"\xC3\x81", 0xC1},
      {"\xE2\x82\xAC", 0x20AC},
      {"\xC5\x93", 0x153},
      {"\xE0\x83\x81", 0},      // Á spelled overlong
      {"\xC1\x81", 0},          // A spelled overlong
      {"\xF0\x80\x83\x81", 0},  // Á spelled longer still
      {"\xED\xA0\x80", 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0},  // beyond U+10FFFF
      {"\xC3", 0},              // cut off
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    KeyDecoder terminal;
    terminal.set_charset(set);
    std::vector<int> typed;
    for (const char* p = c.bytes; *p != '\0'; p++) {
      int key = terminal.feed(static_cast<uint8_t>(*p));
      if (key >= 0) typed.push_back(key);
    }
    std::vector<ScriptedKey> scripted;
    Diagnostic fault{};
    ASSERT_TRUE(parse_key_script(c.bytes, scripted, fault));
    uint32_t decoded = 0;
    const size_t n = std::strlen(c.bytes);
    const bool one = utf8_decode(c.bytes, n, decoded) == n;
    if (c.character == 0) {
      EXPECT_TRUE(typed.empty());
      EXPECT_FALSE(one);
      for (const ScriptedKey& k : scripted) EXPECT_EQ(k.code & kUnicodeKey, 0);
    } else {
      EXPECT_EQ(typed, std::vector<int>{charset_byte(set, c.character)});
      EXPECT_TRUE(one);
      EXPECT_EQ(decoded, c.character);
      ASSERT_EQ(scripted.size(), 1u);
      EXPECT_EQ(scripted[0].code, kUnicodeKey | static_cast<int>(c.character));
    }
  }
}

TEST(CharsetFile, NamesASetAndALanguage) {
  struct Case {
    const char* text;
    const char* set;  // "" for none
    const char* language;
    bool ok;
  };
  // Accepted are aliases and any letter case for the set, spaces around a line, CR LF ends,
  // comments, blank lines and a last line without a newline. One bad line refuses the file.
  const Case cases[] = {
      {"charset windows-1252\nlanguage fr\n", "windows-1252", "fr", true},
      {"# a comment\r\n\n  language pt-BR  \r\ncharset CP1251\r\n", "windows-1251", "pt-BR", true},
      {"language de\n", "", "de", true},
      {"charset latin2", "iso-8859-2", "", true},
      {"charset utf-8\n", "", "", false},
      {"language \"><script>\n", "", "", false},
      {"colour blue\n", "", "", false},
      {"charset\n", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Charset* set = nullptr;
    // The array starts with no contents, so the case naming only latin2 also shows that the parser
    // itself stores an empty language when the file gives none.
    char language[kLanguageSize];
    // Null means success; otherwise the result is the text of what is wrong, and the set and
    // language are not looked at.
    const char* wrong = parse_charset_file(c.text, std::strlen(c.text), set, language);
    EXPECT_EQ(wrong == nullptr, c.ok);
    if (!c.ok) continue;
    EXPECT_STREQ(set == nullptr ? "" : set->name, c.set);
    EXPECT_STREQ(language, c.language);
  }
}

TEST(CharsetPlay, MapRaisesTheSetsLettersAndAnswersAreJudgedByByte) {
  const Charset* set = set_named("windows-1252");
  // The first answer must match "GENÈVE" although it is typed in lower case: map raises è, 0xE8,
  // to È, 0xC8. A right answer prints "oui" on row 5 and a wrong one "non" in the same place, so
  // row 5 tells how it was judged.
  std::string source =
      ",smn [1] pm (5,0) non\n"
      ",i \"GENÈVE\" pm (5,0) oui\n"
      ",map ga (2,0) [1]\n"
      ",smn [2] pm (6,0) non\n"
      ",sa \"SÉ\" ga (3,0) [2]\n"
      ",e\n";
  Conversion packed = pack_lesson(source, set);
  ASSERT_TRUE(packed.ok());
  testing::Course course;
  course.raw("first.x", packed.output);
  course.raw("charset.lsn", "charset windows-1252\n");
  // kUnicodeKey marks a key that carries a code point, to be turned into the set's byte when it is
  // read. Had ł counted as a key, it would show on row 2 in front of "genève".
  course.console.add_key(kUnicodeKey | 0x142);  // ł: not in the set, no key
  for (int c : std::vector<int>{'g', 'e', 'n', kUnicodeKey | 0xE8, 'v', 'e', '\r'}) {
    course.console.add_key(c);
  }
  // Letter by letter too: sé is SÉ under map.
  course.console.add_key('s');
  // No Enter follows: the second question is done after its two letters, and the play goes on to
  // the end of the display.
  course.console.add_key(kUnicodeKey | 0xE9);
  course.run();
  // The echo keeps the case the learner typed; only the judging uses the raised letters.
  EXPECT_EQ(course.row(2), "genève");
  EXPECT_EQ(course.row(5), "oui");
  EXPECT_EQ(course.row(3), "sé");
  EXPECT_EQ(course.message(), "\nend of display\n");
}

TEST(CharsetPlay, ANonUtf8ScreenShowsOneAsciiCharacterPerCell) {
  // What the terminal writes under LANG=C is each cell's ascii_form: check it over a line.
  const Charset* set = set_named("windows-1251");
  std::string shown;
  // In windows-1251 these bytes are Живё, a space, "Caf" and й: 0xE9 is a Cyrillic letter here,
  // not é, and so becomes '?' and not 'e'. The ellipsis 0x85 and the unassigned 0x98 give '?' too.
  for (char ch : std::string("\xc6\xe8\xe2\xb8 Caf\xe9 \x85\x98")) {
    uint32_t c = charset_char(set, static_cast<unsigned char>(ch));
    shown += c == 0 ? '?' : ascii_form(c);
  }
  EXPECT_EQ(shown, "???? Caf? ??");
  EXPECT_EQ(cell_utf8(0x98, set), std::string("\xEF\xBF\xBD"));   // unassigned: U+FFFD
  // Without a set the high bit is ignored: 0x85 shows as 0x05 does.
  EXPECT_EQ(cell_utf8(0x85, nullptr), cell_utf8(0x05, nullptr));  // 7-bit: as before
}

}  // namespace

namespace kit_test {
namespace {

// Joins both output streams, so a test need not know which one a message went to, and cuts the
// scratch directory's path out of it so that expected texts are the same on every run. The exit
// status is not passed on.
std::string check_of(const ScratchDir& dir) {
  std::ostringstream out, err;
  kit_check({dir.path()}, out, err);
  return dir.relative(out.str() + err.str());
}

// The steps build on one directory, each adding or replacing a file. The first two compare the
// whole report; the later ones search for one message, since files left from earlier steps may add
// their own.
TEST(CharsetKit, CheckWarnsOfHighBytesOnlyWhereNoSetIsNamed) {
  ScratchDir dir;
  dir.write("config.lsn", config_24_rows());
  dir.write("first.lesson", "& Café in a comment is fine\nCafé\n,e\n");
  // A stored lesson beside the source, so that check finds no source left unpacked.
  dir.write("first.x", pack_lesson(",e\n").output);
  EXPECT_EQ(
      check_of(dir),
      "first.lesson:2:4: warning: the character U+00E9 (UTF-8 C3 A9) shows as \"C)\" in a course "
      "that names no character set; name one with lectern-kit config new --charset NAME "
      "(windows-1252, iso-8859-2, windows-1251 or iso-8859-7)\n"
      "checked 1 lesson: 0 errors, 1 warning\n");
  dir.write("charset.lsn", "charset windows-1252\n");
  EXPECT_EQ(check_of(dir), "checked 1 lesson: 0 errors, 0 warnings\n");
  // é counts as a lower-case letter once the set is known. Under map the typed letters are raised,
  // so an expected answer in lower case could not be matched.
  dir.write("first.lesson", ",sa \"séville\" map ga (2,0)\n,e\n");
  EXPECT_NE(check_of(dir).find("the expected answer \"séville\" holds lower-case letters"),
            std::string::npos);
  dir.write("leçon.lesson", ",e\n");
  EXPECT_NE(check_of(dir).find("le\\xc3\\xa7on.lesson: error: a lesson's name stays ASCII"),
            std::string::npos)
      << check_of(dir);
  dir.write("charset.lsn", "charset ebcdic\n");
  EXPECT_NE(check_of(dir).find("charset.lsn: error: charset.lsn names a character set"),
            std::string::npos);
}

TEST(CharsetKit, ConfigNewWritesCharsetLsnAndShowExplainsIt) {
  ScratchDir dir;
  // The / binds tighter than the +, so the path is put together first and then added to the
  // command line.
  Ran made = run_kit("config new --delay-ms 10 --charset ISO-8859-7 --language el --out " +
                     dir / "config.lsn");
  EXPECT_EQ(made.status, 0) << made.err;
  // charset.lsn is written beside the file named by --out, and the set goes in under its listed
  // name although the option gave it in capitals.
  EXPECT_EQ(dir.read("charset.lsn"), make_charset_file(find_charset("iso-8859-7"), "el"));
  Ran shown = run_kit("config show " + dir / "config.lsn");
  EXPECT_NE(shown.out.find("character set:    iso-8859-7"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("language:         el"), std::string::npos);
  // Named itself, the file is explained as what it is, not read as a config.lsn.
  shown = run_kit("config show " + dir / "charset.lsn");
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(dir.relative(shown.out),
            "charset.lsn\n  character set:    iso-8859-7 (each byte from 0x80 up is one character "
            "of this set; the sources are UTF-8)\n  language:         el\n");
  EXPECT_EQ(shown.err, "");
  Ran bad = run_kit("config new --delay-ms 10 --charset utf-8 --out " + dir / "c2.lsn");
  // Status 2 is the refusal of a bad option value; a lesson that fails to pack gives 1, as the
  // pack test below shows.
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--charset needs windows-1252"), std::string::npos);
}

// A trace shows a typed answer in the set's letters, as the learner saw it typed.
TEST(CharsetKit, TraceShowsTypedAnswersInTheSetsLetters) {
  ScratchDir dir;
  dir.write("config.lsn", config_24_rows());
  dir.write("charset.lsn", "charset windows-1252\n");
  dir.write("first.lesson", ",sa \"THÉ\" ga (2,0)\n,e\n");
  // ASSERT, since the run plays the packed first.x and would have nothing to play without it.
  ASSERT_EQ(run_kit("pack " + dir / "first.lesson").status, 0);
  // The keys file is UTF-8, so É arrives as two bytes that must become one key before the answer
  // can be judged right.
  dir.write("keys", "THÉ");
  Ran ran = run_kit("run " + dir.path() + " --trace --keys " + (dir / "keys"));
  EXPECT_NE(ran.err.find("first.x:1: answer \"THÉ\": right"), std::string::npos) << ran.err;
}

TEST(CharsetKit, PackAndUnpackCommandsTakeTheSetBesideTheFile) {
  ScratchDir dir;
  dir.write("charset.lsn", "charset windows-1251\nlanguage ru\n");
  dir.write("first.lesson", "Привет, мир\n,e\n");
  // The dash is in windows-1251 and passes; only the Arabic digit is refused. Column 10 counts
  // characters: six letters, a space, the dash, a space, then the digit.
  dir.write("bad.lesson", "ok\nПривет — ٣\n");
  Ran packed = run_kit("pack " + dir / "first.lesson" + " " + dir / "bad.lesson");
  // One bad lesson makes the whole command fail, yet the good one named with it is still written:
  // first.x is unpacked from that same run below.
  EXPECT_EQ(packed.status, 1);
  EXPECT_EQ(dir.relative(packed.err),
            "bad.lesson:2:10: error: the character \"٣\" (U+0663) is not in the course's "
            "character set windows-1251\n");
  Ran unpacked = run_kit("unpack --stdout " + dir / "first.x");
  EXPECT_EQ(unpacked.out, "Привет, мир\n,e\n");
}

}  // namespace
}  // namespace kit_test
}  // namespace lectern
