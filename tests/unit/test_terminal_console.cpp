// test_terminal_console.cpp: the terminal console on a pseudo-terminal: raw mode and its
// exact undoing, refused terminal types, keys, waits, output writes and a vanished terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "base/fatal.h"
#include "terminal/terminal_console.h"

namespace lectern {
namespace {

class TerminalConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      GTEST_SKIP() << "no pseudo-terminals here";
    }
    slave_path_ = ptsname(master_);
    // The test's own hold on the terminal, to read its settings.
    slave_ = open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave_, 0);
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ioctl(master_, TIOCSWINSZ, &ws);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
  }
  void TearDown() override {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  struct termios settings() const {
    struct termios t {};
    tcgetattr(slave_, &t);
    return t;
  }
  // What the console has written so far.
  std::string output() const {
    std::string out;
    char buf[4096];
    struct pollfd p = {master_, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  void type(const std::string& bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
};

bool same(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST_F(TerminalConsoleTest, RawWhileOpenAndExactlyAsFoundAfter) {
  struct termios found = settings();
  TerminalConsole console(slave_path_.c_str());
  ASSERT_TRUE(console.console_open(25));
  struct termios raw = settings();
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | IEXTEN), 0u);
  EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl-C, Ctrl-\\ and Ctrl-Z must keep working";
  EXPECT_EQ(raw.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  console.console_restore();
  EXPECT_TRUE(same(settings(), found));
  console.console_restore();  // a second restore changes nothing
  EXPECT_TRUE(same(settings(), found));
}

TEST_F(TerminalConsoleTest, AfterAStopTheSettingsLeftBehindAreTheOnesFoundThen) {
  struct termios found = settings();
  struct termios changed = found;  // say, "stty erase ^H" while the player was stopped
  changed.c_cc[VERASE] = 8;
  struct Case {
    const char* name;
    bool change;  // the terminal was given back and changed; else it stayed raw
    const struct termios& after;
  } cases[] = {{"stopped from outside, still raw", false, found},
               {"stopped with Ctrl-Z, changed meanwhile", true, changed}};
  for (const Case& c : cases) {
    TerminalConsole console(slave_path_.c_str());
    ASSERT_TRUE(console.console_open(25));
    if (c.change) tcsetattr(slave_, TCSANOW, &changed);
    raise(SIGCONT);
    console.console_put_char('a');  // the next operation takes up the continue
    EXPECT_EQ(settings().c_lflag & (ECHO | ICANON), 0u) << c.name << ": raw again";
    console.console_restore();
    EXPECT_TRUE(same(settings(), c.after)) << c.name;
    tcsetattr(slave_, TCSANOW, &found);
    output();
  }
}

TEST_F(TerminalConsoleTest, RefusesTerminalsThatCannotPlaceTheCursor) {
  char terminfo[] = "/tmp/lectern-terminfo-XXXXXX";
  ASSERT_NE(mkdtemp(terminfo), nullptr);
  std::string dir = std::string(terminfo) + "/f";
  mkdir(dir.c_str(), 0700);
  std::ofstream(dir + "/fancyterm") << "entry";
  setenv("TERMINFO", terminfo, 1);
  struct Case {
    const char* term;   // nullptr: TERM unset
    const char* fault;  // part of the message, or nullptr when the console opens
  } cases[] = {
      {"xterm-256color", nullptr},
      {"tmux-256color", nullptr},
      {"linux", nullptr},
      {"fancyterm", nullptr},  // known to the terminfo database only
      {"dumb", "TERM=dumb"},
      {"vt52", "TERM=vt52"},
      {nullptr, "TERM is not set"},
      {"", "TERM is not set"},
      {"stupid-term", "unknown terminal type TERM=stupid-term"},
      {"../f/fancyterm", "unknown terminal type"},
  };
  struct termios found = settings();
  for (const Case& c : cases) {
    if (c.term) {
      setenv("TERM", c.term, 1);
    } else {
      unsetenv("TERM");
    }
    TerminalConsole console(slave_path_.c_str());
    try {
      EXPECT_TRUE(console.console_open(25)) << c.term;
      EXPECT_EQ(c.fault, nullptr) << c.term << " opened";
      console.console_restore();
    } catch (const FatalError& e) {
      ASSERT_NE(c.fault, nullptr) << c.term << ": " << e.message;
      EXPECT_EQ(e.status, 1);
      EXPECT_NE(std::strstr(e.message, c.fault), nullptr) << e.message;
      EXPECT_EQ(e.message[0], '\n');
      EXPECT_EQ(std::strchr(e.message + 1, '\n') - e.message + 1,
                static_cast<long>(std::strlen(e.message)))
          << "one line: " << e.message;
    }
    EXPECT_TRUE(same(settings(), found)) << c.term;
    output();
  }
  unsetenv("TERMINFO");
  std::remove((dir + "/fancyterm").c_str());
  rmdir(dir.c_str());
  rmdir(terminfo);
}

TEST(TerminalConsole, NoTerminalIsNoConsole) {
  for (const char* path : {"/dev/null", "/nonexistent/tty"}) {
    TerminalConsole console(path);
    EXPECT_FALSE(console.console_open(25)) << path;
    console.console_restore();
  }
}

TEST(TerminalConsole, LocaleNamesUtf8) {
  struct Case {
    const char *all, *ctype, *lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", true},
      {nullptr, nullptr, "C.utf8", true},
      {nullptr, nullptr, "de_DE.ISO-8859-1", false},
      {nullptr, nullptr, nullptr, false},
      {"C", nullptr, "en_US.UTF-8", false},  // LC_ALL wins
      {"", "C.UTF-8", "C", true},            // an empty setting counts as unset
      {nullptr, "POSIX", "C.UTF-8", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(locale_is_utf8(c.all, c.ctype, c.lang), c.utf8)
        << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST_F(TerminalConsoleTest, KeysArriveDecodedAndInOrder) {
  TerminalConsole console(slave_path_.c_str());
  ASSERT_TRUE(console.console_open(25));
  EXPECT_EQ(console.console_key_waiting(), 0);
  EXPECT_FALSE(console.console_wait_key(20'000));
  type("a\r\x1b[A\x1bOP\x7f\x08\x13\xc3\xa9z");
  ASSERT_TRUE(console.console_wait_key(-1));
  for (int want : {int{'a'}, 13, 127, 8, 19, int{'z'}}) {
    ASSERT_TRUE(console.console_wait_key(1'000'000));
    EXPECT_EQ(console.console_key_waiting(), 1);
    EXPECT_EQ(console.console_get_key(), want);
  }
  EXPECT_EQ(console.console_key_waiting(), 0);
  type("\x1b");  // a lone Esc: a key once nothing has followed it for a moment
  EXPECT_EQ(console.console_get_key(), 27);
  console.console_sleep(1000);
  console.console_restore();
}

TEST_F(TerminalConsoleTest, AScreenOfTextCostsAFewWrites) {
  TerminalConsole console(slave_path_.c_str());
  ASSERT_TRUE(console.console_open(25));
  console.console_clear();
  for (int r = 0; r < 25; r++) {
    for (int c = 0; c < 79; c++) console.console_put_char(c % 2 ? 'a' + r : 1);
    console.console_put_char(13);
    console.console_put_char(10);
  }
  long before = console.writes();
  console.console_wait_key(0);
  EXPECT_LE(console.writes() - before, 2);
  std::string out = output();
  size_t glyphs = 0;
  for (size_t at = out.find("☺"); at != std::string::npos; at = out.find("☺", at + 1)) glyphs++;
  EXPECT_EQ(glyphs, 25u * 40u);
  console.console_restore();
}

TEST_F(TerminalConsoleTest, GlyphsAreUtf8OnlyWhereTheLocaleIs) {
  struct Case {
    const char* lang;
    const char* shown;  // codes 1, 27 and 127 between two letters
  } cases[] = {{"C.UTF-8", "a☺←⌂b"}, {"C", "a???b"}, {"en_GB.ISO-8859-1", "a???b"}};
  for (const Case& c : cases) {
    setenv("LANG", c.lang, 1);
    TerminalConsole console(slave_path_.c_str());
    ASSERT_TRUE(console.console_open(25));
    output();
    for (int code : {int{'a'}, 1, 27, 127, int{'b'}}) console.console_put_char(code);
    console.console_wait_key(0);
    std::string out = output();
    std::string shown;  // the text without the control sequences around it
    for (size_t i = 0; i < out.size(); i++) {
      if (out[i] == '\x1b') {
        for (i += 2; i < out.size() && (out[i] < 0x40 || out[i] > 0x7e);) i++;
      } else {
        shown += out[i];
      }
    }
    EXPECT_EQ(shown, c.shown) << c.lang;
    console.console_restore();
  }
}

TEST_F(TerminalConsoleTest, ResizesAndContinuesWhileTheTerminalIsFullAreNoHangUp) {
  TerminalConsole console(slave_path_.c_str());
  ASSERT_TRUE(console.console_open(25));
  output();
  // Nobody reads the terminal while the signals come, so the console waits to write.
  pthread_t player = pthread_self();
  std::atomic<bool> written{false};
  std::thread terminal([&] {
    for (int i = 0; i < 20; i++) {
      usleep(5000);
      pthread_kill(player, i % 2 ? SIGCONT : SIGWINCH);
    }
    while (!written) output();
  });
  const std::string line(77, 'x');
  try {
    for (int i = 0; i < 4000; i++) {
      console.console_put_run(line.data(), static_cast<int>(line.size()));
      console.console_put_char(13);
      console.console_put_char(10);
    }
    console.console_wait_key(0);
  } catch (const FatalError& e) {
    ADD_FAILURE() << "ended with status " << e.status;
  }
  written = true;
  terminal.join();
  console.console_restore();
}

TEST_F(TerminalConsoleTest, AVanishedTerminalEndsTheRunAtOnce) {
  for (int way = 0; way < 2; way++) {
    if (way > 0) SetUp();
    TerminalConsole console(slave_path_.c_str());
    ASSERT_TRUE(console.console_open(25));
    close(master_);  // the terminal emulator is gone
    master_ = -1;
    try {
      if (way == 0) console.console_get_key();
      if (way == 1) console.console_sleep(60'000'000);
      ADD_FAILURE() << "went on without a terminal, way " << way;
    } catch (const FatalError& e) {
      EXPECT_EQ(e.status, 129);
      EXPECT_STREQ(e.message, "");
    }
    console.console_restore();
    close(slave_);
    slave_ = -1;
  }
}

}  // namespace
}  // namespace lectern
