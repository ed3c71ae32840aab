// test_hostile.cpp: hostile configuration and lesson files, odd files in the course
// directory, long lesson switching, key floods, and a standard output that cannot be written.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "course_fixture.h"
#include "terminal/terminal_console.h"

namespace lectern::testing {
namespace {

const char* kShortLesson = "Shown.\n,e\n";

// ---- config.lsn ----------------------------------------------------------------------

// A full configuration: 25 rows, reserved bytes 7 and 8, calibration 250, strings "ab",
// "", "c", "def".
std::string full_config() {
  return std::string("\x19\x07\x08\xfa\x00", 5) +
         std::string(
             "\x02"
             "ab"
             "\x00"
             "\x01"
             "c",
             6) +
         "\x03"
         "def";
}

TEST(HostileConfig, EmptyFileEndsOnTheFirstClear) {
  Course c;
  c.config = "";
  c.lesson("first", kShortLesson).run();
  EXPECT_EQ(c.status(), 1);
  EXPECT_EQ(c.message(), "\nline number too large: 0\n");
}

// Cut after every byte: every field read past the end counts as -1, and the lesson still
// runs once the row count is there.
TEST(HostileConfig, TruncatedAtEveryField) {
  const std::string config = full_config();
  for (size_t cut = 1; cut <= config.size(); cut++) {
    SCOPED_TRACE("config cut to " + std::to_string(cut) + " bytes");
    Course c;
    c.config = config.substr(0, cut);
    c.lesson("first", kShortLesson).run();
    ASSERT_EQ(c.message(), "\nend of display\n");
    EXPECT_EQ(c.row(0), "Shown.");
    const PlayerState& ps = *c.ps;
    EXPECT_EQ(ps.screen_last_row, 24);
    EXPECT_EQ(ps.config_reserved_1, cut > 1 ? 7 : -1);
    EXPECT_EQ(ps.config_reserved_2, cut > 2 ? 8 : -1);
    EXPECT_EQ(ps.delay_unit, cut > 4 ? 1000 : -4);
    // Each string keeps what was there of it; a missing length byte is stored as -1.
    const char* expected[4] = {"ab", "", "c", "def"};
    const size_t string_start[4] = {5, 8, 9, 11};
    for (int k = 0; k < 4; k++) {
      size_t start = string_start[k];
      size_t have = cut > start + 1 ? cut - start - 1 : 0;
      std::string kept = std::string(expected[k]).substr(0, have);
      EXPECT_EQ(ps.config_strings[k][0],
                cut > start ? static_cast<char>(std::strlen(expected[k])) : static_cast<char>(-1))
          << "string " << k;
      EXPECT_STREQ(ps.config_strings[k] + 1, kept.c_str()) << "string " << k;
    }
  }
}

// Lengths of 255 are read whole and kept to 14, so every later string starts in its place.
TEST(HostileConfig, StringLengthsOf255) {
  std::string config = std::string("\x19\x00\x00\xfa\x00", 5);
  const char fill[4] = {'a', 'b', 'c', 'd'};
  for (char f : fill) config += '\xff' + std::string(255, f);
  Course c;
  c.config = config;
  c.lesson("first", kShortLesson).run();
  ASSERT_EQ(c.message(), "\nend of display\n");
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(c.ps->config_strings[k][0], '\xff');
    EXPECT_EQ(std::string(c.ps->config_strings[k] + 1), std::string(14, fill[k]));
  }
}

// 0x1A ends the data where it stands; CR LF reads as one LF byte and shifts what follows.
TEST(HostileConfig, EndOfFileByteAndCrLfInside) {
  struct Case {
    const char* what;
    std::string config;
    const char* message;
    int last_row;
    int reserved_1;
    int delay_unit;
  };
  const Case cases[] = {
      {"0x1A first", std::string("\x1a\x19\x00\x00\xfa\x00", 6), "\nline number too large: 0\n", -2,
       -1, -4},
      {"0x1A in the calibration", std::string("\x19\x05\x00\x1a\x00\x00\x00\x00\x00", 9),
       "\nend of display\n", 24, 5, -4},
      {"CR LF as the row count", std::string("\x0d\x0a\x05\x06\xfa\x00\x00\x00\x00\x00", 10),
       "\nend of display\n", 9, 5, 1000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Course c;
    c.config = k.config;
    c.lesson("first", kShortLesson).run();
    EXPECT_EQ(c.message(), k.message);
    EXPECT_EQ(c.ps->screen_last_row, k.last_row);
    EXPECT_EQ(c.ps->config_reserved_1, k.reserved_1);
    EXPECT_EQ(c.ps->delay_unit, k.delay_unit);
  }
}

// ---- lesson files --------------------------------------------------------------------

// Whatever a file of random bytes happens to say, it ends in a fault of the lesson.
TEST(HostileLesson, RandomBytesEndWithAFaultMessage) {
  for (unsigned seed = 1; seed <= 20; seed++) {
    std::mt19937 random(seed);
    std::string bytes(65536, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    Course c;
    c.raw("first.x", bytes).run();
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + c.message());
    EXPECT_EQ(c.status(), 1);
    EXPECT_GE(c.message().size(), 2u);
    EXPECT_EQ(c.message().front(), '\n');
    EXPECT_EQ(c.message().back(), '\n');
    EXPECT_EQ(c.ps->nesting, 0);
  }
}

TEST(HostileLesson, OneLineOfAMegabyte) {
  Course c;
  // Stored bytes that are neither NUL, newline nor 0x1A: one line of a megabyte.
  c.raw("first.x", std::string(1 << 20, 'A') + '\0').run();
  EXPECT_EQ(c.status(), 1);
  EXPECT_EQ(c.message(), "\nline too long\n");
  EXPECT_EQ(c.row(0), "");
}

TEST(HostileLesson, AMillionEmptyLines) {
  Course c;
  c.raw("first.x", std::string(1000000, '\0')).run();
  EXPECT_EQ(c.status(), 1);
  EXPECT_EQ(c.message(), "\nunexpected end of file\n");
  EXPECT_EQ(c.ps->text_row, 23);
  EXPECT_EQ(c.ps->text_col, -1);
}

TEST(HostileLesson, EndingInsideALine) {
  Course c;
  std::string stored = scramble("Hello\nWorld\n");
  stored.pop_back();  // the last line loses its NUL
  c.raw("first.x", stored).run();
  EXPECT_EQ(c.status(), 1);
  EXPECT_EQ(c.message(), "\nunexpected end of file\n");
  EXPECT_EQ(c.screen().substr(0, 7), "Hello\n\n");
}

// Courses found by fuzzing; each once left the player state inconsistent at the end.
TEST(HostileLesson, FuzzFindings) {
  struct Case {
    const char* what;
    const char* lesson;
    const char* message;
  };
  const Case cases[] = {
      // The level that found the nesting too deep was counted and never given back.
      {"a message that runs itself", ",smn [3] ex [3]\n,ex [3]\n",
       "\ncommands nested too deeply\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Course c;
    c.lesson("first", k.lesson).run();
    EXPECT_EQ(c.status(), 1);
    EXPECT_EQ(c.message(), k.message);
    EXPECT_EQ(c.ps->nesting, 0);
  }
}

// ---- odd files where the course's files should be ------------------------------------

// A scratch course directory, removed with everything in it.
struct TempDir {
  std::string path;
  int fd = -1;
  TempDir() {
    char name[] = "/tmp/lectern-hostile.XXXXXX";
    path = mkdtemp(name);
    fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  ~TempDir() {
    close(fd);
    std::string cmd = "rm -rf '" + path + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string at(const std::string& name) const { return path + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(at(name), std::ios::binary) << bytes;
  }
};

// Runs the player on a course directory (no keys).
FatalError run_directory(const TempDir& dir, int64_t line_budget = 0) {
  auto ps = std::make_unique<PlayerState>();
  MemoryConsole console;
  DirectoryFiles files(dir.fd);
  ps->console = &console;
  ps->files = &files;
  ps->line_budget = line_budget;
  return run_player(*ps);
}

TEST(HostileDirectory, OddFilesInPlaceOfConfigOrLesson) {
  enum Kind { kDirectory, kFifo, kDevice, kEndlessDevice, kDangling };
  struct Case {
    const char* what;
    Kind kind;
    const char* name;  // the file replaced
    const char* message;
  };
  const Case cases[] = {
      {"config is a directory", kDirectory, "config.lsn", "\ncan't open configuration file\n"},
      {"config is a FIFO", kFifo, "config.lsn", "\ncan't open configuration file\n"},
      {"config is a device", kDevice, "config.lsn", "\ncan't open configuration file\n"},
      {"lesson is a directory", kDirectory, "first.x", "\ncan't open file first.x\n"},
      {"lesson is a FIFO", kFifo, "first.x", "\ncan't open file first.x\n"},
      {"lesson is a device", kDevice, "first.x", "\ncan't open file first.x\n"},
      {"lesson is an endless device", kEndlessDevice, "first.x", "\ncan't open file first.x\n"},
      {"lesson is a dangling link", kDangling, "first.x", "\ncan't open file first.x\n"},
      {"next lesson is a FIFO", kFifo, "next.x", "\ncan't open file next.x\n"},
      {"next lesson is a directory", kDirectory, "NEXT.X", "\ncan't open file next.x\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TempDir dir;
    dir.write("config.lsn", config_bytes());
    dir.write("first.x", scramble("First.\n,g next\n"));
    std::string target = dir.at(k.name);
    unlink(target.c_str());
    switch (k.kind) {
      case kDirectory:
        ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
        break;
      case kFifo:
        ASSERT_EQ(mkfifo(target.c_str(), 0644), 0);
        break;
      case kDevice:
        ASSERT_EQ(symlink("/dev/null", target.c_str()), 0);
        break;
      case kEndlessDevice:
        ASSERT_EQ(symlink("/dev/zero", target.c_str()), 0);
        break;
      case kDangling:
        ASSERT_EQ(symlink(dir.at("nowhere").c_str(), target.c_str()), 0);
        break;
    }
    FatalError outcome = run_directory(dir);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_STREQ(outcome.message, k.message);
  }
}

// A regular file whose reads fail (here with EIO) ends like a file that ran out. Mode 000
// cannot stand for this: the tests run as root, who reads such a file anyway.
TEST(HostileDirectory, LessonWhoseReadsFail) {
  TempDir dir;
  dir.write("config.lsn", config_bytes());
  ASSERT_EQ(symlink("/proc/self/mem", dir.at("first.x").c_str()), 0);
  FatalError outcome = run_directory(dir);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_STREQ(outcome.message, "\nunexpected end of file\n");
}

// ---- many lesson switches --------------------------------------------------------------

int open_descriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
  closedir(dir);
  return count - 1;  // the listing's own
}

long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// Two lessons that hand over to each other for ever, by "g" or by an answer that times
// out; upper-case file names take the lookup that lists the directory.
TEST(HostileDirectory, TenThousandSwitchesKeepFilesAndMemoryFlat) {
  struct Case {
    const char* what;
    const char* ping;
    const char* pong;
    const char* pong_file;
  };
  const Case cases[] = {
      {"by g", ",g pong\n", ",g ping\n", "pong.x"},
      {"by g, looked up without case", ",g pong\n", ",g ping\n", "PONG.X"},
      {"by timeouts", ",sa \"x\"\n,ton [1] pong\n,ga\n", ",ton [1] ping\n,sa \"x\"\n,ga\n",
       "pong.x"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TempDir dir;
    dir.write("config.lsn", config_bytes());
    dir.write("first.x", scramble(",g ping\n"));
    dir.write("ping.x", scramble(k.ping));
    dir.write(k.pong_file, scramble(k.pong));
    int lines_per_switch = k.ping[1] == 'g' ? 1 : 3;
    run_directory(dir, 1000 * lines_per_switch);  // warm up
    int fds_before = open_descriptors();
    long rss_before = resident_kib();
    FatalError outcome = run_directory(dir, 10000 * lines_per_switch);
    EXPECT_EQ(outcome.status, kStatusBudget);
    EXPECT_STREQ(outcome.message, "\nline budget spent\n");
    EXPECT_EQ(open_descriptors(), fds_before);
    // Only the exact-name lookups are free of allocation; the sanitizer's quarantine keeps
    // what the directory listing frees, so memory is judged on those alone.
    if (k.pong_file[0] == 'p') {
      EXPECT_LT(resident_kib() - rss_before, 256);
    }
  }
}

// ---- key floods -------------------------------------------------------------------------

// 100,000 keys typed ahead into a question judged against branches: typing stops at 79
// characters, the wrong answer is blanked whole, and the right one after it is taken.
TEST(HostileKeys, FloodIntoABranchQuestion) {
  Course c;
  c.lesson("first",
           ",smn [1] pm (20,0) No.\n"
           ",i \"PARIS\" pm (21,0) Yes.\n"
           ",map\n"
           ",ga (10,0) [1]\n"
           "After.\n,e\n");
  std::string flood = std::string(100000 - 7, 'x') + "\rparis\r";
  c.keys(flood).run();
  EXPECT_EQ(c.message(), "\nend of display\n");
  EXPECT_EQ(c.row(10), "paris");
  EXPECT_EQ(c.row(21), "Yes.");
  EXPECT_EQ(c.row(0), "After.");
  EXPECT_EQ(c.console.keys_left(), 0u);
}

// The same flood letter by letter: each wrong letter is rubbed out again, then the right
// answer finishes the question; only the right letters stay on the screen.
TEST(HostileKeys, FloodIntoALetterQuestion) {
  Course c;
  c.lesson("first",
           ",sa \"CAT\"\n"
           ",map\n"
           ",smn [1] pm (20,0) No.\n"
           ",ga (10,4) [1]\n"
           "After.\n,e\n");
  std::string flood;
  while (flood.size() < 100000 - 3) flood += "x\b";
  c.keys(flood + "cat").run();
  EXPECT_EQ(c.message(), "\nend of display\n");
  EXPECT_EQ(c.row(10), "    cat");
  EXPECT_EQ(c.row(20), "");  // each "No." is blanked after its delay
  EXPECT_EQ(c.console.keys_left(), 0u);
}

// ---- a terminal that goes away -----------------------------------------------------------

// The terminal emulator closes while the player polls for a key, waits with a timeout, or
// writes: each ends the run at once with the hang-up status, never a loop on a dead terminal.
TEST(HostileTerminal, GoneWhileWaitingPollingOrWriting) {
  enum Way { kPolling, kTimedWait, kWriting };
  const Way ways[] = {kPolling, kTimedWait, kWriting};
  for (Way way : ways) {
    SCOPED_TRACE(way);
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
      GTEST_SKIP() << "no pseudo-terminals here";
    }
    setenv("TERM", "xterm", 1);
    TerminalConsole console(ptsname(master));
    ASSERT_TRUE(console.console_open(25));
    close(master);
    int status = -1;
    try {
      switch (way) {
        case kPolling:
          for (long i = 0; i < 1000000; i++) console.console_key_waiting();
          break;
        case kTimedWait:
          console.console_wait_key(60'000'000);
          break;
        case kWriting:
          for (int i = 0; i < 100000; i++) console.console_put_char('x');
          console.console_sleep(0);
          break;
      }
    } catch (const FatalError& e) {
      status = e.status;
    }
    EXPECT_EQ(status, 129);
    console.console_restore();
  }
}

// ---- standard output that cannot take the closing message ----------------------------

// Runs write_outcome in a child whose standard output is `setup`'s; returns its status.
int outcome_status_with_stdout(int (*setup)()) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    if (setup() != 0) _exit(99);
    FatalError end{0, "\nend of display\n"};
    _exit(write_outcome(end));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HostileOutput, ClosingMessageThatCannotBeWrittenGivesStatus1) {
  EXPECT_EQ(outcome_status_with_stdout([] {
              int fd = open("/dev/full", O_WRONLY);
              return fd < 0 ? -1 : dup2(fd, STDOUT_FILENO) < 0 ? -1 : 0;
            }),
            1);
  EXPECT_EQ(outcome_status_with_stdout([] { return close(STDOUT_FILENO); }), 1);
  EXPECT_EQ(outcome_status_with_stdout([] {
              int fd = open("/dev/null", O_WRONLY);
              return fd < 0 ? -1 : dup2(fd, STDOUT_FILENO) < 0 ? -1 : 0;
            }),
            0);
}

}  // namespace
}  // namespace lectern::testing
