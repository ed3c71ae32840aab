// test_kit_check_rows.cpp: lectern-kit check works out the lowest row a course writes to
// (text, messages, answers, stored texts) and warns when config.lsn asks for more rows than
// an 80 x 24 terminal has although the course would fit it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "kit/cli/subcommands.h"
#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

// Writes small courses into a scratch folder, runs the check subcommand on them and looks for the
// warning that config.lsn asks for more rows than the course uses. The first test takes that one
// line out of the output, so a case may draw other diagnostics without failing. The second
// compares the whole report on the bundled lessons, then swaps in a 25-row config to see the
// warning appear. Both get their expected text from the same helper, and their configs differ from
// the shared 24-row one in the first byte alone.
std::string config_rows(int rows) {
  std::string config = config_24_rows();
  // Byte 0 holds the number of rows, so the other bytes stay valid as they are.
  config[0] = static_cast<char>(rows);
  return config;
}

// The two numbers count differently: the lowest row counts from 0, while the rows asked for are a
// total. A course that reaches row 20 needs 21 rows. The closing newline belongs to the text
// compared.
std::string warning(int lowest, int rows) {
  return "config.lsn: warning: the course writes no lower than row " + std::to_string(lowest) +
         "; config.lsn asks for " + std::to_string(rows) +
         " rows, so an 80x24 terminal cannot start it\n";
}

// With 25 rows the bottom row is 24, and a course that may reach it gets no warning. Line feeds
// count as well: A and B from row 21 fill 21 and 22 and leave the cursor on 23, so 23 is reported,
// while the same text from row 22 ends on 24 and is silent.
TEST(KitCheckRows, WarnsOfRowsTheCourseNeverWrites) {
  struct Case {
    const char* name;
    int rows;
    std::string first;
    std::string warned;     // "" for none
    std::string next = "";  // a second lesson
  } cases[] = {
      {"a message on row 20, 25 rows", 25, ",pm (20,0) Hint\\\n,e\n", warning(20, 25)},
      {"the same on 24 rows", 24, ",pm (20,0) Hint\\\n,e\n", ""},
      {"the same on 40 rows", 40, ",pm (20,0) Hint\\\n,e\n", warning(20, 40)},
      {"a message whose line feed takes the cursor below", 25, ",pm (22,0) Hint\n,e\n",
       warning(23, 25)},
      {"a message on the bottom row", 25, ",pm (24,0) x\\\n,e\n", ""},
      {"a message wrapped past the last column", 25, ",pm (23,75) wrapped\\\n,e\n", ""},
      {"a line feed written as ^J", 25, ",pm (22,0) ^JHint\\\n,e\n", warning(23, 25)},
      {"text lines, the last one's newline included", 25, ",ps (21,0)\nA\nB\n,e\n",
       warning(23, 25)},
      {"text lines down to the bottom row", 25, ",ps (22,0)\nA\nB\n,e\n", ""},
      {"text lines after a clear", 25, ",n\nA\nB\n,e\n", warning(2, 25)},
      {"an answer of a whole line entry wraps to the next row", 25, ",i \"x\" e\n,ga (22,1)\n,e\n",
       warning(23, 25)},
      {"an answer that can reach the bottom row", 25, ",i \"x\" e\n,ga (23,1)\n,e\n", ""},
      {"an answer at the saved answer position", 25, ",p (20,1)\n,i \"x\" e\n,ga\n,e\n",
       warning(21, 25)},
      {"a sequence: the right answers in a row, then a line entry", 25,
       ",i \"abcdefgh\"\n,i \"x\" end\n,gs (20,0)\n,e\n", warning(21, 25)},
      {"a branch's message", 25, ",i \"y\" pm (22,0) Right\\\n,ga (2,0)\n,e\n", warning(22, 25)},
      {"room made below the text", 25, ",ps (10,0) ms [12]\n,e\n", warning(21, 25)},
      {"text where the lesson before left it: not known", 25, ",ps (2,0)\nA\n,g next\n", "",
       "Wherever the text stood.\n,e\n"},
      {"a stored text that places the text: not known", 25,
       ",smn [1] ps (3,0)\n,ex [1]\n,pm (2,0) x\\\n,e\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.write("config.lsn", config_rows(c.rows));
    dir.write("first.lesson", c.first);
    if (!c.next.empty()) dir.write("next.lesson", c.next);
    std::ostringstream out, err;
    run_subcommand(kCheckCommand, {dir.path()}, out, err);
    std::string got = dir.relative(out.str());
    std::string rows_warning;
    size_t at = got.find("config.lsn: warning: the course writes");
    // The length takes in the newline, to match the helper's text. When no warning is found the
    // string stays empty, which is what the silent cases expect.
    if (at != std::string::npos) rows_warning = got.substr(at, got.find('\n', at) - at + 1);
    EXPECT_EQ(rows_warning, c.warned) << got;
  }
}

// The bundled course fits the commonest terminal, and asks for no more.
TEST(KitCheckRows, TheDemoCourseAsksFor24Rows) {
  ScratchDir dir;
  std::map<std::string, std::string> files;
  // The list is fixed, and its length must agree with the 8 lessons in the report expected below.
  for (const char* name :
       {"first", "capitals", "remedy", "rivers", "hurry", "continents", "oceans", "farewell"}) {
    std::string file = std::string(name) + ".lesson", text, error;
    ASSERT_TRUE(read_whole_file(std::string(LECTERN_SOURCE_DIR) + "/courses/" + file, text, error));
    dir.write(file, text);
    files[file] = text;
  }
  pack_sources_beside(dir, files);
  std::string config, error;
  ASSERT_TRUE(
      read_whole_file(std::string(LECTERN_SOURCE_DIR) + "/courses/config.lsn", config, error));
  dir.write("config.lsn", config);
  std::ostringstream out, err;
  EXPECT_EQ(run_subcommand(kCheckCommand, {dir.path()}, out, err), 0);
  EXPECT_EQ(out.str(), "checked 8 lessons: 0 errors, 0 warnings\n");
  dir.write("config.lsn", config_rows(25));
  std::ostringstream out25, err25;
  run_subcommand(kCheckCommand, {dir.path()}, out25, err25);
  // The lowest row is 21, so the course needs 22 rows and fits the 24 it ships with.
  EXPECT_NE(dir.relative(out25.str()).find(warning(21, 25)), std::string::npos) << out25.str();
}

}  // namespace
}  // namespace lectern::kit_test
