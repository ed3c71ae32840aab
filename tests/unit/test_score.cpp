// test_score.cpp: what a play scores by the author's marks (marks.lsn): every question
// counts without them, an empty answer is no attempt, a marked remedy is wrong, an
// unscored question and a way out count for nothing; each question's result for report;
// check flags a mark that names nothing and notes a course without marks; the fingerprint
// of a course without marks is as it always was.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

#include "kit/course/course.h"
#include "kit/course/course_block.h"
#include "kit/play/headless_play.h"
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
      {"", ": note: the course asks questions and has no marks.lsn: every question counts"},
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

}  // namespace
}  // namespace lectern::kit_test
