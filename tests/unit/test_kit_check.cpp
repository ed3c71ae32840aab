// test_kit_check.cpp: lectern-kit check on small faulty courses, and the course graph.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "kit/check/checker.h"
#include "kit/check/graph.h"
#include "kit/cli/subcommands.h"
#include "kit/course/course.h"
#include "kit/formats/pack_unpack.h"
#include "lessons/lesson_files.h"
#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

struct CheckCase {
  const char* first;     // first.lesson; other lessons as below
  const char* expected;  // every diagnostic line, in order
};

// Runs check on a course of config.lsn, first.lesson and `others`; the diagnostics, with
// the directory taken out of their paths, and the summary apart.
std::string check_output(const std::map<std::string, std::string>& files, int* status = nullptr,
                         std::string* summary = nullptr) {
  ScratchDir dir;
  dir.write("config.lsn", config_24_rows());
  for (const auto& [name, text] : files) dir.write(name, text);
  pack_sources_beside(dir, files);
  std::ostringstream out, err;
  int s = run_subcommand(kCheckCommand, {dir.path()}, out, err);
  if (status != nullptr) *status = s;
  std::string text = dir.relative(out.str());
  size_t last = text.rfind("checked ");
  if (summary != nullptr) *summary = text.substr(last);
  return text.substr(0, last);
}

TEST(KitCheck, ReportsEachFaultWithThePlayersWords) {
  const CheckCase cases[] = {
      {",foo\n,e\n", "first.lesson:1:2: error: invalid command: foo\n"},
      {",n N\n,e\n", "first.lesson:1:4: error: invalid command: N\n"},
      {",x^Ay\n,e\n", "first.lesson:1:2: error: invalid command: x^Ay\n"},
      {",ex\n,smn\n,sn\n,sd\n,ers (1,1)\n,ps\n,ton\n,ton [3]\n,g\n,sa x\n,e\n",
       "first.lesson:1:4: error: no message number\n"
       "first.lesson:2:5: error: no message number\n"
       "first.lesson:3:4: error: no sequence value\n"
       "first.lesson:4:4: error: no delay value\n"
       "first.lesson:5:11: error: no number of spaces\n"
       "first.lesson:6:4: error: no cursor position\n"
       "first.lesson:7:5: error: no timeout value\n"
       "first.lesson:8:9: error: no file name\n"
       "first.lesson:9:3: error: no file name\n"
       "first.lesson:10:5: error: no answer string\n"},
      {",pm [32]\n,smn [-1] x\n,ga [40]\n,ex [31] pm [0]\n,e\n",
       "first.lesson:1:5: error: message number too large: 32\n"
       "first.lesson:2:6: error: message number negative: -1\n"
       "first.lesson:3:5: error: message number too large: 40\n"},
      // Positions against the 24 rows of config.lsn; the column is tested first.
      {",pm (24,0) x\n,ete (0,80)\n,ps (30,100)\n,p (23,79) ers (,) [1]\n,e\n",
       "first.lesson:1:5: error: line number too large: 24 (the screen has 24 rows)\n"
       "first.lesson:2:6: error: column number too large: 80\n"
       "first.lesson:3:5: error: column number too large: 100\n"},
      // Lesson names are looked up as the player looks them up.
      {",g nowhere\n", "first.lesson:1:4: error: can't open file nowhere.x\n"},
      {",ton [2] b:FIRST g sub/first\n,e\n",
       "first.lesson:1:20: error: can't open file sub/first.x\n"},
      {"Hello ^\n,pm Hi ^\n,pm ^^ and ^G fine\n,e\n",
       "first.lesson:1:7: error: incorrect control character: a caret ends the text\n"
       "first.lesson:2:8: error: incorrect control character: a caret ends the text\n"},
      // Stored texts are checked as what they become.
      {",i yes pm Right\n,i \"A\"pm Right\n,i \"B\n,ga\n,e\n",
       "first.lesson:1:4: error: no answer string: the branch has none\n"
       "first.lesson:2:7: warning: the branch's commands lose their first character: no blank "
       "after the closing quote\n"
       "first.lesson:2:8: error: invalid command: m\n"
       "first.lesson:3:4: warning: the answer string has no closing quote: the branch runs no "
       "commands\n"},
      {",smn [1] Wrong!\n,smn [2] Hint ^\n,i \"A\" foo\n,seq pmm\n,pm [2]\n,ga [1]\n,e\n",
       "first.lesson:1:10: error: invalid command: Wrong! (in message slot 1, run as commands "
       "from line 6)\n"
       "first.lesson:2:15: error: incorrect control character: a caret ends the text (in message "
       "slot 2, shown as text)\n"
       "first.lesson:3:8: error: invalid command: foo\n"
       "first.lesson:4:6: error: invalid command: pmm\n"},
      {",smn [3] ex [3]\n,ex [3]\n,e\n",
       "first.lesson:1:10: error: commands nested too deeply: message slot 3 runs itself (in "
       "message slot 3, run as commands from line 2)\n"},
      // Judging: map against lower case, too many branches, a question that asks nothing.
      {",map\n,i \"Paris\" e\n,i \"LYON\" pm Yes\n,ga\n,sa \"rome\" ga\n,mo\n,i \"x\" "
       "pm ok\n,ga\n,ga\n,e\n",
       "first.lesson:2:4: warning: the answer string \"Paris\" holds lower-case letters, but "
       "answers are upper-cased (map): it never matches\n"
       "first.lesson:5:5: warning: the expected answer \"rome\" holds lower-case letters, but "
       "answers are upper-cased (map): it is never typed right\n"
       "first.lesson:9:2: warning: ga asks nothing: no branch (i) and no expected answer (sa) "
       "stands before it, so it reads no key\n"},
      // At start-up every slot holds a blank and no sequence entry is stored.
      {",ex [7] ga\n,ret ga\n,e\n",
       "first.lesson:1:9: warning: ga asks nothing: no branch (i) and no expected answer (sa) "
       "stands before it, so it reads no key\n"
       "first.lesson:2:2: error: too many returns: no sequence entry is left to run\n"},
      // A branch runs the slot that stands when its question is asked.
      {",i \"A\" ex [1]\n,smn [1] foo\n,ga\n,smn [1] Hi\n,i \"A\" pm [1]\n,smn [1] pm "
       "ok\n,ga\n,e\n",
       "first.lesson:2:10: error: invalid command: foo (in message slot 1, run as commands from "
       "line 1)\n"},
      {",seq i \"A\" e\n,ret ga\nNever.\n",
       "first.lesson:3:1: warning: never reached: line 2 always leaves the lesson before it\n"},
      {",i \"1\"\n,i \"2\"\n,i \"3\"\n,i \"4\"\n,i \"5\"\n,i \"6\"\n,i \"7\"\n,i \"8\"\n"
       ",i \"9\"\n,i \"10\"\n,i \"11\"\n,i \"12\"\n,i \"13\"\n,i \"14\"\n,i \"15\"\n,i \"16\"\n"
       ",i \"17\"\n,ga\n,e\n",
       "first.lesson:17:2: warning: too many if commands: more than 16 branches before one "
       "question\n"},
      // The flow of the lesson.
      {"Only text.\n",
       "first.lesson:1:1: warning: the lesson can run off its end (\"unexpected end of file\"): "
       "no line of it always switches the lesson (g) or ends it (e)\n"},
      {",r n\n,e\nLost.\n",
       "first.lesson:1:4: warning: never run: the rest of the line after r\n"
       "first.lesson:3:1: warning: never reached: line 2 always leaves the lesson before it\n"},
      {",i \"A\" g first\n,i \"B\" e\n,ton [0] first\n,ga\n",
       "first.lesson:3:2: warning: a timeout of 0 periods switches at once, before any key is "
       "read\n"},
      // Lines that cannot be stored or read.
      {"\\xFF\n,e\n",
       "first.lesson: warning: no stored lesson first.x beside it, so the player cannot open "
       "it; lectern-kit pack first.lesson makes it\n"
       "first.lesson:1:1: error: character 0xFF at position 0 cannot be stored: it would be stored "
       "as 0x00, which ends the line\n"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(check_output({{"first.lesson", c.first}}), c.expected);
  }
}

TEST(KitCheck, CourseFaults) {
  // A stored lesson too long for the player, a lesson nothing reaches, no config.lsn.
  std::string long_x;
  for (int i = 0; i < 90; i++) long_x += static_cast<char>(255 - 'a' - i);
  long_x += '\0';
  EXPECT_EQ(
      check_output({{"first.lesson", ",g Long\n"}, {"long.x", long_x}, {"alone.lesson", ",e\n"}}),
      // A folder that holds stored lessons is played from: each source needs its own.
      "alone.lesson: warning: no stored lesson alone.x beside it, so the player cannot open "
      "it; lectern-kit pack alone.lesson makes it\n"
      "alone.lesson:1:1: warning: nothing reaches this lesson from first (by g or a "
      "timeout)\n"
      "first.lesson: warning: no stored lesson first.x beside it, so the player cannot open "
      "it; lectern-kit pack first.lesson makes it\n"
      "long.x:1:1: warning: the lesson can run off its end (\"unexpected end of file\"): no "
      "line of it always switches the lesson (g) or ends it (e)\n"
      "long.x:1:86: error: line too long: 90 bytes (at most 85)\n");

  // A 0 that a damaged line unscrambles to ends it for the player, and so for the check.
  std::string cut;
  const std::string line = std::string("text\0", 5) + std::string(90, 'x');
  for (size_t i = 0; i < line.size(); i++)
    cut += static_cast<char>(255 - line[i] - static_cast<int>(i));
  cut += std::string("\n\0", 2) + static_cast<char>(255 - ',') + static_cast<char>(255 - 'e' - 1) +
         std::string("\n\0", 2);
  EXPECT_EQ(check_output({{"first.x", cut}}), "");

  ScratchDir dir;
  dir.write("second.lesson", ",e\n");
  std::ostringstream out, err;
  EXPECT_EQ(run_subcommand(kCheckCommand, {dir.path()}, out, err), 1);
  EXPECT_EQ(dir.relative(out.str()),
            "config.lsn: error: can't open configuration file (lectern-kit config new makes "
            "one); positions are checked against 25 rows\n" +
                dir.path() + ": error: can't open file first.x\n" +
                "checked 1 lesson: 2 errors, 0 warnings\n");
}

TEST(KitCheck, SummaryAndStatus) {
  int status = 0;
  std::string summary;
  check_output({{"first.lesson", "Fine.\n,e\n"}}, &status, &summary);
  EXPECT_EQ(summary, "checked 1 lesson: 0 errors, 0 warnings\n");
  EXPECT_EQ(status, 0);
  check_output({{"first.lesson", "Runs off.\n"}, {"b.lesson", ",foo\n"}}, &status, &summary);
  EXPECT_EQ(summary, "checked 2 lessons: 1 error, 2 warnings\n");
  EXPECT_EQ(status, 1);

  // --strict fails on warnings; files given one by one skip the course-wide questions.
  ScratchDir dir;
  dir.write("config.lsn", config_24_rows());
  dir.write("first.lesson", "Runs off.\n");
  dir.write("b.x", "");
  std::ostringstream out, err;
  EXPECT_EQ(run_subcommand(kCheckCommand, {"--strict", dir.path()}, out, err), 1);
  out.str("");
  EXPECT_EQ(run_subcommand(kCheckCommand, {dir / "b.x"}, out, err), 0);
  EXPECT_EQ(dir.relative(out.str()),
            "b.x:1:1: warning: the lesson can run off its end (\"unexpected end of file\"): no "
            "line of it always switches the lesson (g) or ends it (e)\n"
            "checked 1 lesson: 0 errors, 1 warning\n");
  EXPECT_EQ(run_subcommand(kCheckCommand, {dir / "notes.txt"}, out, err), 2);
}

TEST(KitCheck, LooksUpLessonsAsThePlayerDoes) {
  ScratchDir dir;
  dir.write("FIRST.X", "");
  dir.write("Second.lesson", "");
  dir.write("third.x", "");
  dir.write("third.lesson", "");
  Course course;
  std::string error;
  ASSERT_TRUE(load_course_dir(dir.path(), course, error)) << error;
  const std::pair<const char*, const char*> cases[] = {
      {"first", "FIRST.X"},   {"FIRST", "FIRST.X"},
      {"a:first", "FIRST.X"}, {"second", "Second.lesson"},
      {"third", "third.x"},   {"sub/third", ""},
      {"..\\third", ""},      {"", ""},
  };
  int dir_fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir_fd, 0);
  DirectoryFiles player_files(dir_fd);
  for (const auto& [name, file] : cases) {
    EXPECT_EQ(course.find_file(name), file) << name;
    // Where the kit finds a stored lesson, the player opens it, and only there.
    bool stored = is_stored_name(file);
    TextStream stream;
    EXPECT_EQ(player_files.open((std::string(name) + ".x").c_str(), stream), stored) << name;
    if (stored) stream_close(stream);
  }
  close(dir_fd);
  // A source stands in for the stored lesson of its name.
  ASSERT_EQ(course.lessons.size(), 3u);
  EXPECT_TRUE(course.lessons[static_cast<size_t>(course.find_lesson("third"))].is_source);
}

TEST(KitGraph, DrawsLessonsAndSwitches) {
  ScratchDir dir;
  dir.write("config.lsn", config_24_rows());
  dir.write("first.lesson",
            ",ton [5] slow\n,i \"PARIS\" g right\n,i \"ROME\" g gone\n,ga\n,g right\n");
  dir.write("right.lesson", ",e\n");
  dir.write("slow.lesson", ",g first\n");
  std::ostringstream out, err;
  EXPECT_EQ(run_subcommand(kGraphCommand, {dir.path()}, out, err), 0);
  EXPECT_EQ(out.str(),
            "digraph course {\n"
            "  rankdir=LR;\n"
            "  node [shape=box, fontname=\"Helvetica\"];\n"
            "  \"first\" [style=bold];\n"
            "  \"right\";\n"
            "  \"slow\";\n"
            "  \"gone\" [label=\"gone\\n(missing)\", style=dashed, color=red, fontcolor=red];\n"
            "  \"first\" -> \"slow\" [style=dashed, label=\"timeout\"];\n"
            "  \"first\" -> \"right\" [label=\"PARIS\"];\n"
            "  \"first\" -> \"gone\" [label=\"ROME\"];\n"
            "  \"first\" -> \"right\";\n"
            "  \"slow\" -> \"first\";\n"
            "}\n");

  // --svg goes through Graphviz's dot, and says so when it is not there.
  ScratchDir bin;
  bin.write("dot", "#!/bin/sh\ncat\n");
  std::string svg = dir / "course.svg";
  std::string path = std::string("PATH=") + bin.path() + ":/usr/bin:/bin ";
  ASSERT_EQ(std::system(("chmod +x " + (bin / "dot")).c_str()), 0);
  Ran ran = run_kit_with_env(path, "graph " + dir.path() + " --svg " + svg);
  EXPECT_EQ(ran.status, 0) << ran.all();
  EXPECT_EQ(dir.read("course.svg").rfind("digraph course {", 0), 0u);
  ran = run_kit_with_env("PATH=/nonexistent ", "graph " + dir.path() + " --svg " + svg);
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.err.find("Graphviz is not installed"), std::string::npos) << ran.all();
}

// A course whose DOT graph is far larger than a pipe holds.
void many_lessons(const ScratchDir& dir) {
  dir.write("config.lsn", config_25_rows());
  dir.write("first.lesson", ",e\n");
  for (int i = 0; i < 800; i++) {
    dir.write("lesson-" + std::to_string(i) + std::string(100, 'n') + ".lesson", ",e\n");
  }
}

TEST(KitGraph, SaysWhenDotStopsEarlyAndEndsQuietlyInAPipeline) {
  ScratchDir dir, bin;
  many_lessons(dir);
  // A dot that reads a little of the graph and leaves: said, not a silent death.
  bin.write("dot", "#!/bin/sh\nhead -c 10 >/dev/null\nexit 3\n");
  ASSERT_EQ(std::system(("chmod +x " + (bin / "dot")).c_str()), 0);
  Ran ran = run_kit_with_env("PATH=" + bin.path() + ":/usr/bin:/bin ",
                             "graph " + dir.path() + " --svg " + (dir / "c.svg"));
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err,
            "lectern-kit graph: error: dot stopped reading the graph before its end (status "
            "3)\n");
  EXPECT_FALSE(dir.exists("c.svg"));

  // A reader that leaves early ends the kit by SIGPIPE, without a word, as it ends cat.
  signal(SIGPIPE, SIG_DFL);
  ran = run_command("bash -c '" + std::string(LECTERN_BINARY_DIR) + "/lectern-kit graph " +
                    dir.path() + " 2>" + (dir / "said") +
                    " | head -c 1 >/dev/null; echo ${PIPESTATUS[0]}'");
  EXPECT_EQ(ran.out, "141\n");
  EXPECT_EQ(dir.read("said"), "");
}

TEST(KitCheck, TheBundledCourseIsClean) {
  // Checked as the build checks it: its sources beside the lessons packed from them.
  Course sources;
  std::string error;
  ASSERT_TRUE(load_course_dir(std::string(LECTERN_SOURCE_DIR) + "/courses", sources, error));
  ScratchDir dir;
  std::map<std::string, std::string> files;
  ASSERT_TRUE(read_whole_file(sources.config_path, files["config.lsn"], error)) << error;
  for (const Lesson& lesson : sources.lessons) {
    ASSERT_TRUE(read_whole_file(lesson.path, files[lesson.file], error)) << error;
  }
  for (const auto& [name, text] : files) dir.write(name, text);
  pack_sources_beside(dir, files);
  Course course;
  ASSERT_TRUE(load_course_dir(dir.path(), course, error));
  CheckResult result = check_course(course, true);
  std::string found;
  for (const CourseDiagnostic& d : result.diagnostics) found += format_course_diagnostic(d) + "\n";
  EXPECT_EQ(found, "");
}

// What a learner would meet that the text shows: each faulty lesson is reported, and the
// clean one beside it is not.
TEST(KitCheck, FindsWhatALearnerWouldMeet) {
  const std::string wide = "Wide\n" + std::string(81, 'w') + "\n,e\n";
  const std::string full = std::string(80, 'w') + "\n" + std::string(78, 'w') + "^^x^G\n,e\n";
  const CheckCase cases[] = {
      // Text wider than the screen wraps; 80 columns do not, a caret escape taking one
      // and a bell none.
      {wide.c_str(),
       "first.lesson:2:81: warning: the text is wider than the 80 columns of the screen: from "
       "here it wraps onto the next row, mid-word\n"},
      {full.c_str(), ""},
      // An expected answer without its closing quote.
      {",sa \"PARIS\n,ga\n,e\n",
       "first.lesson:1:5: warning: the answer string has no closing quote: the rest of the "
       "line is the expected answer\n"},
      {",sa \"PARIS\" ga\n,e\n", ""},
      // Characters after a complete position.
      {",ps (3,0)x\n,pm (4,0)]] Hi\n,e\n",
       "first.lesson:1:10: warning: characters after the position are ignored: x\n"
       "first.lesson:2:10: warning: characters after the position are ignored: ]]\n"},
      {",ps (3,0) pm (4,0) Hi\n,e\n", ""},
      // The commonest slips in a position say what they are.
      {",ps (3,0\n,e\n",
       "first.lesson:1:5: error: no cursor position: the position lacks its closing \")\"\n"},
      {",ps (3, 0)\n,e\n",
       "first.lesson:1:5: error: no cursor position: a position holds no blanks, as in (3,0)\n"},
      {",pm (3, 0) Hi\n,e\n",
       "first.lesson:1:5: warning: not a position, so it is read as what follows: a position "
       "holds no blanks, as in (3,0)\n"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(check_output({{"first.lesson", c.first}}), c.expected);
  }
}

// The slips of copying and of writing commands where text runs to the end of a line; the
// prose and single words beside them stay quiet.
TEST(KitCheck, FindsCommandsThePlayerShowsAsText) {
  const std::string swallowed =
      ": warning: the text runs to the end of the line, so these commands are shown, not run: ";
  const std::string indented =
      ": warning: a text line, shown comma and all: a command line starts with its comma, with "
      "no blank before it\n";
  struct Case {
    const char* first;
    std::string expected;
  };
  const Case cases[] = {
      // A tutorial block copied with its indent.
      {"    ,pm (3,0) Hello\n\t, e\n,e\n",
       ("first.lesson:1:5" + indented + "first.lesson:2:2" + indented)},
      {"  , a comma that starts prose\n  ,which is no command\nA ,pm aside.\n,e\n", ""},
      // A text line is no message: what it ends in is shown as written.
      {"Type d e to go.\nThen g first\n,e\n", ""},
      // Commands at the end of the text of pm, of a branch's pm, of a slot shown, of a
      // sequence entry.
      {",i \"N\" pm (5,0) Bye. d e\n,ga\n,e\n",
       ("first.lesson:1:22" + swallowed + "d e (put them on a command line of their own)\n")},
      {",pm Well done! e\n,e\n",
       ("first.lesson:1:16" + swallowed + "e (put them on a command line of their own)\n")},
      {",pm Now the map g first\n,e\n",
       ("first.lesson:1:13" + swallowed +
        "map g first (put them on a command line of their own)\n")},
      {",smn [1] Right! ms [3] d\n,pm [1]\n,e\n",
       ("first.lesson:1:17" + swallowed +
        "ms [3] d (put them on a command line of their own) (in message slot 1, shown as "
        "text)\n")},
      {",seq pm Step one. d e\n,ret\n,e\n",
       ("first.lesson:1:19" + swallowed + "d e (put them on a command line of their own)\n")},
      // A single trailing word, prose, a slot run as commands, a command that takes the
      // rest of the line: no slip.
      {",pm (3,0) That is the end\n,pm (4,0) Look at the map\n,pm press Enter to end the "
       "lesson\n,pm Type n or p.\n,smn [2] d e\n,ex [2]\n",
       ""},
      {",pm Say (3,0) d\n,pm Answers are a, b or c\n,e\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(check_output({{"first.lesson", c.first}}), c.expected);
  }
}

TEST(KitCheck, FindsFaultsAcrossLessons) {
  struct Case {
    std::map<std::string, std::string> lessons;
    const char* expected;
  };
  const Case cases[] = {
      // A lesson name with a slip of a letter suggests the nearest lesson; a far one does not.
      {{{"first.lesson", ",g mixpu\n"}, {"mixup.lesson", ",e\n"}},
       "first.lesson:1:4: error: can't open file mixpu.x (did you mean mixup?)\n"
       "mixup.lesson:1:1: warning: nothing reaches this lesson from first (by g or a "
       "timeout)\n"},
      {{{"first.lesson", ",g zebra\n"}, {"mixup.lesson", ",e\n"}},
       "first.lesson:1:4: error: can't open file zebra.x\n"
       "mixup.lesson:1:1: warning: nothing reaches this lesson from first (by g or a "
       "timeout)\n"},
      // Lessons that lead round to one another without a question run for ever.
      {{{"first.lesson", "Title\n,g intro\n"}, {"intro.lesson", "Intro\n,d g first\n"}},
       "first.lesson:2:4: warning: the play runs forever here: no lesson of first -> intro -> "
       "first asks a question, so nothing waits for a key, and each switches to the next\n"},
      {{{"first.lesson", "Title\n,g intro\n"},
        {"intro.lesson", "Go on?\n,i \"Y\" g first\n,sc map ga\n"}},
       ""},
      // A "d [n]" far below the delay count set before leaves the hints after it short.
      {{{"first.lesson", ",sd [100]\nHello\n,d [2] g quiz\n"},
        {"quiz.lesson", ",smn [1] pm (5,0) Hint\n,i \"A\" e\n,ga [1]\n"}},
       "first.lesson:3:4: warning: d [2] also leaves the delay count at 2 for every later d "
       "and hint: quiz shows its hints with it, where 100 was set; set it back with sd [100] "
       "after the pause\n"},
      {{{"first.lesson", ",sd [100]\nHello\n,d [2] sd [100] g quiz\n"},
        {"quiz.lesson", ",smn [1] pm (5,0) Hint\n,i \"A\" e\n,ga [1]\n"}},
       ""},
      {{{"first.lesson", ",sd [100]\nHello\n,d [50] g quiz\n"},
        {"quiz.lesson", ",smn [1] pm (5,0) Hint\n,i \"A\" e\n,ga [1]\n"}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lessons.begin()->second);
    EXPECT_EQ(check_output(c.lessons), c.expected);
  }
}

// What one lesson leaves to the next (slots, the answer mode, the sequence, the timeout)
// is followed along the switches that lead there, and found where a way leads to a fault;
// a way the flow cannot take finds nothing.
TEST(KitCheck, FollowsWhatALessonLeavesToTheNext) {
  struct Case {
    std::map<std::string, std::string> lessons;
    const char* expected;
  };
  const Case cases[] = {
      // Upper-casing turned on in one lesson, a lower-case answer in the next.
      {{{"first.lesson", ",map g two\n"}, {"two.lesson", ",sa \"c\" ga\n,e\n"}},
       "two.lesson:1:5: warning: the expected answer \"c\" holds lower-case letters, but "
       "answers are upper-cased (map, set in first line 1): it is never typed right\n"},
      {{{"first.lesson", ",map\n,mo g two\n"}, {"two.lesson", ",sa \"c\" ga\n,e\n"}}, ""},
      // The rest of the line runs after a switch, and what it changes goes along.
      {{{"first.lesson", ",g two map\n"}, {"two.lesson", ",sa \"c\" ga\n,e\n"}},
       "two.lesson:1:5: warning: the expected answer \"c\" holds lower-case letters, but "
       "answers are upper-cased (map, set in first line 1): it is never typed right\n"},
      // Only the branch that turns it on leads to the lesson that warns.
      {{{"first.lesson", ",i \"A\" map g two\n,i \"B\" g three\n,ga\n"},
        {"two.lesson", ",i \"yes\" e\n,ga\n"},
        {"three.lesson", ",i \"yes\" e\n,ga\n"}},
       "two.lesson:1:4: warning: the answer string \"yes\" holds lower-case letters, but "
       "answers are upper-cased (map, set in first line 1): it never matches\n"},
      // A slot stored in one lesson and run in the next, by ex or as a wrong answer's.
      {{{"first.lesson", ",smn [8] bogus\n,g two\n"}, {"two.lesson", ",ex [8]\n,e\n"}},
       "first.lesson:1:10: error: invalid command: bogus (in message slot 8, run as commands "
       "from two line 1)\n"},
      {{{"first.lesson", ",smn [2] g nowhere\n,g two\n"}, {"two.lesson", ",ex [2]\n,e\n"}},
       "first.lesson:1:12: error: can't open file nowhere.x (in message slot 2, run as "
       "commands from two line 1)\n"},
      {{{"first.lesson", ",smn [3] bogus\n,g two\n"}, {"two.lesson", ",i \"A\" e\n,ga [3]\n"}},
       "first.lesson:1:10: error: invalid command: bogus (in message slot 3, run as commands "
       "from two line 2)\n"},
      // The demo's way: a slot stored once, run by the lessons after; overwritten before
      // the switch, the faulty text never reaches them.
      {{{"first.lesson", ",smn [8] ers (20,0) [79]\n,g two\n"}, {"two.lesson", ",ex [8]\n,e\n"}},
       ""},
      {{{"first.lesson", ",smn [8] bogus\n,smn [8] n\n,g two\n"}, {"two.lesson", ",ex [8]\n,e\n"}},
       ""},
      // Sequence entries run in a later lesson, and the returns past them.
      {{{"first.lesson", ",seq n\n,g two\n"}, {"two.lesson", ",ret\n,e\n"}}, ""},
      {{{"first.lesson", ",seq n\n,ret g two\n"}, {"two.lesson", ",ret\n,e\n"}},
       "two.lesson:1:2: error: too many returns: no sequence entry is left to run when the "
       "lesson is entered from first\n"},
      // A timeout switch forgets the sequence; once disarmed it leads nowhere.
      {{{"first.lesson", ",seq n\n,ton [5] two\n,i \"A\" ret e\n,ga\n"},
        {"two.lesson", ",ret\n,e\n"}},
       "two.lesson:1:2: error: too many returns: no sequence entry is left to run when the "
       "lesson is entered from first\n"},
      {{{"first.lesson", ",seq n\n,ton [5] two\n,tof\n,i \"A\" g two\n,ga\n"},
        {"two.lesson", ",ret\n,e\n"}},
       ""},
      // The player holds 16 entries.
      {{{"first.lesson",
         ",seq n\n,seq n\n,seq n\n,seq n\n,seq n\n,seq n\n,seq n\n,seq n\n"
         ",seq n\n,g two\n"},
        {"two.lesson", ",seq n\n,seq n\n,seq n\n,seq n\n,seq n\n,seq n\n,seq n\n,seq n\n,e\n"}},
       "two.lesson:8:2: error: too many sequences: 16 entries are stored already, by first, "
       "two\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lessons.begin()->second);
    EXPECT_EQ(check_output(c.lessons), c.expected);
  }
}

// Capitals under map that a learner's accented letters never match: a Greek word without
// its tonos, German SS for ß; written with them, or in a word without a tonos, quiet.
TEST(KitCheck, NotesCapitalsThatDropWhatTheSetHolds) {
  struct Case {
    const char* charset;
    const char* first;
    const char* expected;
  };
  const Case cases[] = {
      {"charset iso-8859-7\n", ",i \"ΑΘΗΝΑ\" e\n,map ga\n",
       "first.lesson:1:4: warning: the answer string \"ΑΘΗΝΑ\" is written in capitals without "
       "a tonos, but upper-casing keeps the tonos that is typed (ή becomes Ή): the word typed "
       "with its tonos never matches; write the tonos on its capital (Ά Έ Ή Ί Ό Ύ Ώ)\n"},
      {"charset iso-8859-7\n", ",map sa \"ΝΑΙ ΟΧΙ\" ga\n,e\n",
       "first.lesson:1:9: warning: the expected answer \"ΝΑΙ ΟΧΙ\" is written in capitals "
       "without a tonos, but upper-casing keeps the tonos that is typed (ή becomes Ή): the word "
       "typed with its tonos never matches; write the tonos on its capital (Ά Έ Ή Ί Ό Ύ Ώ)\n"},
      {"charset iso-8859-7\n", ",i \"ΑΘΉΝΑ\" e\n,i \"ΚΑΙ\" e\n,i \"ΠΑΡΙΣ\" e\n,ga\n", ""},
      {"charset iso-8859-7\n", ",i \"ΑΘΉΝΑ\" e\n,i \"ΚΑΙ\" e\n,map ga\n", ""},
      {"charset windows-1252\nlanguage de\n", ",i \"GRÖSSE\" e\n,map ga\n",
       "first.lesson:1:4: warning: the answer string \"GRÖSSE\" matches only a typed ss: ß has "
       "no capital and stays as typed under map (größe becomes GRÖßE); where the word is spelt "
       "with ß, write it with ß (\"GRÖßE\")\n"},
      {"charset windows-1252\nlanguage de\n", ",i \"GRÖßE\" e\n,map ga\n", ""},
      {"charset windows-1252\nlanguage fr\n", ",i \"MISSISSIPPI\" e\n,map ga\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(check_output({{"charset.lsn", c.charset}, {"first.lesson", c.first}}), c.expected);
  }
}

// A folder the player plays from needs each source packed, and packed since it changed.
TEST(KitCheck, FindsStoredLessonsMissingOrOlderThanTheirSources) {
  ScratchDir dir;
  dir.write("config.lsn", config_24_rows());
  dir.write("first.lesson", ",g next\n");
  dir.write("first.x", pack_lesson(",g next\n").output);
  dir.write("next.lesson", ",e\n");
  struct timespec old_times[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "first.x").c_str(), old_times, 0), 0);
  std::ostringstream out, err;
  run_subcommand(kCheckCommand, {dir.path()}, out, err);
  EXPECT_EQ(dir.relative(out.str()),
            "first.lesson: warning: first.x is older than this source, so the player shows the "
            "old text; lectern-kit pack first.lesson makes it again\n"
            "next.lesson: warning: no stored lesson next.x beside it, so the player cannot open "
            "it; lectern-kit pack next.lesson makes it\n"
            "checked 2 lessons: 0 errors, 2 warnings\n");
  // Packed again, both are quiet; a folder of sources alone cannot be played.
  dir.write("first.x", pack_lesson(",g next\n").output);
  dir.write("next.x", pack_lesson(",e\n").output);
  std::ostringstream again;
  run_subcommand(kCheckCommand, {dir.path()}, again, err);
  EXPECT_EQ(again.str(), "checked 2 lessons: 0 errors, 0 warnings\n");
  unlink((dir / "first.x").c_str());
  unlink((dir / "next.x").c_str());
  std::ostringstream sources;
  run_subcommand(kCheckCommand, {dir.path()}, sources, err);
  EXPECT_EQ(dir.relative(sources.str()),
            "first.lesson: warning: no stored lesson first.x beside it, so the player cannot "
            "open it; lectern-kit pack first.lesson makes it\n"
            "next.lesson: warning: no stored lesson next.x beside it, so the player cannot open "
            "it; lectern-kit pack next.lesson makes it\n"
            "checked 2 lessons: 0 errors, 2 warnings\n");
  // Without config.lsn nor stored lessons, the folder is not one the player plays from.
  unlink((dir / "config.lsn").c_str());
  std::ostringstream no_config;
  run_subcommand(kCheckCommand, {dir.path()}, no_config, err);
  EXPECT_EQ(no_config.str().find("no stored lesson"), std::string::npos) << no_config.str();
}

}  // namespace
}  // namespace lectern::kit_test
