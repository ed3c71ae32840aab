// test_kit_verify.cpp: lectern-kit verify passes a play record whose keys reach what it
// claims on the course, and names each way one can fail: a changed outcome, another
// version of the course, a damaged file; it points out records of the same keys.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "kit/course/course.h"
#include "kit/course/course_block.h"
#include "kit/play/headless_play.h"
#include "play_records.h"
#include "record/play_record.h"
#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

const std::string kDemo = std::string(LECTERN_BINARY_DIR) + "/courses/demo";

// The record of a play of the demo with the key script `keys` (a file of courses/tests),
// as the page or record --record writes it.
// A `script` of its own (not a file) is played as far as it goes, as the page's "Save my
// unfinished record" keeps a play left with Ctrl-C.
std::string demo_record(const std::string& keys, const std::string& name,
                        const std::string& own_script = "") {
  std::string script = own_script, error;
  if (own_script.empty()) {
    EXPECT_TRUE(
        read_whole_file(std::string(LECTERN_SOURCE_DIR) + "/courses/tests/" + keys, script, error));
  }
  return headless_record(kDemo, script, name, !own_script.empty());
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(KitVerify, NamesWhatIsWrongWithEachRecord) {
  ScratchDir dir;
  const std::string good = demo_record("tour.keys", "Ada");
  const struct {
    const char* file;
    std::string text;
    const char* said;  // on standard output for a pass, else on standard error
  } cases[] = {
      {"good", good, "good: Ada: reaches its outcome: completed, score 60 (6 of 10), "},
      {"nameless", demo_record("tour.keys", ""), "nameless: reaches its outcome: completed"},
      {"status", replaced(good, "status 0", "status 1"),
       "status: error: changed outcome: it claims status 1, score 60 (6 of 10); its keys reach "
       "status 0, score 60 (6 of 10)\n"},
      {"score", replaced(good, "score 6 10", "score 10 10"),
       "score: error: changed outcome: it claims status 0, score 100 (10 of 10); its keys reach "
       "status 0, score 60 (6 of 10)\n"},
      {"message", replaced(good, "message \\nend of display\\n", "message \\ninterrupted\\n"),
       "message: error: changed outcome: it claims status 0, score 60 (6 of 10), message "
       "\\ninterrupted\\n; its keys reach status 0, score 60 (6 of 10), message "
       "\\nend of display\\n\n"},
      {"half", good.substr(0, good.size() / 2), "half: error: damaged: cut short\n"},
      {"tail", good.substr(0, good.size() - 1), "tail: error: damaged: cut short\n"},
      {"edited", replaced(good, "tokyo", "toky"),
       "edited: error: damaged: its keys are not the length it gives\n"},
      {"keys", replaced(good, "keys ", "keyz "), "keys: error: damaged: no keys\n"},
      {"script", "y{wait 1}\\n", "script: error: damaged: not a play record\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    dir.write(c.file, c.text);
    Ran ran = run_kit("verify '" + (dir / c.file) + "' --course '" + kDemo + "'");
    const bool pass = std::string(c.said).find(": reaches its outcome") != std::string::npos;
    EXPECT_EQ(ran.status, pass ? 0 : 1) << ran.all();
    EXPECT_EQ(dir.relative(pass ? ran.out : ran.err).substr(0, std::string(c.said).size()), c.said)
        << ran.all();
  }
}

TEST(KitVerify, RefusesARecordOfAnotherVersionOfTheCourse) {
  ScratchDir dir;
  dir.write("record", demo_record("lyon.keys", "Ada"));
  ASSERT_EQ(run_command("cp -r '" + kDemo + "' '" + (dir / "changed") + "' && echo x >> '" +
                        (dir / "changed/remedy.x") + "'")
                .status,
            0);
  Ran ran = run_kit("verify '" + (dir / "record") + "' --course '" + (dir / "changed") + "'");
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.err.find("record: error: a record of another version of the course (course "),
            std::string::npos)
      << ran.all();
}

// The page plays the stored lessons, so verify replays them: a source edited beside them
// and not packed changes neither the fingerprint nor the verdict.
TEST(KitVerify, ReplaysTheStoredLessonsNotTheSourcesBesideThem) {
  ScratchDir dir;
  dir.write("record", demo_record("tour.keys", "Ada"));
  ASSERT_EQ(run_command("cp -r '" + kDemo + "' '" + (dir / "c") + "'").status, 0);
  dir.write("c/first.lesson", ",e\n");
  Ran ran = run_kit("verify '" + (dir / "record") + "' --course '" + (dir / "c") + "'");
  EXPECT_EQ(ran.status, 0) << ran.all();
  EXPECT_NE(ran.out.find(": Ada: reaches its outcome: completed"), std::string::npos) << ran.all();
}

// Every demo key script's record passes with the demo's numbers by its marks (the title
// page's question not scored, its N a way out, Lyon and Kyoto wrong); in a batch, records
// of the same keys are pointed out, and a last line sums the batch up.
TEST(KitVerify, BatchAndSummary) {
  ScratchDir dir;
  const struct {
    const char* keys;
    const char* said;  // after "NAME: Lovelace, Ada: reaches its outcome: "
  } cases[] = {
      {"tour", "completed, score 60 (6 of 10), passed"},
      {"tour-timeout", "completed, score 71 (5 of 7), passed"},
      {"lyon", "completed, score 91 (10 of 11), passed"},
      {"edo", "completed, score 100 (7 of 7), passed"},
      {"leave", "ended by a way out, not completed, not passed"},
  };
  std::string files;
  for (const auto& c : cases) {
    dir.write(c.keys, demo_record(std::string(c.keys) + ".keys", "Lovelace, Ada"));
    files += " '" + (dir / c.keys) + "'";
  }
  dir.write("copy", demo_record("edo.keys", "Someone else"));
  dir.write("bad", "lectern play record 2\n");
  Ran ran = run_kit("verify" + files + " '" + (dir / "copy") + "' '" + (dir / "bad") +
                    "' --mastery 60 --course '" + kDemo + "'");
  EXPECT_EQ(ran.status, 1) << ran.all();
  const std::string out = dir.relative(ran.out);
  for (const auto& c : cases) {
    EXPECT_NE(
        out.find(std::string(c.keys) + ": Lovelace, Ada: reaches its outcome: " + c.said + ", "),
        std::string::npos)
        << c.keys << "\n"
        << out;
  }
  EXPECT_NE(out.find("\n6 verified, 1 failed, 5 passed at 60%, 1 pair with the same keys\n"),
            std::string::npos)
      << out;
  EXPECT_NE(dir.relative(ran.err).find("edo: note: the same keys as copy\n"), std::string::npos)
      << ran.all();
}

// A play left with Ctrl-C, saved as an unfinished record, verifies, left at its lesson,
// with no score; one that claims more keys' worth of play than it holds does not.
TEST(KitVerify, AnUnfinishedRecordVerifiesLeftAtItsLesson) {
  ScratchDir dir;
  dir.write("left", demo_record("", "Ada", "y{wait 5}paris\\ntok"));
  Ran ran = run_kit("verify '" + (dir / "left") + "' --course '" + kDemo + "'");
  EXPECT_EQ(ran.status, 0) << ran.all();
  EXPECT_NE(ran.out.find("left: Ada: reaches its outcome: unfinished, left at lesson capitals, "),
            std::string::npos)
      << ran.all();
  dir.write("claims",
            replaced(demo_record("", "Ada", "y{wait 5}paris\\ntok"), "score 1 2", "score 2 2"));
  EXPECT_EQ(run_kit("verify '" + (dir / "claims") + "' --course '" + kDemo + "'").status, 1);
}

// The French demo's scripts by its marks (the title page's O/N not scored, its N a way
// out, Rio wrong), as docs/classroom.md gives them.
TEST(KitVerify, FrenchDemoByItsMarks) {
  const std::string fr = std::string(LECTERN_BINARY_DIR) + "/courses/demo-fr";
  const struct {
    const char* keys;
    long right, asked;
    bool completed;
  } cases[] = {{"tour", 2, 3, true}, {"accents", 0, 3, false}, {"leave", 0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string script, error;
    ASSERT_TRUE(read_whole_file(
        std::string(LECTERN_SOURCE_DIR) + "/courses/demo-fr/tests/" + c.keys + ".keys", script,
        error));
    CourseFiles files;
    ASSERT_TRUE(files.load(fr, error)) << error;
    ScoreKeeper score(course_marks(files));
    PlayResult played = play_headless(files, script, &score);
    PlayScore s = score.outcome(played.status);
    EXPECT_EQ(s.right, c.right);
    EXPECT_EQ(s.asked, c.asked);
    EXPECT_EQ(s.completed, c.completed);
  }
}

// A record saved before the author's marks (version 1) keeps the score it was given, by
// the rule it was counted by, and says so; one of a later version is named as such.
TEST(KitVerify, JudgesAVersionOneRecordByItsOwnRule) {
  ScratchDir dir;
  const struct {
    const char* keys;
    const char* score;  // by the rule before marks: every question, any listed answer
  } cases[] = {
      {"tour", "score 54 (7 of 13)"},  {"tour-timeout", "score 67 (6 of 9)"},
      {"lyon", "score 87 (13 of 15)"}, {"edo", "score 80 (8 of 10)"},
      {"leave", "score 100 (1 of 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string v2 = demo_record(std::string(c.keys) + ".keys", "Ada");
    // The same play as the page saved it before marks: version 1, scored by the old rule.
    std::string v1 = replaced(v2, "lectern play record 2\n", "lectern play record 1\n");
    const std::string score = std::string(c.score).substr(std::string(c.score).find('(') + 1);
    const std::string right = score.substr(0, score.find(' '));
    const std::string asked =
        score.substr(score.find("of ") + 3, score.find(')') - score.find("of ") - 3);
    size_t at = v1.find("\nscore ");
    v1.replace(at + 7, v1.find('\n', at + 1) - at - 7, right + " " + asked);
    dir.write("old", v1);
    Ran ran = run_kit("verify '" + (dir / "old") + "' --course '" + kDemo + "'");
    EXPECT_EQ(ran.status, 0) << ran.all();
    EXPECT_NE(ran.out.find(std::string(", ") + c.score + ", "), std::string::npos) << ran.all();
    EXPECT_NE(ran.out.find("(a version-1 record, scored by the rule before marks)"),
              std::string::npos)
        << ran.all();
  }
  dir.write("later", replaced(demo_record("edo.keys", "Ada"), "record 2", "record 3"));
  Ran ran = run_kit("verify '" + (dir / "later") + "' --course '" + kDemo + "'");
  EXPECT_NE(ran.err.find("later: error: damaged: a record of a later version of lectern"),
            std::string::npos)
      << ran.all();
}

// --csv: one row a record, read back by a spreadsheet's rules (Python's csv module): a
// failed record says why, passed follows --mastery, the same keys are a column; the
// summary goes to standard error so that the table stays one.
TEST(KitVerify, TableReadsBackAsCsv) {
  ScratchDir dir;
  dir.write("edo", demo_record("edo.keys", "Lovelace, Ada"));
  dir.write("copy", demo_record("edo.keys", "Someone \"else\""));
  dir.write("lyon", demo_record("lyon.keys", "=1+1"));
  dir.write("cut", demo_record("lyon.keys", "x").substr(0, 40));
  Ran ran = run_kit("verify '" + (dir / "edo") + "' '" + (dir / "copy") + "' '" + (dir / "lyon") +
                    "' '" + (dir / "cut") + "' --csv --mastery 75 --course '" + kDemo + "'");
  EXPECT_EQ(ran.status, 1);
  dir.write("table.csv", dir.relative(ran.out));
  Ran read = run_command(
      "python3 -c 'import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline=\"\")): "
      "print(\"|\".join(r))' '" +
      (dir / "table.csv") + "'");
  EXPECT_EQ(read.out,
            "file|name|verified|problem|completed|left at|score|passed|same keys as|"
            "play time (s)\n"
            "edo|Lovelace, Ada|yes||yes||100|yes|copy|15.0\n"
            "copy|Someone \"else\"|yes||yes||100|yes|edo|15.0\n"
            "lyon|'=1+1|yes||yes||91|yes||15.0\n"
            "cut||no|damaged: cut short||||||\n")
      << read.all() << ran.all();
  EXPECT_NE(ran.err.find("3 verified, 1 failed, 3 passed at 75%, 1 pair with the same keys\n"),
            std::string::npos)
      << ran.err;
}

// A learner's name is shown as typed, in any script; nothing in it acts on the teacher's
// terminal (the table too may be read there), and none is taken for a formula by the
// teacher's spreadsheet.
TEST(KitVerify, NamesAsTypedAndNothingMore) {
  const struct {
    const char* name;
    const char* line;  // after "r: " on standard output
    const char* row;   // in the table
  } cases[] = {
      {"Zoë Łukasiewicz", "Zoë Łukasiewicz: ", "r,Zoë Łukasiewicz,yes"},
      {"Ada\x1b]0;owned\x07\xC2\x9B",
       "Ada\\x1B]0;owned\\x07\\xC2\\x9B: ", "r,Ada\\x1B]0;owned\\x07\\xC2\\x9B,yes"},
      {"=HYPERLINK(\"http://x\",\"a\")",
       "=HYPERLINK(\"http://x\",\"a\"): ", "r,\"'=HYPERLINK(\"\"http://x\"\",\"\"a\"\")\",yes"},
      {"@SUM(1)", "@SUM(1): ", "r,'@SUM(1),yes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.write("r", demo_record("edo.keys", c.name));
    Ran ran = run_kit("verify '" + (dir / "r") + "' --course '" + kDemo + "'");
    EXPECT_EQ(ran.status, 0) << ran.all();
    EXPECT_EQ(dir.relative(ran.out).rfind(std::string("r: ") + c.line, 0), 0u) << ran.all();
    ran = run_kit("verify '" + (dir / "r") + "' --csv --course '" + kDemo + "'");
    EXPECT_NE(dir.relative(ran.out).find(std::string("\n") + c.row + ","), std::string::npos)
        << ran.all();
  }
}

// A record handed in through a Windows tool, a mail or an upload form may come back with
// CR LF line ends, a byte order mark or one more final line break: it is the same record,
// its keys the same bytes. Any other change is damage, as before; a record too large for a
// replay is refused unread.
TEST(KitVerify, ARecordChangedOnlyInTransitIsTheSameRecord) {
  ScratchDir dir;
  const std::string good = demo_record("tour.keys", "Ada");
  auto crlf = [](const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  const std::string bom = "\xEF\xBB\xBF";
  const std::pair<const char*, std::string> same[] = {
      {"crlf", crlf(good)},
      {"bom", bom + good},
      {"final", good + "\n"},
      {"all", bom + crlf(good) + "\r\n"},
  };
  dir.write("good", good);
  Ran plain = run_kit("verify '" + (dir / "good") + "' --course '" + kDemo + "'");
  ASSERT_EQ(plain.status, 0) << plain.all();
  std::string files = "'" + (dir / "good") + "'";
  for (const auto& [file, text] : same) {
    SCOPED_TRACE(file);
    dir.write(file, text);
    files += " '" + (dir / file) + "'";
    Ran ran = run_kit("verify '" + (dir / file) + "' --course '" + kDemo + "'");
    EXPECT_EQ(ran.status, 0) << ran.all();
    EXPECT_EQ(dir.relative(ran.out), std::string(file) + dir.relative(plain.out).substr(4));
  }
  // The keys came back byte for byte: the batch finds them the same as the good record's.
  Ran batch = run_kit("verify " + files + " --course '" + kDemo + "'");
  EXPECT_EQ(dir.relative(batch.err), "good: note: the same keys as crlf, bom, final, all\n");

  const std::pair<const char*, std::string> damaged[] = {
      {"mixed", crlf(good.substr(0, good.find("keys "))) + good.substr(good.find("keys "))},
      {"cr", replaced(crlf(good), "\r\nend", "\rend")},
      {"two more", good + "\n\n"},
      {"two boms", bom + bom + good},
      {"bom inside", replaced(good, "name ", bom + "name ")},
  };
  for (const auto& [file, text] : damaged) {
    SCOPED_TRACE(file);
    dir.write(file, text);
    Ran ran = run_kit("verify '" + (dir / file) + "' --course '" + kDemo + "'");
    EXPECT_EQ(ran.status, 1) << ran.all();
    EXPECT_EQ(dir.relative(ran.err).rfind(std::string(file) + ": error: damaged: ", 0), 0u)
        << ran.all();
  }
  // Larger than a replay takes (a sparse file: nothing of it is read).
  ASSERT_EQ(run_command("truncate -s 67108865 '" + (dir / "huge") + "'").status, 0);
  Ran ran = run_kit("verify '" + (dir / "huge") + "' --course '" + kDemo + "'");
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(dir.relative(ran.err),
            "huge: error: larger than 64 MiB, the most a play record holds\n");
}

// A spreadsheet that splits on semicolons (French and German locales) or tabs does not
// keep a quoted field whole: no cell it can make of the table begins a formula, read with
// each separator.
TEST(KitVerify, NoCellOfTheTableBeginsAFormulaWhateverTheSeparator) {
  LECTERN_NEEDS_TOOLS("command -v python3 >/dev/null", "python3");
  ScratchDir dir;
  const char* const names[] = {
      "Dupont;=1+2;", "Ada,+1",   "x;-2,@SUM(1)",
      "a;\"=1+2\";b", "b;\"\"@x", "=HYPERLINK(\"h\",\"a\")",
      "c,;=3",        "Z;+",      "plain name",
  };
  std::string files;
  int k = 0;
  for (const char* name : names) {
    const std::string file = "r" + std::to_string(k++) + ";=1+1";  // a file named so too
    dir.write(file, demo_record("edo.keys", name));
    files += " '" + (dir / file) + "'";
  }
  Ran ran = run_kit("verify" + files + " --csv --course '" + kDemo + "'");
  ASSERT_EQ(ran.status, 0) << ran.all();
  dir.write("table.csv", ran.out);
  for (const char* separator : {",", ";", "\\t"}) {
    SCOPED_TRACE(separator);
    Ran read = run_command(
        "python3 -c 'import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], newline=\"\"), delimiter=\"" +
        std::string(separator) +
        "\"))\n"
        "print(len(rows))\n"
        "for cell in (c for r in rows for c in r):\n"
        "  if cell[:1] in (\"=\", \"+\", \"-\", \"@\", \"\\t\", \"\\r\"): print(repr(cell))\n"
        "' '" +
        (dir / "table.csv") + "'");
    EXPECT_EQ(read.status, 0) << read.all();
    EXPECT_EQ(read.out, std::to_string(std::size(names) + 1) + "\n") << ran.out;
  }
  // A comma-reading spreadsheet sees each name whole, led by an apostrophe where it would
  // have begun a formula.
  EXPECT_NE(ran.out.find(",Dupont;'=1+2;,yes,"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find(",\"'=HYPERLINK(\"\"h\"\","), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find(",plain name,yes,"), std::string::npos) << ran.out;
}

}  // namespace
}  // namespace lectern::kit_test
