// test_score.cpp: what a play scores by the author's marks (marks.lsn): every question
// counts without them, an empty answer is no attempt, a marked remedy is wrong, an
// unscored question and a way out count for nothing; each question's result for report;
// check flags a mark that names nothing and notes a course without marks; the fingerprint
// of a course without marks is as it always was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>

#include "kit/course/course.h"
#include "kit/course/course_block.h"
#include "kit/course/file_io.h"
#include "kit/formats/pack_unpack.h"
#include "kit/play/headless_play.h"
#include "player/course_questions.h"
#include "record/fingerprint.h"
#include "record/score.h"
#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

// A title page with a one-key Y/N; a quiz: a branch question with a remedy (line 3), a
// word checked letter by letter (line 4), and a branch question (line 6).
void write_quiz(const ScratchDir& dir, const std::string& marks) {
  dir.write("config.lsn", config_24_rows());
  dir.write("first.lesson", ",i \"Y\" g quiz\n,i \"N\" e\n,map sc ga (1,0)\n");
  dir.write("quiz.lesson",
            ",i \"PARIS\"\n,i \"LYON\" g remedy\n,map ga (2,0)\n,sa \"NILE\" ga (3,0)\n"
            ",i \"X\"\n,ga (4,0)\n,e\n");
  dir.write("remedy.lesson", ",g quiz\n");
  if (!marks.empty()) dir.write("marks.lsn", marks);
}

std::string read_file_text(const std::string& path) {
  std::string text, error;
  EXPECT_TRUE(read_whole_file(path, text, error)) << error;
  return text;
}

const char kQuizMarks[] =
    "& the title page asks, and its N leaves\nunscored first 3\nway-out first 2\n"
    "wrong quiz 2\n";

TEST(Score, CountsByTheAuthorsMarks) {
  const struct {
    const char* what;
    const char* marks;
    const char* keys;
    ScoreRule rule;
    long right, asked;
    bool completed, has_score;
  } cases[] = {
      {"no marks: every question, the one-key one too; a habitual Enter is no attempt", "",
       "y paris\\n nile \\n x\\n", ScoreRule::kVersion2, 4, 4, true, true},
      {"the rule before marks took that Enter for a wrong first answer", "",
       "y paris\\n nile \\n x\\n", ScoreRule::kVersion1, 3, 4, true, true},
      {"no marks: a remedy's answer is right", "", "y lyon\\n paris\\n nile x\\n",
       ScoreRule::kVersion2, 4, 4, true, true},
      {"marked: the remedy is wrong, asked again it is right later, the title not scored",
       kQuizMarks, "y lyon\\n paris\\n nile x\\n", ScoreRule::kVersion2, 2, 3, true, true},
      {"marked: declining is a way out, with no score", kQuizMarks, "n", ScoreRule::kVersion2, 0, 0,
       false, false},
      {"the rule before marks gave declining full marks", kQuizMarks, "n", ScoreRule::kVersion1, 1,
       1, true, true},
      {"left before the end: no completion, no score", kQuizMarks, "y paris\\n",
       ScoreRule::kVersion2, 1, 2, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    write_quiz(dir, c.marks);
    CourseFiles files;
    std::string error;
    ASSERT_TRUE(files.load(dir.path(), error)) << error;
    std::string keys = c.keys;
    for (size_t at; (at = keys.find(' ')) != std::string::npos;) keys.erase(at, 1);
    ScoreKeeper score(c.rule == ScoreRule::kVersion1 ? Marks{} : course_marks(files), c.rule);
    PlayResult played = play_headless(files, keys, &score);
    PlayScore s = score.outcome(played.status);
    EXPECT_EQ(s.right, c.right);
    EXPECT_EQ(s.asked, c.asked);
    EXPECT_EQ(s.completed, c.completed) << played.message;
    EXPECT_EQ(s.has_score, c.has_score);
  }
}

// The face report reads: each question once, by lesson and line, its first attempt as
// judged and whether it was right first, later or never.
TEST(Score, KeepsEachQuestionsResult) {
  ScratchDir dir;
  write_quiz(dir, kQuizMarks);
  CourseFiles files;
  std::string error;
  ASSERT_TRUE(files.load(dir.path(), error)) << error;
  ScoreKeeper score(course_marks(files));
  play_headless(files, "ylyon\\nparis\\nnilz\\be\\ny\\nx\\n", &score);
  using R = QuestionResult::Result;
  const struct {
    const char* lesson;
    int32_t line;
    bool scored;
    const char* first;
    R result;
  } want[] = {
      {"first", 3, false, "Y", R::kRightFirst},
      {"quiz", 3, true, "LYON", R::kRightLater},
      {"quiz", 4, true, "NILZ", R::kRightLater},
      {"quiz", 6, true, "Y", R::kRightLater},
  };
  ASSERT_EQ(score.questions().size(), std::size(want));
  for (size_t k = 0; k < std::size(want); k++) {
    SCOPED_TRACE(k);
    const QuestionResult& q = score.questions()[k];
    EXPECT_EQ(q.lesson, want[k].lesson);
    EXPECT_EQ(q.line, want[k].line);
    EXPECT_EQ(q.scored, want[k].scored);
    std::string first = q.first_answer.substr(0, std::string(want[k].first).size());
    for (char& c : first) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(first, want[k].first);
    EXPECT_EQ(q.result, want[k].result);
  }
}

TEST(Score, ReadsMarksAndNamesTheirFaults) {
  Marks marks;
  std::string problem;
  EXPECT_TRUE(
      read_marks("& a comment\n\nwrong capitals 11\r\n  unscored\tfirst 20\n", marks, problem));
  ASSERT_EQ(marks.marks.size(), 2u);
  EXPECT_TRUE(marks.has(MarkKind::kWrong, "CAPITALS", 11));
  EXPECT_TRUE(marks.has(MarkKind::kUnscored, "first", 20));
  EXPECT_FALSE(marks.has(MarkKind::kWrong, "first", 20));
  for (const char* bad : {"right capitals 11\n", "wrong capitals\n", "wrong capitals 0\n",
                          "wrong capitals 11 12\n", "wrong capitals x\n"}) {
    EXPECT_FALSE(read_marks(bad, marks, problem)) << bad;
    EXPECT_EQ(problem.rfind("line 1: ", 0), 0u) << problem;
  }
}

TEST(Score, CheckFlagsMarksThatNameNothingAndNotesACourseWithout) {
  const struct {
    const char* marks;
    const char* said;  // in check's output
  } cases[] = {
      {"",
       ": note: the course asks questions and has no marks (in its sources or marks.lsn): "
       "every question counts"},
      {kQuizMarks, "checked 3 lessons: 0 errors"},
      {"wrong quiz 3\n", "marks.lsn:1:1: error: line 3 of quiz stores no branch entry"},
      {"unscored quiz 1\n", "marks.lsn:1:1: error: line 1 of quiz asks no question"},
      {"way-out elsewhere 2\n", "marks.lsn:1:1: error: no lesson elsewhere"},
      {"wrong quiz\n", "marks.lsn:1:1: error: a mark is written KIND LESSON LINE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marks);
    ScratchDir dir;
    write_quiz(dir, c.marks);
    Ran ran = run_kit("check '" + dir.path() + "'");
    EXPECT_NE((ran.out + ran.err).find(c.said), std::string::npos) << ran.all();
  }
}

// Records and saved places carry the fingerprint: its value for a course without marks is
// that of every course before marks; marks change it, as they change the score.
TEST(Score, FingerprintStaysAndCoversTheMarks) {
  EXPECT_EQ(course_fingerprint(""), "cbf29ce484222325");
  EXPECT_EQ(course_fingerprint("a"), "af63dc4c8601ec8c");
  std::string fingerprints[2];
  for (int with = 0; with < 2; with++) {
    ScratchDir dir;
    write_quiz(dir, with ? kQuizMarks : "");
    Course course;
    std::string error, block;
    std::ostringstream err;
    ASSERT_TRUE(load_course_dir(dir.path(), course, error)) << error;
    ASSERT_TRUE(pack_course_block(course, dir.path(), block, err)) << err.str();
    fingerprints[with] = block_fingerprint(block);
    EXPECT_EQ(block.find("marks.lsn") != std::string::npos, with == 1);
  }
  EXPECT_NE(fingerprints[0], fingerprints[1]);
}

// The course, not the play, decides what a play that asked no scored question comes to:
// a course of reading only (its one question unscored) completes at its end, with no
// score; in a course with scored questions such a play neither completes nor scores.
TEST(Score, TheCourseDecidesWhetherAPlayWithoutScoredQuestionsCompletes) {
  const char* const title = ",i \"Y\" g quiz\n,i \"N\" e\n,map sc ga (1,0)\n";
  const struct {
    const char* what;
    const char* first;  // the title page
    const char* quiz;   // the lesson its "Y" leads to
    const char* marks;  // marks.lsn
    const char* keys;
    bool scored_course, completed;
  } cases[] = {
      {"reading only: the title's Y/N is unscored", title, ",d e\n", "unscored first 3\n", "y",
       false, true},
      {"no question at all", ",g quiz\n", ",d e\n", "", "", false, true},
      {"scored questions, none asked: the title's N (no way out) ends it", title,
       ",i \"X\"\n,map ga (2,0)\n,e\n", "unscored first 3\n", "n", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("config.lsn", config_24_rows());
    dir.write("first.x", pack_lesson(c.first).output);
    dir.write("quiz.x", pack_lesson(c.quiz).output);
    if (*c.marks != '\0') dir.write("marks.lsn", c.marks);
    Course course;
    std::string error, block;
    std::ostringstream err;
    ASSERT_TRUE(load_course_dir(dir.path(), course, error)) << error;
    ASSERT_TRUE(pack_course_block(course, dir.path(), block, err)) << err.str();
    BlockFiles files;
    ASSERT_TRUE(files.load(block));
    ScoreKeeper score(course_marks(files));
    score.set_course_questions(
        course_question_lines(reinterpret_cast<const unsigned char*>(block.data()), block.size()));
    EXPECT_EQ(score.course_scored(), c.scored_course);
    PlayResult played = play_headless(files, c.keys, &score);
    ASSERT_EQ(played.status, 0) << played.message;
    PlayScore s = score.outcome(played.status);
    EXPECT_EQ(s.asked, 0);
    EXPECT_EQ(s.completed, c.completed);
    EXPECT_FALSE(s.has_score);
  }
}

TEST(Score, FindsTheLinesThatAskAQuestion) {
  const struct {
    const char* line;
    bool asks;
  } cases[] = {
      {",ga (1,0)", true},     {",map sc gs [2]", true},     {",i \"GA\" g quiz", false},
      {",pm (1,0) ga", false}, {",smn [1] ga (2,0)", false}, {",gap", false},
  };
  for (const auto& c : cases) EXPECT_EQ(line_asks_question(c.line), c.asks) << c.line;
}

// The marks written where they stand in the source: pack leaves them out of the stored
// lesson and writes marks.lsn; unpack gives them back; a text that ends as a marker stays
// text; a marker that names no kind is an error at its line.
TEST(Score, MarksInTheSourceGoToMarksLsnAndBack) {
  const std::string first =
      ",i \"Y\" g quiz\n,i \"N\" e \\{way-out}\n,map sc ga (1,0)  \\{unscored}\nends "
      "\\x5C{wrong}\n";
  const std::string quiz = ",i \"PARIS\"\n,i \"LYON\" g remedy \\{wrong}\n,map ga (2,0)\n,e\n";
  ScratchDir dir;
  const std::string d = dir.path() + "/";
  dir.write("config.lsn", config_24_rows());
  dir.write("first.lesson", first);
  dir.write("quiz.lesson", quiz);
  dir.write("remedy.lesson", ",g quiz\n");
  Ran ran = run_kit("pack '" + d + "first.lesson' '" + d + "quiz.lesson' '" + d + "remedy.lesson'");
  ASSERT_EQ(ran.status, 0) << ran.all();
  std::string text, error;
  ASSERT_TRUE(read_whole_file(d + "marks.lsn", text, error)) << error;
  EXPECT_EQ(text, std::string(kMarksWrittenByPack) +
                      "\nway-out first 2\nunscored first 3\nwrong quiz 2\n");
  // The stored lesson holds no marker, one blank before it gone with it.
  EXPECT_EQ(unpack_lesson(read_file_text(d + "first.x")).output,
            ",i \"Y\" g quiz\n,i \"N\" e\n,map sc ga (1,0) \nends \\x5C{wrong}\n");
  // The same course played from its sources and from what pack wrote scores alike.
  ran = run_kit("check '" + d + "'");
  EXPECT_NE(ran.all().find("0 errors"), std::string::npos) << ran.all();
  ::unlink((d + "first.lesson").c_str());
  ::unlink((d + "quiz.lesson").c_str());
  ran = run_kit("unpack '" + d + "first.x' '" + d + "quiz.x'");
  ASSERT_EQ(ran.status, 0) << ran.all();
  EXPECT_EQ(read_file_text(d + "first.lesson"),
            ",i \"Y\" g quiz\n,i \"N\" e \\{way-out}\n,map sc ga (1,0)  \\{unscored}\n"
            "ends \\x5C{wrong}\n");
  EXPECT_EQ(read_file_text(d + "quiz.lesson"), quiz);

  Conversion bad = pack_lesson(",i \"Y\" \\{wrnog}\n,ga \\{}\n");
  EXPECT_FALSE(bad.ok());
  ASSERT_EQ(bad.diagnostics.size(), 2u);
  EXPECT_EQ(bad.diagnostics[0].line, 1);
  EXPECT_NE(bad.diagnostics[0].message.find("wrnog"), std::string::npos);
  EXPECT_EQ(bad.diagnostics[1].line, 2);
}

// pack owns the marks.lsn it wrote: a source whose marks go takes its marks out, and the
// file goes with its last mark (the course's fingerprint is then as without marks). A
// marks.lsn written by hand stays while the sources carry no marks.
TEST(Score, PackKeepsAHandWrittenMarksLsnAndRemovesItsOwn) {
  ScratchDir dir;
  const std::string d = dir.path() + "/";
  dir.write("config.lsn", config_24_rows());
  dir.write("quiz.lesson", ",i \"LYON\" g remedy \\{wrong}\n,ga (2,0)\n");
  const std::string pack = "pack '" + d + "quiz.lesson'";
  ASSERT_EQ(run_kit(pack).status, 0);
  EXPECT_NE(read_file_text(d + "marks.lsn").find("wrong quiz 1"), std::string::npos);
  dir.write("quiz.lesson", ",i \"LYON\" g remedy\n,ga (2,0)\n");
  ASSERT_EQ(run_kit(pack).status, 0);
  EXPECT_NE(::access((d + "marks.lsn").c_str(), F_OK), 0);
  dir.write("marks.lsn", "& by hand\nwrong quiz 1\n");
  ASSERT_EQ(run_kit(pack).status, 0);
  EXPECT_EQ(read_file_text(d + "marks.lsn"), "& by hand\nwrong quiz 1\n");
}

// check reads the marks of the sources: one that names no branch entry or no question is
// an error at its line, and a marks.lsn that says otherwise of a source's lesson than
// its marks is an error (pack writes it again).
TEST(Score, CheckReadsTheMarksOfTheSources) {
  const struct {
    const char* quiz;
    const char* marks;  // marks.lsn, or ""
    const char* said;
  } cases[] = {
      {",i \"LYON\" g remedy \\{wrong}\n,ga (2,0)\n", "", "0 errors"},
      {",i \"LYON\" g remedy\n,ga (2,0) \\{wrong}\n", "",
       "first.lesson:2:1: error: \\{wrong}: the line stores no branch entry"},
      {",i \"LYON\" g remedy \\{unscored}\n,ga (2,0)\n", "",
       "first.lesson:1:1: error: \\{unscored}: the line asks no question"},
      {",i \"LYON\" g remedy \\{wrong}\n,ga (2,0)\n", "wrong first 1\n", "0 errors"},
      {",i \"LYON\" g remedy \\{wrong}\n,ga (2,0)\n", "unscored first 2\n",
       "error: its marks of first are not those of"},
      {",i \"LYON\" g remedy\n,ga (2,0)\n",
       "& marks.lsn: written by lectern-kit pack from the "
       "marks in the lessons' sources.\nwrong first 1\n",
       "error: its marks of first are not"},
      {",i \"LYON\" g remedy\n,ga (2,0)\n", "wrong first 1\n", "0 errors"},  // by hand
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.quiz) + c.marks);
    ScratchDir dir;
    dir.write("config.lsn", config_24_rows());
    dir.write("first.lesson", c.quiz);
    dir.write("remedy.lesson", ",g first\n");
    if (*c.marks != '\0') dir.write("marks.lsn", c.marks);
    Ran ran = run_kit("check '" + dir.path() + "'");
    EXPECT_NE(ran.all().find(c.said), std::string::npos) << ran.all();
  }
}

// The demos carry their marks in their sources, on the lines they mark: the remedy's
// answer wrong, the title page's question and the one-key waits for a habitual Enter
// unscored, and the title's N a way out (the build's pack
// writes marks.lsn from them, and its check --strict refuses a marks.lsn that differs).
TEST(Score, TheDemosMarkTheirRemediesTheirTitleAndItsWayOut) {
  const struct {
    const char* dir;
    std::vector<std::string> want;  // "KIND LESSON", then what the marked line holds
  } demos[] = {
      {"courses",
       {"way-out first ,i \"N\"", "unscored first ,ga", "unscored first ,ga", "unscored rivers ,ga",
        "wrong capitals ,i \"LYON\""}},
      {"courses/demo-fr",
       {"way-out first ,i \"N\"", "unscored first ,ga", "unscored first ,ga",
        "wrong capitales ,i \"RIO\""}},
  };
  for (const auto& demo : demos) {
    SCOPED_TRACE(demo.dir);
    Course course;
    std::string error;
    ASSERT_TRUE(load_course_dir(std::string(LECTERN_SOURCE_DIR) + "/" + demo.dir, course, error))
        << error;
    std::vector<std::string> found;
    for (const Lesson& lesson : course.lessons) {
      for (const Mark& m : lesson.lines.marks()) {
        std::string text;
        for (size_t i = 0; i < lesson.lines.size(); i++) {
          if (lesson.lines[i].line == m.line) text = lesson.lines[i].text;
        }
        found.push_back(std::string(mark_kind_name(m.kind)) + " " + lesson.name + " " + text);
      }
    }
    ASSERT_EQ(found.size(), demo.want.size());
    for (const std::string& w : demo.want) {
      EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const std::string& f) {
        return f.rfind(w, 0) == 0;
      })) << w;
    }
  }
}

}  // namespace
}  // namespace lectern::kit_test
