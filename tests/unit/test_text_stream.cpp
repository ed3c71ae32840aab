// test_text_stream.cpp: the text-mode byte stream, the unscrambling line reader and the
// look-up of lesson files in a directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "course_fixture.h"

namespace lectern::testing {
namespace {

// Every byte the stream delivers until it reports the end, then three more reads.
std::vector<int> drain(TextStream& s) {
  std::vector<int> out;
  // A zero byte counts as data, since only a negative result ends the loop; the NUL row of the
  // table depends on this.
  for (int b; (b = stream_get(s)) >= 0;) out.push_back(b);
  // The end has to be permanent: further reads keep returning -1 instead of running on into bytes
  // behind a 0x1A.
  for (int i = 0; i < 3; i++) EXPECT_EQ(stream_get(s), -1);
  return out;
}

// Each char is widened to int as it stands. Where char is signed, bytes from 0x80 up would turn
// negative and could not equal what the stream returns, so the expected strings passed here stay
// below 0x80.
std::vector<int> codes(const std::string& bytes) {
  return std::vector<int>(bytes.begin(), bytes.end());
}

struct StreamCase {
  std::string raw;
  std::string delivered;
};

// A carriage return is dropped only when a line feed follows directly. In "\r\r\n" the first one
// is delivered and the second merges with the line feed, while in "\r\x1a\n" the 0x1A comes
// between, so the return is delivered and the stream ends. The NUL row needs its explicit length,
// and the literal "ab\x1a" is split because the hex escape would otherwise swallow the "cd".
const StreamCase kStreamCases[] = {
    {"ab", "ab"},
    {"a\r\nb", "a\nb"},
    {"\r", "\r"},
    {"\rx", "\rx"},
    {"\r\r\n", "\r\n"},
    {"\n\r", "\n\r"},
    {std::string("a\0\0b", 4), std::string("a\0\0b", 4)},
    {"ab\x1a"
     "cd",
     "ab"},
    {"\r\x1a\n", "\r"},
    {"\x1a", ""},
    {"", ""},
};

TEST(TextStream, DeliversBytesWithCrLfAsLfAndStopsAt1A) {
  for (const StreamCase& c : kStreamCases) {
    TextStream s;
    stream_open_memory(s, reinterpret_cast<const unsigned char*>(c.raw.data()), c.raw.size());
    EXPECT_EQ(drain(s), codes(c.delivered)) << ::testing::PrintToString(c.raw);
  }
}

// Owns a scratch directory and an open descriptor on it. Tests declare it before the
// DirectoryFiles that uses fd(), so the descriptor outlives that object.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/lectern-test-XXXXXX";
    path_ = mkdtemp(pattern);
    fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
  }
  ~TempDir() {
    close(fd_);
    // Removal has to be recursive because tests also create a subdirectory and a pipe. The quotes
    // are sufficient since the path comes from the fixed pattern above.
    std::string cmd = "rm -rf '" + path_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  // Truncates an existing file, so a loop can reuse one name for case after case. The name is
  // resolved relative to the directory and may contain a slash, provided the subdirectory exists.
  // A failed ASSERT leaves only this helper, not the calling test.
  void write(const std::string& name, const std::string& bytes) {
    int fd = openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }
  int fd() const { return fd_; }

 private:
  std::string path_;
  int fd_;
};

TEST(TextStream, ReadsFilesThroughItsBufferWithTheSameRules) {
  TempDir dir;
  // A carriage return at the end of one buffer-full and its line feed at the start of the next.
  std::string big(kStreamBufferSize - 1, 'q');
  // With kStreamBufferSize - 1 letters in front, the return is the last byte of the first
  // buffer-full, so the stream must look into the next one before deciding to drop it. The final
  // return has nothing after it and must still be delivered.
  big += "\r\nz\r";
  std::string want(kStreamBufferSize - 1, 'q');
  want += "\nz\r";
  dir.write("big.x", big);
  DirectoryFiles files(dir.fd());
  for (const StreamCase& c : kStreamCases) {
    dir.write("case.x", c.raw);
    TextStream s;
    ASSERT_TRUE(files.open("case.x", s));
    EXPECT_EQ(drain(s), codes(c.delivered)) << ::testing::PrintToString(c.raw);
    stream_close(s);
  }
  TextStream s;
  ASSERT_TRUE(files.open("big.x", s));
  EXPECT_EQ(drain(s), codes(want));
  stream_close(s);
}

TEST(TextStream, AClosedStreamDeliversNothingMore) {
  TempDir dir;
  std::string file = stored_line("one\n") + stored_line("two\n");
  dir.write("two.x", file);
  DirectoryFiles files(dir.fd());
  TextStream on_disk;
  ASSERT_TRUE(files.open("two.x", on_disk));
  TextStream in_memory;
  stream_open_memory(in_memory, reinterpret_cast<const unsigned char*>(file.data()), file.size());
  for (TextStream* s : {&on_disk, &in_memory}) {
    char buffer[kLineBufferSize];
    // "one\n" gives 4, and "two\n" is deliberately left unread: the -1 results below then come
    // from closing the stream and not from reaching the end of the data.
    EXPECT_EQ(read_lesson_line(buffer, sizeof buffer, *s), 4);
    stream_close(*s);
    EXPECT_FALSE(s->is_open);
    EXPECT_EQ(read_lesson_line(buffer, sizeof buffer, *s), -1);
    EXPECT_EQ(stream_get(*s), -1);
    stream_close(*s);  // closing again does nothing
  }
}

TEST(LessonFiles, LooksNamesUpExactlyThenWithoutCaseAndRefusesPaths) {
  TempDir dir;
  dir.write("first.x", "lower");
  // Needs a file system that tells case apart; otherwise this write would replace the contents of
  // first.x.
  dir.write("FIRST.X", "upper");
  dir.write("OTHER.X", "other");
  ASSERT_EQ(mkdirat(dir.fd(), "sub.x", 0755), 0);
  dir.write("sub.x/in.x", "inside");
  // Opening a pipe for reading normally blocks until a writer appears, so a look-up that did not
  // refuse it could hang here instead of failing.
  ASSERT_EQ(mkfifoat(dir.fd(), "pipe.x", 0644), 0);
  // A null content means the open must fail. "First.x" matches neither spelling exactly, and of
  // the two caseless matches the lower-case file is expected. A drive prefix such as "b:" is
  // ignored, which leaves "b:" alone as an empty name.
  const std::pair<const char*, const char*> cases[] = {
      {"first.x", "lower"},    {"FIRST.X", "upper"},     {"First.x", "lower"},
      {"other.x", "other"},    {"b:other.x", "other"},   {"B:FIRST.X", "upper"},
      {"sub.x/in.x", nullptr}, {"sub.x\\in.x", nullptr}, {"sub.x", nullptr},
      {"pipe.x", nullptr},     {"missing.x", nullptr},   {"", nullptr},
      {"..", nullptr},         {"b:", nullptr},
  };
  DirectoryFiles files(dir.fd());
  for (const auto& [name, content] : cases) {
    // Zeroed because stream_close below also runs when the open was refused.
    TextStream s{};
    bool opened = files.open(name, s);
    EXPECT_EQ(opened, content != nullptr) << name;
    if (opened && content != nullptr) {
      std::string got;
      for (int b; (b = stream_get(s)) >= 0;) got += static_cast<char>(b);
      EXPECT_EQ(got, content) << name;
    }
    stream_close(s);
  }
}

TEST(LessonFiles, ACourseCopiedFromThePcRunsFromItsDirectory) {
  TempDir dir;
  dir.write("CONFIG.LSN", config_bytes(25, 1));
  // The names on disk differ in case from those asked for: the player starts with first.x, and
  // "b:NEXT" has to lose its prefix and then find Next.X.
  dir.write("FIRST.X", scramble("Start\n,g b:NEXT\n"));
  dir.write("Next.X", scramble("Next\n,e\n"));
  PlayerState ps{};
  MemoryConsole console;
  DirectoryFiles files(dir.fd());
  ps.console = &console;
  ps.files = &files;
  FatalError outcome = run_player(ps);
  // A normal end also arrives as a FatalError; status 0 is what tells it from a failure.
  EXPECT_STREQ(outcome.message, "\nend of display\n");
  EXPECT_EQ(outcome.status, 0);
  // "Start\n" is 6 characters and "Next\n" is 5, so 11 cover both rows.
  EXPECT_EQ(console.screen().to_string().substr(0, 11), "Start\nNext\n");
  EXPECT_FALSE(ps.lesson_file.is_open);
}

struct LineCase {
  const char* name;
  std::string file;
  std::vector<std::string> lines;  // read before the end of data
};

TEST(ReadLessonLine, UnscramblesEachLineFromPositionZero) {
  // A stored byte is 255 minus the sum of the character and its position. For "abc", 0x61+0,
  // 0x62+1 and 0x63+2 give 0x9E, 0x9C and 0x9A. A newline is stored as itself but still takes up a
  // position, so in "a\nb\n" the b sits at 2 and becomes 0x9B. The NUL ends a line, after which
  // positions restart at 0.
  const LineCase cases[] = {
      {"a NUL alone is an empty line", std::string(1, '\0'), {""}},
      {"the three letters and a newline", std::string("\x9e\x9c\x9a\n\0", 5), {"abc\n"}},
      {"CR LF counts as one newline", std::string("\x9e\x9c\x9a\r\n\0", 6), {"abc\n"}},
      {"a newline in the middle counts its position", std::string("\x9e\n\x9b\n\0", 5), {"a\nb\n"}},
      {"lines start again at position 0",
       stored_line("ab\n") + stored_line("ab\n"),
       {"ab\n", "ab\n"}},
      {"high characters", stored_line("\xc8\xff\x80\n"), {"\xc8\xff\x80\n"}},
      {"a 0x1A ends the file and drops the line in progress",
       stored_line("ab\n") + "\x9e\x1a" + stored_line("zz\n"),
       {"ab\n"}},
      {"a last line without its NUL is dropped", stored_line("ab\n") + "\x9e\x9c", {"ab\n"}},
      {"a closing 0x1A after the last NUL", stored_line("ab\n") + "\x1a", {"ab\n"}},
  };
  for (const LineCase& c : cases) {
    TextStream s;
    stream_open_memory(s, reinterpret_cast<const unsigned char*>(c.file.data()), c.file.size());
    std::vector<std::string> lines;
    char buffer[kLineBufferSize];
    // An empty line returns 0 and must be collected, so only a negative count stops the loop.
    for (long n; (n = read_lesson_line(buffer, sizeof buffer, s)) >= 0;) {
      EXPECT_EQ(n, static_cast<long>(std::string(buffer).size())) << c.name;
      lines.push_back(buffer);
    }
    EXPECT_EQ(lines, c.lines) << c.name;
    for (int again = 0; again < 2; again++) {  // once ended, the file stays ended
      EXPECT_EQ(read_lesson_line(buffer, sizeof buffer, s), -1) << c.name;
    }
  }
}

TEST(ReadLessonLine, ReadsAnOverlongLineToItsEndWithoutOverrunningTheBuffer) {
  std::string line;
  // Letters that a stored line can hold at their positions (none scrambles to 0x00,
  // 0x0A, 0x0D or 0x1A).
  for (int i = 0; i < 300; i++) {
    int c = 'a' + i % 26;
    // These sums are the ones that would be stored as 0x00, 0x0A, 0x0D and 0x1A, which the reader
    // treats specially. At i = 118 the letter is 'o' (111), the sum is 229, and 'p' is used
    // instead.
    while ((c + i) % 256 == 255 || (c + i) % 256 == 245 || (c + i) % 256 == 242 ||
           (c + i) % 256 == 229) {
      c++;
    }
    line += static_cast<char>(c);
  }
  std::string file = stored_line(line) + stored_line("next\n");
  TextStream s;
  stream_open_memory(s, reinterpret_cast<const unsigned char*>(file.data()), file.size());
  std::vector<char> buffer(kLineBufferSize);  // exactly the size: ASan sees any overrun
  // The result is the full length of the line, not the number of characters kept; the buffer holds
  // the first kLineBufferSize - 1 and a NUL.
  EXPECT_EQ(read_lesson_line(buffer.data(), kLineBufferSize, s), 300);
  EXPECT_EQ(std::string(buffer.data()), line.substr(0, kLineBufferSize - 1));
  // Getting "next\n" here proves that the tail of the long line was consumed and not left to be
  // returned as a line of its own.
  EXPECT_EQ(read_lesson_line(buffer.data(), kLineBufferSize, s), 5);
  EXPECT_STREQ(buffer.data(), "next\n");
}

}  // namespace
}  // namespace lectern::testing
