// test_kit_report.cpp: lectern-kit report replays a batch of records of known answers and
// writes exactly the numbers they come to in every table; close answers are marked by
// characters, not bytes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kit/cli/subcommands.h"
#include "kit/course/course.h"
#include "kit/course/course_block.h"
#include "kit/play/headless_play.h"
#include "kit/report/class_numbers.h"
#include "play_records.h"
#include "record/play_record.h"
#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

// A course of three lessons and a remedy: a branch question with a hint, one checked letter
// by letter, and another branch question.
const char* const kLessons[][2] = {
    {"first",
     ",n\nLesson one\n,ps (2,0)\nWhat is the capital of France?\n"
     ",smn [1] pm (10,0) Hint: it stands on the Seine.\n,i \"PARIS\"\n,i \"LYON\" g remedy\n"
     ",pm (4,2) >\n,map bsp sd [-1] p (4,4)\n,ga [1]\n,g second\n"},
    {"second",
     ",n\nLesson two\n,ps (2,0)\nSpell the longest river in Africa.\n"
     ",smn [2] pm (10,0) Hint: four letters.\n,sa \"NILE\" map bsl sd [-1]\n"
     ",pm (4,2) >\n,ga (4,4) [2]\n,g third\n"},
    {"third",
     ",n\nLesson three\n,ps (2,0)\nWhat is the capital of Japan?\n"
     ",smn [3] pm (10,0) Hint: its old name is Edo.\n,i \"TOKYO\"\n"
     ",pm (4,2) >\n,map bsp sd [-1] p (4,4)\n,ga [3]\n,d [100] e\n"},
    {"remedy", ",n\nLyon is not the capital of France.\n,d [100] g first\n"},
};

// Writes the course into `dir` and packs it; `extra` is added to the last lesson (another
// version of the course).
void make_course(const ScratchDir& dir, const std::string& sub, const std::string& extra = "") {
  ASSERT_EQ(run_command("mkdir -p '" + (dir / sub) + "' && cp '" + LECTERN_SOURCE_DIR +
                        "/courses/config.lsn' '" + (dir / sub) + "'")
                .status,
            0);
  std::vector<std::string> files = {"-o", dir / sub};
  for (const auto& lesson : kLessons) {
    dir.write(sub + "/" + lesson[0] + ".lesson", std::string(lesson[1]) + extra);
    files.push_back(dir / (sub + "/" + lesson[0] + ".lesson"));
  }
  std::ostringstream out, err;
  ASSERT_EQ(run_subcommand(kPackCommand, files, out, err), 0) << err.str();
  ASSERT_EQ(run_command("rm '" + (dir / sub) + "'/*.lesson").status, 0);
}

// The fingerprint of the course in `course`.
std::string block_of(const std::string& course) {
  Course loaded;
  std::string error, block;
  std::ostringstream err;
  EXPECT_TRUE(load_course_dir(course, loaded, error) &&
              pack_course_block(loaded, course, block, err));
  return block_fingerprint(block);
}

// The record of a play of the course in `course` with `keys`, as the page writes it.
std::string record_of(const std::string& course, const std::string& keys, const std::string& name) {
  return headless_record(course, keys, name);
}

TEST(KitReport, ABatchOfKnownAnswers) {
  ScratchDir dir;
  make_course(dir, "v1");
  make_course(dir, "v2", "& a second version\n");
  const std::string v1 = dir / "v1";
  const struct {
    const char* file;
    const char* name;
    const char* keys;
  } learners[] = {
      {"right", "Ada", "{wait 4}paris\\n{wait 3}nile{wait 2}tokyo\\n"},
      {"hint", "Bea", "{wait 2}london\\n{wait 5}paris\\nnile{wait 1}tokio\\ntokyo\\n"},
      {"remedy", "Cy", "lyon\\n{wait 3}paris\\nnile{wait 1}tokyo\\n"},
      {"near", "Dee", "pari\\nparis\\nnx\\bile{wait 200}osaka\\nTokyo\\n"},
      {"empty", "Eve", "\\nparis\\nnile tokyo\\n"},
      {"stop1", "=Fay", "{wait 10}"},
      {"stop2", "Gus;=1+2", "paris\\n{wait 6}"},
      {"stop3", "Hal", "paris\\nnile{wait 7}toky"},
  };
  std::string files;
  for (const auto& l : learners) {
    std::string text = record_of(v1, l.keys, l.name);
    // One record came through a mail program that turned its line ends.
    if (std::string(l.file) == "stop2") {
      for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
        text.insert(at, "\r");
    }
    dir.write(l.file, text);
    files += " '" + (dir / l.file) + "'";
  }
  std::string damaged = record_of(v1, "paris\\n", "Ivy");
  dir.write("damaged", damaged.substr(0, damaged.size() / 2));
  dir.write("other", record_of(dir / "v2", "paris\\n", "Jo"));
  files += " '" + (dir / "damaged") + "' '" + (dir / "other") + "' '" + (dir / "missing") + "'";
  Ran ran = run_kit("report" + files + " --course '" + v1 + "' --out '" + (dir / "out") + "'");
  EXPECT_EQ(ran.status, 0) << ran.all();
  EXPECT_EQ(dir.relative(ran.err),
            "damaged: error: damaged: cut short\n"
            "other: error: another version (" +
                block_of(dir / "v2") +
                ")\n"
                "missing: error: cannot read: No such file or directory\n");
  // Lyon is a branch entry, so today it is right at the first answer; an empty answer is no
  // answer; a wait of 200 s counts as 120; wrong answers are as typed, before the course
  // raised them to capitals.
  EXPECT_EQ(dir.read("out/questions.csv"),
            "rank,lesson,line,question,asked,right first,right later,never,no answer\n"
            "1,third,9,\"Lesson three\n\nWhat is the capital of Japan?\n\n  >\",6,2,2,1,1\n"
            "2,first,10,\"Lesson one\n\nWhat is the capital of France?\n\n  >\",8,5,2,0,1\n"
            "3,second,8,\"Lesson two\n\nSpell the longest river in Africa.\n\n  >\",7,5,1,0,1\n");
  EXPECT_EQ(dir.read("out/answers.csv"),
            "lesson,line,answer,learners,close to,how close\n"
            "third,9, tokyo,1,TOKYO,1 letter\nthird,9,osaka,1,,\nthird,9,tokio,1,TOKYO,1 letter\n"
            "first,10,london,1,,\nfirst,10,pari,1,PARIS,1 letter\nsecond,8,nx,1,,\n");
  const std::string fp = block_of(v1);
  EXPECT_EQ(dir.relative(dir.read("out/learners.csv")),
            "file,name,version,completed,score,right first,asked,time played,time counted,"
            "stopped in,first wrong\n"
            "right,Ada," +
                fp +
                ",yes,100,3,3,9.0,10.0,,\n"
                "hint,Bea," +
                fp +
                ",yes,33,1,3,8.0,9.0,,first:10\n"
                "remedy,Cy," +
                fp +
                ",yes,100,3,3,4.0,5.0,,\n"
                "near,Dee," +
                fp +
                ",yes,0,0,3,200.0,121.0,,first:10\n"
                "empty,Eve," +
                fp +
                ",no,67,2,3,0.0,0.0,third,third:9\n"
                "stop1,'=Fay," +
                fp +
                ",no,0,0,1,0.0,0.0,first,\n"
                "stop2,Gus;'=1+2," +
                fp +
                ",no,50,1,2,0.0,0.0,second,\n"
                "stop3,Hal," +
                fp + ",no,67,2,3,7.0,7.0,third,\n");
  EXPECT_EQ(dir.read("out/lessons.csv"),
            "order,lesson,reached,stopped here,median time,total time\n"
            "1,first,8,1,0.0,13.0\n2,remedy,1,0,1.0,1.0\n3,second,7,1,0.0,3.0\n"
            "4,third,6,2,2.5,135.0\n");
  const std::string page = dir.read("out/index.html");
  EXPECT_NE(
      page.find(
          "<h1>Class report: v1</h1>\n<p id=\"summary\">11 records, 8 verified, 3 "
          "failed (1 damaged, 1 another version, 1 cannot read), 4 completed; median score 58, "
          "median time 6.0 s.</p>"),
      std::string::npos)
      << page.substr(0, 3000);

  // Given both versions, the record of the second is replayed on it and counts.
  ran = run_kit("report" + files + " --course '" + v1 + "' --course '" + (dir / "v2") +
                "' --out '" + (dir / "both") + "' --csv-only --json");
  EXPECT_EQ(ran.status, 0) << ran.all();
  EXPECT_EQ(dir.relative(ran.err),
            "damaged: error: damaged: cut short\nmissing: error: cannot read: No such file or "
            "directory\n");
  EXPECT_NE(dir.relative(dir.read("both/learners.csv"))
                .find("\nother,Jo," + block_of(dir / "v2") + ",no,"),
            std::string::npos);
  EXPECT_FALSE(dir.exists("both/index.html"));
  // The JSON holds the same (the browser test reads it whole).
  const std::string json = dir.read("both/report.json");
  EXPECT_NE(json.find("\"records\": 11,\n  \"verified\": 9,\n  \"completed\": 4,"),
            std::string::npos)
      << json.substr(0, 400);
}

// A command line without records, without --out, or with a course that cannot be read is
// refused before any replay.
TEST(KitReport, RefusesWhatItCannotDo) {
  ScratchDir dir;
  dir.write("file", "x");
  const struct {
    std::string args;
    int status;
    const char* said;
  } cases[] = {
      {"--out o", 2, "lectern-kit report: no play record\n"},
      {"r", 2, "lectern-kit report: --out FOLDER is needed\n"},
      {"r --out o --course '" + (dir / "none") + "'", 1, "none: error: "},
      {"r --out '" + (dir / "file") + "' --course '" + std::string(LECTERN_BINARY_DIR) +
           "/courses/demo'",
       1, "file: error: cannot make the folder: File exists\n"},
  };
  for (const auto& c : cases) {
    Ran ran = run_kit("report " + c.args);
    EXPECT_EQ(ran.status, c.status) << c.args << "\n" << ran.all();
    EXPECT_EQ(dir.relative(ran.err).substr(0, std::string(c.said).size()), c.said) << ran.all();
  }
}

// One record is the learner's own report; a French answer without its accent is close to
// the right one, and shows in the course's letters.
TEST(KitReport, OneLearnersOwnReportInTheCoursesLetters) {
  ScratchDir dir;
  const std::string fr = std::string(LECTERN_BINARY_DIR) + "/courses/demo-fr";
  dir.write("r", record_of(fr, "o\\nbogota\\nbogotá\\n", "Zoé"));
  Ran ran =
      run_kit("report '" + (dir / "r") + "' --course '" + fr + "' --out '" + (dir / "o") + "'");
  EXPECT_EQ(ran.status, 0) << ran.all();
  EXPECT_NE(dir.read("o/answers.csv").find(",bogota,1,BOGOTÁ,accents\n"), std::string::npos)
      << dir.read("o/answers.csv");
  EXPECT_NE(dir.read("o/index.html").find("<h1>Zoé's report: demo-fr</h1>"), std::string::npos)
      << dir.read("o/index.html").substr(0, 2000);
}

TEST(KitReport, CloseAnswersByCharacters) {
  const struct {
    const char* typed;
    const char* right;
    const char* why;
  } cases[] = {
      {"Paris", "PARIS", "case"},
      {"ORLEANS", "ORLÉANS", "accents"},
      {"ORLANS", "ORLÉANS", "1 letter"},
      {"PRAIS", "PARIS", "1 letter"},
      {"PRS", "PARIS", "2 letters"},
      {"TOKIO", "TOKYO", "1 letter"},
      {"ÉTÉ", "ETE", "accents"},
      {"X", "Y", ""},
      {"NO", "ON", ""},
      {"PAS", "PARI", ""},
      {"LONDON", "PARIS", ""},
      {"SEVILE", "SÉVILLE", "2 letters"},
  };
  for (const auto& c : cases) {
    WrongAnswer w;
    mark_close(c.typed, {"NEVER", c.right}, w);
    EXPECT_EQ(w.why, c.why) << c.typed << " for " << c.right;
    EXPECT_EQ(w.close_to, *c.why == '\0' ? "" : c.right) << c.typed;
  }
}

}  // namespace
}  // namespace lectern::kit_test
