// test_lesson_source.cpp: the lesson source notation, pack and unpack, and their files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/cli/subcommands.h"
#include "kit/course/file_io.h"
#include "kit/formats/pack_unpack.h"

namespace lectern {
namespace {

using std::string;

// Takes ints so that sums such as 255 - 'b' - 2 and values above 0x7F need no cast at the call.
// Zero bytes are kept, where a plain C string literal would be cut at the first one.
string bytes(std::initializer_list<int> list) {
  string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// Source, the stored bytes it packs to, and the source that unpacking those bytes writes.
struct PackCase {
  const char* name;
  string source;
  string stored;
  // The empty source is also written as "" here, which still works because falling back to source
  // gives the same empty text.
  string unpacked;  // empty: the same as source
};

// Each case is checked three ways: source to stored bytes, stored bytes to source, and that source
// packed again. A character is stored as 255 minus its code minus its position in the line, so
// "abc" gives 255-97-0 = 0x9E, 255-98-1 = 0x9C and 255-99-2 = 0x9A. The newline is stored
// unchanged as 0x0A, and 0x00 ends the line.
TEST(LessonSource, PacksAndUnpacksTheNotation) {
  const string x84(84, 'x');
  string x84_stored;
  // The stored values run from 135 down to 52, so none of them collides with 0x00, 0x0A, 0x0D or
  // 0x1A. With its newline the line is 85 bytes, the longest that packs.
  for (int i = 0; i < 84; i++) x84_stored.push_back(static_cast<char>(255 - 'x' - i));
  const PackCase cases[] = {
      {"three letters", "abc\n", bytes({0x9E, 0x9C, 0x9A, 0x0A, 0x00}), ""},
      {"no file, no lines", "", "", ""},
      {"an empty line", "\n", bytes({0x0A, 0x00}), ""},
      {"each line from position 0", "ab\nab\n", bytes({0x9E, 0x9C, 0x0A, 0, 0x9E, 0x9C, 0x0A, 0}),
       ""},
      {"final backslash: no newline byte", "a\\\n", bytes({0x9E, 0x00}), ""},
      {"a NUL alone", "\\\n", bytes({0x00}), ""},
      {"newline inside a line counts a position", "a\\x0Ab\n",
       bytes({0x9E, 0x0A, 255 - 'b' - 2, 0x0A, 0x00}), ""},
      {"lower-case hex", "\\xc8\n", bytes({255 - 0xC8, 0x0A, 0x00}), "\\xC8\n"},
      {"CR LF source", "abc\r\n", bytes({0x9E, 0x9C, 0x9A, 0x0A, 0x00}), "abc\n"},
      {"missing final line break", "abc", bytes({0x9E, 0x9C, 0x9A, 0x0A, 0x00}), "abc\n"},
      {"literal backslashes", "\\y\\x4\\xG1\n",
       bytes({255 - '\\', 255 - 'y' - 1, 255 - '\\' - 2, 255 - 'x' - 3, 255 - '4' - 4,
              255 - '\\' - 5, 255 - 'x' - 6, 255 - 'G' - 7, 255 - '1' - 8, 0x0A, 0x00}),
       ""},
      {"backslash before x and hex digits", "\\x5Cx41\n",
       bytes({255 - '\\', 255 - 'x' - 1, 255 - '4' - 2, 255 - '1' - 3, 0x0A, 0x00}), ""},
      {"backslash at the end of a line", "a\\x5C\n", bytes({0x9E, 255 - '\\' - 1, 0x0A, 0x00}), ""},
      {"CR at the end of a line", "a\\x0D\n", bytes({0x9E, 255 - 0x0D - 1, 0x0A, 0x00}), ""},
      {"control codes are written as escapes", "\x01\t\x7F\n",
       bytes({255 - 1, 255 - 9 - 1, 255 - 0x7F - 2, 0x0A, 0x00}), "\\x01\t\\x7F\n"},
      {"a scrambled 0x0D not before a newline", "\\xF2a\n",
       bytes({0x0D, 255 - 'a' - 1, 0x0A, 0x00}), ""},
      {"85 bytes with the newline", x84 + "\n", x84_stored + "\n" + string(1, '\0'), ""},
  };
  for (const PackCase& c : cases) {
    SCOPED_TRACE(c.name);
    Conversion packed = pack_lesson(c.source);
    // The streamed message is evaluated only on failure, so diagnostics[0] is not touched when the
    // list is empty.
    ASSERT_TRUE(packed.ok()) << format_diagnostic("f", packed.diagnostics[0]);
    EXPECT_EQ(packed.output, c.stored);
    Conversion unpacked = unpack_lesson(c.stored);
    EXPECT_TRUE(unpacked.diagnostics.empty());
    EXPECT_EQ(unpacked.output, c.unpacked.empty() ? c.source : c.unpacked);
    // Unpacking may normalise the source, as \xc8 becomes \xC8 and CR LF becomes LF, but packing
    // the result must give the same bytes again.
    EXPECT_EQ(pack_lesson(unpacked.output).output, c.stored);
  }
}

// These stored forms are ones pack does not write itself, so only the unpacking direction is
// compared. The lone CR at position 0 reads as 255-13-0 = 0xF2, and the backslash at the end of
// its source line says that no newline byte was stored.
TEST(LessonSource, UnpackReadsStoredFilesAsThePlayerDoes) {
  struct Case {
    const char* name;
    string stored;
    string source;
  };
  const Case cases[] = {
      {"CR LF newline", bytes({0x9E, 0x9C, 0x9A, 0x0D, 0x0A, 0x00}), "abc\n"},
      {"a closing 0x1A, and what follows it", bytes({0x9E, 0x0A, 0x00, 0x1A, 0x9E, 0x00}), "a\n"},
      {"a partial last line is dropped", bytes({0x9E, 0x0A, 0x00, 0x9E, 0x0A}), "a\n"},
      {"a lone CR is a character", bytes({0x0D, 0x00}), "\\xF2\\\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Conversion unpacked = unpack_lesson(c.stored);
    EXPECT_TRUE(unpacked.ok());
    EXPECT_EQ(unpacked.output, c.source);
  }

  // Lines the player reads but pack refuses are kept whole and warned about: one too long,
  // and a CR kept apart from its newline by a CR LF after it.
  string long_line;
  // The values run from 134 down to 35, so the line holds no terminator or newline by accident.
  // Its 100 characters pass the 85-byte limit, and the warning therefore points at column 86.
  for (int i = 0; i < 100; i++) long_line.push_back(static_cast<char>(255 - 'y' - (i & 0xFF)));
  // Here name is also the expected start of the warning. In the second case the later CR belongs
  // to the newline and the first one is a character; packed again, that 0xF2 would become a 0x0D
  // directly before 0x0A and be read as part of the newline.
  const Case kept[] = {
      {"l.x:1:86: warning: line too long", long_line + string(1, '\0'), string(100, 'y') + "\\\n"},
      {"l.x:1:1: warning: character 0xF2 at position 0 cannot be stored",
       bytes({0x0D, 0x0D, 0x0A, 0x00}), "\\xF2\n"},
  };
  for (const Case& c : kept) {
    SCOPED_TRACE(c.name);
    Conversion unpacked = unpack_lesson(c.stored);
    // A warning leaves ok() true, and the output is still complete; only the errors in the next
    // test make a conversion fail.
    EXPECT_TRUE(unpacked.ok());
    EXPECT_EQ(unpacked.output, c.source);
    ASSERT_EQ(unpacked.diagnostics.size(), 1u);
    string warning = format_diagnostic("l.x", unpacked.diagnostics[0]);
    EXPECT_EQ(warning.rfind(c.name, 0), 0u) << warning;
    EXPECT_NE(warning.find("the player reads it, but pack refuses it"), string::npos);
  }
}

TEST(LessonSource, RefusesWhatCannotBeStored) {
  struct Case {
    string source;
    const char* diagnostic;
  };
  // The refused characters are those whose stored byte would mean something else at that position:
  // 0xFE at position 1 gives 255-254-1 = 0x00, and 0xF4 at position 1 gives 0x0A. Columns count
  // source characters while positions count stored ones, so after the four characters of \xC8 the
  // next escape is at column 5 but position 1.
  const Case cases[] = {
      {string(85, 'x') + "\n", "1:86: error: line too long: 86 bytes"},
      {"ok\n" + string(86, 'x') + "\\\n", "2:86: error: line too long: 86 bytes"},
      {"a\\x00b\n",
       "1:2: error: character 0x00 at position 1 cannot be stored: a line cannot hold"},
      {"\\xFF\n",
       "1:1: error: character 0xFF at position 0 cannot be stored: it would be stored as 0x00"},
      {"\\xC8\\xFE\n",
       "1:5: error: character 0xFE at position 1 cannot be stored: it would be "
       "stored as 0x00"},
      {"a\\xF4\n",
       "1:2: error: character 0xF4 at position 1 cannot be stored: it would be stored "
       "as 0x0A"},
      {"\\xE5\n",
       "1:1: error: character 0xE5 at position 0 cannot be stored: it would be stored as 0x1A"},
      {"\\xF2\n",
       "1:1: error: character 0xF2 at position 0 cannot be stored: it would be stored as 0x0D"},
      {"\\xF2\\x0Aa\\\n",
       "1:1: error: character 0xF2 at position 0 cannot be stored: it would be "
       "stored as 0x0D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Conversion packed = pack_lesson(c.source);
    EXPECT_FALSE(packed.ok());
    // A refused source gives no partial output, so a caller has nothing half packed to write.
    EXPECT_TRUE(packed.output.empty());
    ASSERT_EQ(packed.diagnostics.size(), 1u);
    string got = format_diagnostic("f.lesson", packed.diagnostics[0]);
    // rfind with a start of 0 matches only at the beginning, which makes this a prefix test; the
    // rest of the message is left open.
    EXPECT_EQ(got.rfind(string("f.lesson:") + c.diagnostic, 0), 0u) << got;
  }
}

// A scratch directory for the file-level commands.
class PackFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array.
    char templ[] = "/tmp/lectern-pack-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  string path(const string& name) const { return dir_ + "/" + name; }
  void write(const string& name, const string& data) const {
    // The temporary stream closes at the end of the statement, so the data is on disk before a
    // command reads it. Binary mode keeps the bytes as given.
    std::ofstream(path(name), std::ios::binary) << data;
  }
  string read(const string& name) const {
    string data, error;
    // EXPECT is used because ASSERT needs a function that returns void; a failed read marks the
    // test failed and still returns.
    EXPECT_TRUE(read_whole_file(path(name), data, error)) << name << ": " << error;
    return data;
  }
  bool exists(const string& name) const { return access(path(name).c_str(), F_OK) == 0; }
  // The entries of the directory, to see that nothing temporary is left.
  string listing() const {
    string out;
    // The -A option also lists names that start with a dot, so a hidden temporary file would show
    // up.
    FILE* p = popen(("ls -A '" + dir_ + "'").c_str(), "r");
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
  }
  int run(const Subcommand& command, std::vector<string> args) {
    // Both streams are emptied first, so out_ and err_ hold the text of the latest command only.
    out_.str("");
    err_.str("");
    return run_subcommand(command, args, out_, err_);
  }

  string dir_;
  std::ostringstream out_, err_;
};

TEST_F(PackFiles, PacksBesideOrIntoADirectoryAndUnpacksBack) {
  write("first.lesson", "abc\n");
  EXPECT_EQ(run(kPackCommand, {path("first.lesson")}), 0) << err_.str();
  EXPECT_EQ(read("first.x"), bytes({0x9E, 0x9C, 0x9A, 0x0A, 0x00}));

  ASSERT_EQ(mkdir(path("out").c_str(), 0755), 0);
  EXPECT_EQ(run(kPackCommand, {"-o", path("out"), path("first.lesson")}), 0) << err_.str();
  EXPECT_EQ(read("out/first.x"), read("first.x"));
  struct stat st;
  ASSERT_EQ(stat(path("out/first.x").c_str(), &st), 0);
  // The mask covers the read bits of group and others: mode 0644 passes, while a file left at 0600
  // would fail.
  EXPECT_NE(st.st_mode & 0044, 0u) << "a packed lesson is readable by others, as usual";

  // The extension is matched without regard to case, and the stem keeps its own, so FIRST.X
  // becomes FIRST.lesson.
  write("FIRST.X", bytes({0x9E, 0x0A, 0x00}));
  EXPECT_EQ(run(kUnpackCommand, {"-o", path("out"), path("FIRST.X")}), 0) << err_.str();
  EXPECT_EQ(read("out/FIRST.lesson"), "a\n");
  EXPECT_EQ(listing(), "FIRST.X\nfirst.lesson\nfirst.x\nout\n");
}

TEST_F(PackFiles, ARefusedFileIsReportedAndNothingIsWritten) {
  write("good.lesson", "fine\n");
  // The bad character is the fifth of its line, at position 4, where 255-251-4 = 0 would end the
  // line early. The refused file is named first in the command, which shows that the run goes on
  // to the good one and still returns 1.
  write("bad.lesson", "ok\nnot \\xFB\n");
  write("bad.x", "old");
  EXPECT_EQ(run(kPackCommand, {path("bad.lesson"), path("good.lesson")}), 1);
  EXPECT_EQ(err_.str(), path("bad.lesson") +
                            ":2:5: error: character 0xFB at position 4 cannot be stored: it "
                            "would be stored as 0x00, which ends the line\n");
  EXPECT_EQ(read("bad.x"), "old");
  EXPECT_TRUE(exists("good.x")) << "other files are still packed";
  EXPECT_EQ(listing(), "bad.lesson\nbad.x\ngood.lesson\ngood.x\n");

  EXPECT_EQ(run(kPackCommand, {path("missing.lesson")}), 1);
  EXPECT_EQ(err_.str().rfind(path("missing.lesson") + ": error: cannot read: ", 0), 0u);
  EXPECT_EQ(run(kPackCommand, {"-o", path("nowhere"), path("good.lesson")}), 1);
  EXPECT_NE(err_.str().find(": error: cannot write: "), string::npos);
}

TEST_F(PackFiles, UsageErrors) {
  // In order: no file at all, -o without its value, an unknown option, a name that is not a lesson
  // source, and -o with a directory but no file. Usage errors return 2, where a file that fails
  // returns 1.
  const std::vector<string> cases[] = {
      {}, {"-o"}, {"--bogus", "a.lesson"}, {"notes.txt"}, {"-o", "d"},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(run(kPackCommand, args), 2);
    EXPECT_EQ(err_.str().rfind("lectern-kit pack: ", 0), 0u) << err_.str();
  }
  EXPECT_EQ(run(kUnpackCommand, {"a.lesson"}), 2);
  EXPECT_EQ(run(kPackCommand, {"--help"}), 0);
  EXPECT_EQ(out_.str().rfind("Usage: lectern-kit pack", 0), 0u);
}

}  // namespace
}  // namespace lectern
