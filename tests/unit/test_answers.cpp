// test_answers.cpp: answer entry with echo and rubout, branch judging with "ga" and "gs",
// letter-by-letter checking, the wrong-answer message, timeouts and switches mid-answer.
#include <gtest/gtest.h>

#include <string>

#include "course_fixture.h"

namespace lectern::testing {
namespace {

// One delay unit with the fixture's calibration word of 250: 1001 passes.
constexpr int64_t kUnit = 1001 * kMicrosPerPass;
// The virtual time at which a timeout set with ",ton [1]" ends the wait for keys: 45 units, so 45
// * 1001 = 45045 passes. A wrong-answer message would add at least one more unit, so an exact
// match with this value also shows that none ran.
constexpr int64_t kPeriod = 45 * kUnit;

// A std::string, so that literals on both sides can be joined to it with +. Keeping it apart from
// the next key matters too: written as one literal, "\x7fc" would take the c as a further hex
// digit.
const std::string kRub = "\x7f";

// Where the cursor stood when a matching entry ran "ca".
void answered_at(const Course& c, int row, int col) {
  // Rows and columns count from 0, as in the lessons' own "(row,column)" positions.
  EXPECT_EQ(c.ps->answer_row, row);
  // The column is one past the last cell the answer took on the screen, not the count of its
  // characters: "ac" typed at (2,0) gives 2, but with a rubout in backslash mode the same answer
  // reads "ab\bc" and gives 5.
  EXPECT_EQ(c.ps->answer_col, col);
}

// The stored answer and its echo can differ in length, and these cases pin both. In the third one
// the answer "ac" takes five columns as "ab\bc"; blanking only its two stored characters would
// leave "zz\bc" after the second attempt instead of "zz".
TEST(LineEntry, EchoAndRubout) {
  // Expected rows are written without trailing blanks. The rubbed-out control character shows
  // this: one cell stepped over, a backslash and a blank take three columns, so the cursor is at 3
  // while the row reads " \". The literal after \x01 is split because "\x01b" would be the single
  // character 0x1b.
  const Scenario cases[] = {
      {.name = "backspace mode erases the character",
       .lesson = ",i \"ac\" ca\n,ga (2,0)\n,e\n",
       .keys = "ab" + kRub + "c\r",
       .rows = {{2, "ac"}},
       .check = [](const Course& c) { answered_at(c, 2, 2); }},
      {.name = "backslash mode shows a backslash and the erased character",
       .lesson = ",bsl\n,i \"ac\" ca\n,ga (2,0)\n,e\n",
       .keys = "ab" + kRub + "c\r",
       .rows = {{2, "ab\\bc"}},
       .check = [](const Course& c) { answered_at(c, 2, 5); }},
      {.name = "a wrong answer in backslash mode is blanked over all its columns",
       .lesson = ",bsl\n,i \"zz\" ca\n,ga (2,0)\n,e\n",
       .keys = "ab" + kRub + "c\rzz\r",
       .rows = {{2, "zz"}},
       .check = [](const Course& c) { answered_at(c, 2, 2); }},
      {.name = "a wrong answer is blanked and asked again at the same place",
       .lesson = ",i \"x\" ca\n,ga (2,3)\n,e\n",
       .keys = "abc\rx\r",
       .rows = {{2, "   x"}},
       .check = [](const Course& c) { answered_at(c, 2, 4); }},
      {.name = "a rubout as the first key does nothing; 8 and 127 both rub out",
       .lesson = ",i \"ab\" ca\n,ga (2,0)\n,e\n",
       .keys = kRub + "\bax\b" + "b\r",
       .rows = {{2, "ab"}},
       .check = [](const Course& c) { answered_at(c, 2, 2); }},
      {.name = "rubbing out a control character in backslash mode shows a blank",
       .lesson = ",bsl\n,i \"\" ca\n,ga (2,0)\n,e\n",
       .keys = "\x01" + kRub + "\r",
       .rows = {{2, " \\"}},
       .check = [](const Course& c) { answered_at(c, 2, 3); }},
      {.name = "a control key steps over a cell and is part of the answer",
       .lesson = ",i \"a^Ab\" ca\n,ga (2,0)\n,e\n",
       .keys = "a\x01"
               "b\r",
       .rows = {{2, "a b"}},
       .check = [](const Course& c) { answered_at(c, 2, 3); }},
      {.name = "Enter alone is the empty answer",
       .lesson = ",i \"x\" pm (5,0) x\n,i \"\" pm (5,0) empty\n,ga (2,0)\n,e\n",
       .keys = "\r",
       .rows = {{5, "empty"}}},
      {.name = "a carriage return and a line feed both end the answer",
       .lesson = ",i \"a\" pm (5,0) A\n,ga (2,0)\n,i \"b\" pm (6,0) B\n,ga (3,0)\n,e\n",
       .keys = "a\nb\r",
       .rows = {{5, "A"}, {6, "B"}}},
  };
  for (const Scenario& s : cases) run_scenario(s);
}

// Where the player's record and the console's own cursor stand at the end.
void cursor_at(const Course& c, int row, int col, int screen_row, int screen_col) {
  // The player's record can run on past the last column without wrapping. After "x^Ay" from (2,78)
  // it holds row 2, column 78 + 3 = 81.
  EXPECT_EQ(c.ps->cursor_row, row);
  EXPECT_EQ(c.ps->cursor_col, col);
  // The console's cursor does wrap: for that same answer it stands at row 3, column 81 - 80 = 1.
  // Checking both catches a case where the record and the screen no longer mean the same cell.
  EXPECT_EQ(c.console.screen().row, screen_row);
  EXPECT_EQ(c.console.screen().col, screen_col);
}

// Blanking and rubbing out have to work across the row boundary. A mistake there would leave
// letters on the second row or move the cursor back on the wrong one.
TEST(LineEntry, AnswersThatRunPastTheLastColumnGoOnOnTheNextRow) {
  // 27 answers "ab" and their commas fill a row and one column of the next: the next
  // attempt starts at column 81, on the next row's column 1. A wrong answer there is
  // blanked and asked again at that place.
  std::string row_of_answers;
  for (int i = 0; i < 27; i++) row_of_answers += "ab\r";
  // The entry for "ab" has no commands, so a match only lets the sequence go on and a comma
  // follows. "end" stops it, so no comma comes after the final b.
  const std::string sequence = ",i \"ab\"\n,i \"b\" end\n";
  std::string full_row;
  // 26 answers with their commas take 78 columns and the 27th "ab" fills the last two. Its comma
  // is therefore the first character of the next row, which is why the expected second row begins
  // with one.
  for (int i = 0; i < 26; i++) full_row += "ab,";
  full_row += "ab";
  // On the last row that comma scrolls the screen, so the full row is expected at 23 and the retry
  // at 24. In the letter-by-letter case 10 blanks and 70 letters fill row 2, so the wrong X stands
  // at (3,2) and its rubout stays on row 3. In the last case the wrong "x^Ayq" covers two cells on
  // each row, and all four must be blanked before the second attempt.
  const Scenario cases[] = {
      {.name = "a sequence that wraps on a middle row",
       .lesson = sequence + ",gs (2,0)\n,e\n",
       .keys = row_of_answers + "zz\rb\r",
       .rows = {{2, full_row}, {3, ",b"}},
       .check = [](const Course& c) { cursor_at(c, 3, 2, 3, 2); }},
      {.name = "a sequence that wraps on the last row scrolls, and is taken up there",
       .lesson = sequence + ",gs (24,0)\n,e\n",
       .keys = row_of_answers + "zz\rb\r",
       .rows = {{23, full_row}, {24, ",b"}},
       .check = [](const Course& c) { cursor_at(c, 24, 2, 24, 2); }},
      {.name = "a wrong letter after a wrap is rubbed out on the next row",
       .lesson = ",sa \"" + std::string(70, 'a') + "bcdef\"\n,ga (2,10)\n,e\n",
       .keys = std::string(70, 'a') + "bcX\x7f" + "def",
       .rows = {{2, std::string(10, ' ') + std::string(70, 'a')}, {3, "bcdef"}},
       .check = [](const Course& c) { cursor_at(c, 3, 5, 3, 5); }},
      {.name = "a control key at column 79 steps to the next row, and is blanked there",
       .lesson = ",i \"x^Ay\" ca\n,ga (2,78)\n,e\n",
       .keys = "x\x01yq\rx\x01y\r",
       .rows = {{2, std::string(78, ' ') + "x"}, {3, "y"}},
       .check = [](const Course& c) { cursor_at(c, 2, 81, 3, 1); }},
  };
  for (const Scenario& s : cases) run_scenario(s);
}

// Of 85 keys the first 79 are kept and 6 are dropped. In the second case one rubout then removes
// the 79th character, and b takes its place; if the dropped keys were counted, the rubout would
// remove one of those and the answer would not match. In the first case "ca" stands on the asking
// line after "ga", so it records the cursor once the question is over.
TEST(LineEntry, HoldsAt79Characters) {
  // The answer strings lack their closing quote: they run to the line feed and, as the
  // entry has no commands, a match only ends the question.
  const Scenario cases[] = {
      {.name = "further keys are neither shown nor stored",
       .lesson = ",i \"" + std::string(79, 'a') + "\n,ga (2,0) ca\nDone\n,e\n",
       .keys = std::string(85, 'a') + "\r",
       .rows = {{0, "Done"}, {2, std::string(79, 'a')}, {3, ""}},
       .check = [](const Course& c) { answered_at(c, 2, 79); }},
      {.name = "a rubout still works",
       .lesson = ",i \"" + std::string(78, 'a') + "b\n,ga (2,0)\nDone\n,e\n",
       .keys = std::string(85, 'a') + kRub + "b\r",
       .rows = {{0, "Done"}, {2, std::string(78, 'a') + "b"}}},
  };
  for (const Scenario& s : cases) run_scenario(s);
}

// Entries are tried in the order they were stored, and each is parsed only when an answer gets
// that far. The same faulty entry ",i x" is thus harmless to the answer "a", which matches before
// it, and fatal to "b".
TEST(BranchJudging, MatchesAndRuns) {
  // In the nested case slot 3 holds a branch entry as text: "ex [3]" stores it while the outer
  // match is running, and the inner "ga" then asks at row 4. The final count of 0 shows that
  // neither question leaves entries behind. In the last case the position saved by "p" is used up
  // by the question, so its flag must be 0 again.
  const Scenario cases[] = {
      {.name = "under ga only the first of two equal entries runs",
       .lesson = ",i \"x\" pm (5,0) one\n,i \"x\" pm (6,0) two\n,ga (2,0)\n,e\n",
       .keys = "x\r",
       .rows = {{5, "one"}, {6, ""}}},
      {.name = "case counts without map",
       .lesson = ",i \"YES\" pm (5,0) upper\n,i \"yes\" pm (5,0) lower\n,ga (2,0)\n,e\n",
       .keys = "yes\r",
       .rows = {{5, "lower"}}},
      {.name = "no blank after the closing quote loses a character of the command",
       .lesson = ",i \"x\"pm (5,0) A\n,ga (2,0)\n",
       .keys = "x\r",
       .message = "\ninvalid command: m\n"},
      {.name = "an entry is read only when an answer reaches it",
       .lesson = ",i \"a\" pm (5,0) A\n,i x\n,ga (2,0)\n,e\n",
       .keys = "a\r",
       .rows = {{5, "A"}}},
      {.name = "a faulty entry is reported when an answer reaches it",
       .lesson = ",i \"a\" pm (5,0) A\n,i x\n,ga (2,0)\n,e\n",
       .keys = "b\r",
       .message = "\nno answer string\n"},
      {.name = "a question asked from a matching entry has its own answer",
       .lesson = ",smn [3] i \"y\" pm (6,0) inner\n,i \"x\" ex [3] ga (4,0)\n,ga (2,0)\n"
                 "Done\n,e\n",
       .keys = "x\ry\r",
       .rows = {{0, "Done"}, {2, "x"}, {4, "y"}, {6, "inner"}},
       .check = [](const Course& c) { EXPECT_EQ(c.ps->branch_count, 0); }},
      {.name = "ga without a position answers where the cursor stands",
       .lesson = ",pm (4,2)\n,i \"a\" ca\n,ga\n,e\n",
       .keys = "a\r",
       .rows = {{4, "  a"}},
       .check = [](const Course& c) { answered_at(c, 4, 3); }},
      {.name = "ga at the saved answer position",
       .lesson = ",p (6,1)\n,i \"a\" ca\n,ga\n,e\n",
       .keys = "a\r",
       .rows = {{6, " a"}},
       .check = [](const Course& c) { EXPECT_EQ(c.ps->answer_pos_set, 0); }},
  };
  for (const Scenario& s : cases) run_scenario(s);
}

// The entry for "yes" comes first on purpose: if the entries' strings were upper-cased as well, it
// would match and "lower" would appear.
TEST(BranchJudging, MapUpperCasesTheTypedAnswerOnly) {
  for (const char* typed : {"yes", "Yes", "YES"}) {
    // Row 2 expects the keys exactly as typed, since only the copy that is judged is upper-cased,
    // not the echo.
    run_scenario({.name = typed,
                  .lesson = ",map\n,i \"yes\" pm (5,0) lower\n,i \"YES\" pm (5,0) upper\n"
                            ",ga (2,0)\n,e\n",
                  .keys = std::string(typed) + "\r",
                  .rows = {{2, typed}, {5, "upper"}}});
  }
}

// Here a single key is the whole answer, so no Enter follows and the editing keys lose their
// meaning: backspace is matched by ^H and rubout by ^@.
TEST(BranchJudging, SingleKeyMode) {
  // The carriage return is judged as ^J, so the ^M entry does not run although it is stored first.
  // The key 0 needs the counted string constructor, because a plain literal would end at the NUL
  // and give no key at all.
  const Scenario cases[] = {
      {.name = "a key is shown only when it matches",
       .lesson = ",sc\n,smn [1] pm (20,0) no\n,i \"y\" pm (5,0) Y\n,ga (2,0) [1]\n,e\n",
       .keys = "qy",
       .rows = {{2, "y"}, {5, "Y"}, {20, ""}},
       .check =
           [](const Course& c) {
             EXPECT_EQ(c.console.now(), kUnit);  // the message was blanked after one delay
             // The mode lasts for one question only, which is why the rubout case gives ",sc"
             // again before its second "ga".
             EXPECT_EQ(c.ps->single_key_mode, 0);
           }},
      {.name = "Enter matches ^J; no answer string matches a carriage return",
       .lesson = ",sc\n,i \"^M\" pm (5,0) cr\n,i \"^J\" pm (5,0) enter\n,ga (2,0)\n,e\n",
       .keys = "\r",
       .rows = {{5, "enter"}}},
      {.name = "rubout keys are answers",
       .lesson = ",sc\n,i \"^H\" pm (5,0) bs\n,ga (2,0)\n,sc\n,i \"^@\" pm (6,0) del\n"
                 ",ga (3,0)\n,e\n",
       .keys = "\b" + kRub,
       .rows = {{5, "bs"}, {6, "del"}}},
      {.name = "the key 0 is the empty answer",
       .lesson = ",sc\n,i \"\" pm (5,0) zero\n,ga (2,0)\n,e\n",
       .keys = std::string(1, '\0'),
       .rows = {{5, "zero"}}},
  };
  for (const Scenario& s : cases) run_scenario(s);
}

// Virtual time is the measure of how often the message ran: keys cost nothing here, and each wrong
// answer adds its delay.
TEST(WrongAnswerMessage, IsShownForOneDelayThenBlanked) {
  // "Wrong^G" and its line feed are 5 + 2 + 1 = 8 stored characters, though only five are visible,
  // so eight of the ten letters on row 20 are blanked and "ij" stays. In the second case the delay
  // is 2 + 1 = 3 units, and two wrong answers make 6.
  const Scenario cases[] = {
      {.name = "its text is blanked over its stored length, escapes and line feed included",
       .lesson = ",pm (20,0) abcdefghij\n,smn [1] pm (20,0) Wrong^G\n,i \"x\" ca\n"
                 ",ga (2,0) [1]\n,e\n",
       .keys = "q\rx\r",
       .rows = {{2, "x"}, {20, "        ij"}},
       .check =
           [](const Course& c) {
             EXPECT_EQ(c.console.now(), kUnit);
             // The bell sounds when the message is shown and must not sound again when it is
             // blanked.
             EXPECT_EQ(c.console.screen().bells, 1);
           }},
      {.name = "the delay is delay_count + 1 units, once per wrong answer",
       .lesson = ",sd [2]\n,smn [4] pm (20,0) no\n,i \"x\"\n,ga (2,0) [4]\n,e\n",
       .keys = "a\rb\rx\r",
       .rows = {{2, "x"}, {20, ""}},
       .check = [](const Course& c) { EXPECT_EQ(c.console.now(), 2 * 3 * kUnit); }},
      {.name = "a message slot never set: the answer is simply blanked",
       .lesson = ",i \"x\" ca\n,ga (2,0)\n,e\n",
       .keys = "abcdef\rx\r",
       .rows = {{2, "x"}},
       .check = [](const Course& c) { EXPECT_EQ(c.console.now(), 0); }},
      {.name = "a message that switches lessons leaves the wrong answer on the screen",
       .lesson = ",smn [1] g two\n,i \"x\" ca\n,ga (2,0) [1]\nnot shown\n",
       .keys = "abc\r",
       .rows = {{0, "Two"}, {2, "abc"}},
       .check = [](const Course& c) { EXPECT_EQ(c.ps->lesson_switched, 1); },
       .lessons = {{"two", "Two\n,e\n"}}},
  };
  for (const Scenario& s : cases) run_scenario(s);
}

// The switch does not cut its own entry short, so "still" appears, but neither the next equal
// entry nor the rest of the lesson runs.
TEST(BranchJudging, ASwitchFromAnEntryEndsTheQuestionAfterItsCommands) {
  // Under "ga" the second entry would be passed over anyway; under "gs", where equal entries all
  // run, only the switch keeps it from running.
  for (const char* ask : {",ga (2,0)\n", ",gs (2,0)\n"}) {
    run_scenario(
        {.name = ask,
         .lesson = std::string(",i \"x\" g two pm (5,0) still\n,i \"x\" pm (6,0) second\n") + ask +
                   "not shown\n",
         .keys = "x\r",
         .rows = {{0, "Two"}, {5, "still"}, {6, ""}},
         .lessons = {{"two", "Two\n,e\n"}}});
  }
}

TEST(BranchJudging, AnEntryWhoseStringIsNotClosedRunsNothing) {
  // The answer string ends at the line feed in the middle of the stored line.
  Course c;
  // The branch and its command must be one stored line with a line feed inside it, so that the
  // entry really holds a command behind the unclosed string.
  c.raw("first.x", stored_line(",i \"x\n pm (5,0) ran\n") + scramble(",ga (2,0)\nDone\n,e\n"));
  c.keys("x\r").run();
  // The answer still counts as a match. Were it judged wrong, the question would be asked again
  // and the play would stop for want of keys instead of reaching ",e".
  EXPECT_EQ(c.message(), "\nend of display\n");
  EXPECT_EQ(c.row(5), "");
  EXPECT_EQ(c.row(0), "Done");
}

// A matching entry's "seq" puts a command aside, and each "ret" later takes the oldest one. The
// question ends when the number put aside reaches the mark set by "sn", or when an entry runs
// "end".
TEST(Sequences, GsTakesARowOfAnswers) {
  // The entries' messages go where the cursor stands, so their order shows.
  const std::string abc = ",i \"a\" seq pm A\n,i \"b\" seq pm B\n,i \"c\" seq pm C\n";
  // In the first case "c" and "a" store two commands, which meets the mark of 2; "pm (9,0)" then
  // places the cursor, so C lands on row 9 and A on row 10. With one command stored beforehand, a
  // single answer is enough. An entry added by a matching entry is reached in the same pass, so
  // "second" appears without another key.
  const Scenario cases[] = {
      {.name = "answers until the mark, each followed by a comma; ret runs them in order",
       .lesson = ",sn [2]\n" + abc + ",gs (2,0)\n,pm (9,0)\n,ret ret\n,e\n",
       .keys = "c\ra\r",
       .rows = {{2, "c,a"}, {9, "C"}, {10, "A"}},
       .check =
           [](const Course& c) {
             // Both stored commands have been taken by "ret", so nothing is left over for a later
             // sequence.
             EXPECT_EQ(c.ps->sequence_count, 0);
             EXPECT_EQ(c.ps->in_sequence, 0);
           }},
      {.name = "entries stored before count toward the mark",
       .lesson = ",seq pm old\n,sn [2]\n" + abc + ",gs (2,0)\n,pm (9,0)\n,ret ret\n,e\n",
       .keys = "c\r",
       .rows = {{2, "c"}, {9, "old"}, {10, "C"}}},
      {.name = "equal entries all run while the sequence goes on",
       .lesson = ",i \"x\" seq pm (5,0) one\n,i \"x\" seq pm (6,0) two\n,i \"done\" end\n"
                 ",gs (2,0)\n,ret ret\n,e\n",
       .keys = "x\rdone\r",
       .rows = {{2, "x,done"}, {5, "one"}, {6, "two"}}},
      {.name = "a wrong answer after a comma is blanked and asked again there",
       .lesson = ",i \"a\" seq pm (5,0) A\n,i \"b\" end\n,gs (2,0)\n,ret\n,e\n",
       .keys = "a\rqq\rb\r",
       .rows = {{2, "a,b"}, {5, "A"}}},
      {.name = "without a position the answer goes below the last text line",
       .lesson = "Q\n,i \"a\" end\n,gs\n,e\n",
       .keys = "a\r",
       .rows = {{0, "Q"}, {1, "a"}}},
      {.name = "or at the saved answer position",
       .lesson = "Q\n,p (7,3)\n,i \"a\" end\n,gs\n,e\n",
       .keys = "a\r",
       .rows = {{1, ""}, {7, "   a"}}},
      {.name = "an entry stored by a matching entry is judged with the same answer",
       .lesson = ",i \"a\" i \"a\" pm (5,0) second\n,i \"z\" end\n,gs (2,0)\n,e\n",
       .keys = "a\rz\r",
       .rows = {{2, "a"}, {5, "second"}, {6, ",z"}},  // the comma goes where "pm" left the cursor
       .check = [](const Course& c) { EXPECT_EQ(c.ps->branch_count, 0); }},
      {.name = "ga takes a single answer even with sequence entries",
       .lesson = ",sn [2]\n" + abc + ",ga (2,0)\n,e\n",
       .keys = "a\r",
       .rows = {{2, "a"}},
       .check = [](const Course& c) { EXPECT_EQ(c.ps->sequence_count, 1); }},
  };
  for (const Scenario& s : cases) run_scenario(s);
}

// Each key is judged as it arrives, and the question ends by itself once the expected text is
// complete. A wrong letter is stored and has to be rubbed out before the answer can be completed.
TEST(LetterByLetter, ChecksEachKeyAgainstTheExpectedAnswer) {
  // With ",map" the keys "paris" are judged as "PARIS" while the echo stays in lower case. Slot 1
  // makes each wrong key cost one delay unit, so the clock counts them.
  const std::string paris = ",map\n,smn [1] pm (20,0) no\n,sa \"PARIS\"\n,ga (2,0) [1]\nDone\n,e\n";
  // In the full-length case x fills the second place of "AB" and the two q's are dropped, yet all
  // three are judged wrong, giving 3 units. One rubout is then enough, because only x was stored.
  // With ",map" the key a becomes A and cannot match the expected "ab", so the keys run out.
  const Scenario cases[] = {
      {.name = "a wrong letter stays until rubbed out; the entry ends without Enter",
       .lesson = paris,
       .keys = "pax" + kRub + "ris",
       .rows = {{0, "Done"}, {2, "paris"}, {20, ""}},
       .check = [](const Course& c) { EXPECT_EQ(c.console.now(), kUnit); }},
      {.name = "each further letter runs the message again",
       .lesson = paris,
       .keys = "paxy" + kRub + kRub + "ris",
       .rows = {{0, "Done"}, {2, "paris"}},
       .check = [](const Course& c) { EXPECT_EQ(c.console.now(), 2 * kUnit); }},
      {.name = "at full length further keys are dropped and still judged",
       .lesson = ",smn [1] pm (20,0) no\n,sa \"AB\"\n,ga (2,0) [1]\nDone\n,e\n",
       .keys = "Axqq" + kRub + "B",
       .rows = {{0, "Done"}, {2, "AB"}},
       .check = [](const Course& c) { EXPECT_EQ(c.console.now(), 3 * kUnit); }},
      {.name = "Enter is stored like a letter and steps over a cell",
       .lesson = ",sa \"a^Jb\"\n,ga (2,0)\nDone\n,e\n",
       .keys = "a\rb",
       .rows = {{0, "Done"}, {2, "a b"}}},
      {.name = "Enter is wrong where the answer has no line feed",
       .lesson = ",smn [1] pm (20,0) no\n,sa \"ab\"\n,ga (2,0) [1]\nDone\n,e\n",
       .keys = "a\r" + kRub + "b",
       .rows = {{0, "Done"}, {2, "ab"}},
       .check = [](const Course& c) { EXPECT_EQ(c.console.now(), kUnit); }},
      {.name = "the expected answer is not upper-cased",
       .lesson = ",map\n,sa \"ab\"\n,ga (2,0)\n,e\n",
       .keys = "ab",
       .message = "\nkeys ran out\n"},
      {.name = "no branches and no expected answer: no key is read",
       .lesson = ",ga\nDone\n,e\n",
       .keys = "zz",
       .rows = {{0, "Done"}},
       .check = [](const Course& c) { EXPECT_EQ(c.console.keys_left(), 2u); }},
      {.name = "a message that switches lessons ends the question at once",
       .lesson = ",smn [1] g two\n,sa \"ab\"\n,ga (2,0) [1]\nnot shown\n",
       .keys = "ax",
       .rows = {{0, "Two"}, {2, "ax"}},
       .lessons = {{"two", "Two\n,e\n"}}},
  };
  for (const Scenario& s : cases) run_scenario(s);
}

// A timeout gives up the question without judging it: the half-typed answer stays on the screen,
// and the lesson named by "ton" follows once the asking line is finished.
TEST(Timeouts, MidAnswerLeaveTheKeysAndRunNoMessage) {
  // Slot 1 is set only to show that it stays unused: had it run, the clock would read more than
  // one period.
  const std::string late = ",ton [1] late\n,smn [1] pm (20,0) no\n";
  const Scenario cases[] = {
      {.name = "line entry",
       .lesson = late + ",i \"abc\" pm (5,0) yes\n,ga (2,0) [1]\nnot shown\n",
       .keys = "ab",
       .rows = {{0, "Late"}, {2, "ab"}, {5, ""}, {20, ""}},
       .check =
           [](const Course& c) {
             EXPECT_EQ(c.console.now(), kPeriod);
             // The unanswered question's entries are dropped too; otherwise the next lesson's
             // first question would still offer them.
             EXPECT_EQ(c.ps->branch_count, 0);
           }},
      {.name = "single-key mode",
       .lesson = late + ",sc\n,i \"y\" pm (5,0) yes\n,ga (2,0) [1]\nnot shown\n",
       .rows = {{0, "Late"}, {2, ""}, {5, ""}}},
      {.name = "letter by letter",
       .lesson = late + ",sa \"abc\"\n,ga (2,0) [1]\nnot shown\n",
       .keys = "ab",
       .rows = {{0, "Late"}, {2, "ab"}},
       .check = [](const Course& c) { EXPECT_STREQ(c.ps->expected_answer, ""); }},
      {.name = "the rest of the asking line still runs",
       .lesson = late + ",sa \"abc\"\n,ga (2,0) [1] pm (9,0) rest\nnot shown\n",
       .rows = {{0, "Late"}, {9, "rest"}}},
  };
  // Taken by copy, since the table is const and each case is given the lesson that the timeout
  // switches to.
  for (Scenario s : cases) {
    s.lessons = {{"late", "Late\n,e\n"}};
    run_scenario(s);
  }
}

}  // namespace
}  // namespace lectern::testing
