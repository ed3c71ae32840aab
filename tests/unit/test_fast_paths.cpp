// test_fast_paths.cpp: the shortcuts taken for speed give exactly what the long way gives:
// lines read from a file's buffer, and runs of plain characters on the screen record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "course_fixture.h"
#include "screen/screen_record.h"

namespace lectern::testing {
namespace {

struct ReadLine {
  long length;
  std::string text;
  bool operator==(const ReadLine&) const = default;
};

std::vector<ReadLine> read_all(TextStream& s) {
  std::vector<ReadLine> out;
  char buffer[kLineBufferSize];
  for (long n; (n = read_lesson_line(buffer, sizeof buffer, s)) >= 0;) out.push_back({n, buffer});
  return out;
}

// A stored file whose lines cross the end of the stream's first buffer-full at every offset
// near it (one seed each), with CR LF pairs, overlong lines, and an end mark or a last line
// without its NUL.
std::string awkward_file(int seed, bool end_mark) {
  std::string text;
  for (int k = 0; text.size() < kStreamBufferSize + 5000; k++) {
    int length = (k * 37 + seed) % 140 + 1;
    // Characters from '0' to 'W' never scramble to a NUL, a newline or an end mark at
    // these positions.
    text += std::string(static_cast<size_t>(length), static_cast<char>('0' + k % 40)) + "\n";
  }
  std::string file = scramble(text);
  // A carriage return before some of the newlines, as files copied from the PC have.
  for (size_t i = static_cast<size_t>(seed); i < file.size(); i += 311) {
    if (file[i] == '\n') file.insert(i, "\r");
  }
  file += end_mark ? "\x9e\x1a" : "\x9e\x9c";
  return file;
}

TEST(FastPaths, LinesFromAFileBufferEqualLinesFromMemory) {
  for (int seed = 0; seed < 40; seed++) {
    for (bool end_mark : {false, true}) {
      std::string file = awkward_file(seed, end_mark);
      TextStream memory;
      stream_open_memory(memory, reinterpret_cast<const unsigned char*>(file.data()), file.size());
      std::vector<ReadLine> want = read_all(memory);

      char path[] = "/tmp/lectern-fast-XXXXXX";
      int fd = mkstemp(path);
      ASSERT_GE(fd, 0);
      unlink(path);
      ASSERT_EQ(write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
      ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
      TextStream from_file;
      stream_open_fd(from_file, fd);
      EXPECT_EQ(read_all(from_file), want) << "seed " << seed;
      EXPECT_EQ(stream_get(from_file), -1);
      stream_close(from_file);
    }
  }
}

TEST(FastPaths, ScreenRunsShowAsCharacterByCharacter) {
  const std::string texts[] = {"plain words", std::string(200, 'x'), std::string(79, 'y') + "z",
                               "~ !"};
  const int starts[][2] = {{0, 0}, {3, 50}, {10, 78}, {10, 79}, {24, 0}, {24, 75}};
  for (const std::string& text : texts) {
    for (const auto& at : starts) {
      static ScreenRecord runs, singles;
      for (ScreenRecord* s : {&runs, &singles}) {
        s->reset(25);
        s->set_cursor(at[0], at[1]);
      }
      for (size_t i = 0; i < text.size();) {
        int done = runs.put_run(text.data() + i, static_cast<int>(text.size() - i));
        if (done == 0) {  // the character that wraps goes the long way
          runs.put(text[i]);
          done = 1;
        }
        i += static_cast<size_t>(done);
      }
      for (char c : text) singles.put(c);
      EXPECT_EQ(runs.to_string(), singles.to_string()) << text << " at " << at[0] << "," << at[1];
      EXPECT_EQ(runs.row, singles.row);
      EXPECT_EQ(runs.col, singles.col);
      EXPECT_EQ(runs.scrolls, singles.scrolls);
    }
  }
  ScreenRecord none;
  none.reset(0);
  EXPECT_EQ(none.put_run("abc", 3), 0);
}

}  // namespace
}  // namespace lectern::testing
