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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "base/fatal.h"
#include "screen/memory_console.h"
#include "terminal/terminal_console.h"
#include "terminal/visible_clock.h"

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

int64_t g_fake_ns = 0;
int64_t fake_ns() {
  return g_fake_ns;
}

// Visible time leaves out stops and the spans between hide and show, a stop within a
// hidden span once; a deadline set on it resumes with the time that was left.
TEST(VisibleClock, StandsStillWhileStoppedOrHidden) {
  constexpr int64_t kSecond = 1'000'000'000;
  g_fake_ns = 100 * kSecond;
  VisibleClock clock(fake_ns);
  int64_t deadline = clock.now() + 5 * kSecond;  // a 5 s timeout, first shown now
  g_fake_ns += 1 * kSecond;
  g_fake_ns += 8 * kSecond;  // stopped for 8 s
  clock.add_stopped(8 * kSecond);
  EXPECT_EQ(deadline - clock.now(), 4 * kSecond);
  clock.hide();  // the too-small notice for 8 s, with a stop of 2 s within it
  g_fake_ns += 3 * kSecond;
  EXPECT_EQ(deadline - clock.now(), 4 * kSecond);
  g_fake_ns += 2 * kSecond;
  clock.add_stopped(2 * kSecond);
  clock.hide();
  g_fake_ns += 3 * kSecond;
  clock.show();
  EXPECT_EQ(deadline - clock.now(), 4 * kSecond);
  clock.show();
  g_fake_ns += 4 * kSecond;
  EXPECT_EQ(clock.now(), deadline);  // 5 s of visible time after it was first shown
  EXPECT_EQ(g_fake_ns, 100 * kSecond + 5 * kSecond + 8 * kSecond + 8 * kSecond);
}

// A timed wait behind the too-small notice: the time the notice shows does not count.
TEST_F(TerminalConsoleTest, AWaitStandsStillWhileTheTerminalIsTooSmall) {
  TerminalConsole console(slave_path_.c_str());
  ASSERT_TRUE(console.console_open(25));
  pthread_t player = pthread_self();
  std::atomic<bool> waited{false};
  std::thread terminal([&] {
    auto resize = [&](int cols, int rows) {
      struct winsize ws {};
      ws.ws_row = static_cast<unsigned short>(rows);
      ws.ws_col = static_cast<unsigned short>(cols);
      ioctl(master_, TIOCSWINSZ, &ws);
      pthread_kill(player, SIGWINCH);
    };
    usleep(100'000);
    resize(60, 20);
    usleep(800'000);
    resize(80, 25);
    while (!waited) {
      output();
      usleep(1000);
    }
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(console.console_wait_key(400'000));
  auto took = std::chrono::steady_clock::now() - start;
  waited = true;
  terminal.join();
  EXPECT_GE(took, std::chrono::milliseconds(1100)) << "400 ms visible and 800 ms hidden";
  console.console_restore();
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
  // Esc and Enter in one write (as GNU screen sends them) are both keys.
  type("a\r\x1b[A\x1bOP\x7f\x08\x13\xc3\xa9z\x1b\r");
  ASSERT_TRUE(console.console_wait_key(-1));
  for (int want : {int{'a'}, 13, 127, 8, 19, int{'z'}, 27, 13}) {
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

// A terminal as far as the console uses one: cursor moves, erasing, a scroll region
// (ignored unless its top is above its bottom, as terminals do), line feeds that scroll
// the region or, outside it, the whole terminal, and a wrap pending after the last column.
// Each cell holds the 7-bit code whose glyph it shows.
class TerminalModel {
 public:
  explicit TerminalModel(int rows)
      : rows_(rows), cells_(static_cast<size_t>(rows), kBlankRow), order_(cells_.size()) {
    std::iota(order_.begin(), order_.end(), 0);
    for (int code = 1; code < 128; code++) {
      if (*glyph_utf8(code) != 0) codes_[glyph_utf8(code)] = code;
    }
  }

  void feed(const std::string& out) {
    for (size_t i = 0; i < out.size(); i++) {
      unsigned char c = static_cast<unsigned char>(out[i]);
      if (c == 0x1b && i + 1 < out.size() && out[i + 1] == '[') {
        size_t end = i + 2;
        while (end < out.size() && (out[end] < 0x40 || out[end] > 0x7e)) end++;
        control(out.substr(i + 2, end - i - 2), out[end]);
        i = end;
      } else if (c == '\r') {
        col_ = 0, pending_ = false;
      } else if (c == '\n') {
        line_feed();
      } else if (c == '\b') {
        if (col_ > 0) col_--;
        pending_ = false;
      } else if (c >= 0x80) {
        size_t len = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
        auto found = codes_.find(out.substr(i, len));
        print(found == codes_.end() ? -1 : found->second);
        i += len - 1;
      } else if (c >= 32) {
        print(c);
      }
    }
  }
  int cell(int r, int c) const { return shown(r)[static_cast<size_t>(c)]; }
  int row() const { return row_; }
  int col() const { return col_; }

 private:
  using Row = std::vector<int>;
  inline static const Row kBlankRow = Row(80, ' ');

  // The stored row that shows on terminal row r.
  Row& shown(int r) { return cells_[static_cast<size_t>(order_[static_cast<size_t>(r)])]; }
  const Row& shown(int r) const {
    return cells_[static_cast<size_t>(order_[static_cast<size_t>(r)])];
  }

  void control(const std::string& params, char final) {
    int n[2] = {0, 0};
    int k = 0;
    for (char p : params) {
      if (p == ';') {
        k = 1;
      } else if (p >= '0' && p <= '9') {
        n[k] = n[k] * 10 + (p - '0');
      }
    }
    pending_ = false;
    if (final == 'H') {
      row_ = std::min(std::max(n[0], 1), rows_) - 1;
      col_ = std::min(std::max(n[1], 1), 80) - 1;
    } else if (final == 'r') {
      int top = n[0] > 0 ? n[0] : 1;
      int bottom = n[1] > 0 ? n[1] : rows_;
      if (top >= bottom || bottom > rows_) return;
      top_ = top - 1, bottom_ = bottom - 1;
      row_ = col_ = 0;
    } else if (final == 'K' && n[0] == 2) {
      shown(row_) = kBlankRow;
    } else if (final == 'J' && n[0] == 2) {
      for (Row& row : cells_) row = kBlankRow;
    }
  }
  void line_feed() {
    pending_ = false;
    int top = bottom_ < 0 ? 0 : top_;
    int bottom = bottom_ < 0 ? rows_ - 1 : bottom_;
    if (row_ == bottom) {
      // The rows stay where they are stored; the order of the region's rows turns by one.
      std::rotate(order_.begin() + top, order_.begin() + top + 1, order_.begin() + bottom + 1);
      shown(bottom) = kBlankRow;
    } else if (row_ < rows_ - 1) {
      row_++;
    }
  }
  void print(int code) {
    if (pending_) {
      col_ = 0;
      line_feed();
    }
    shown(row_)[static_cast<size_t>(col_)] = code;
    if (col_ == 79) {
      pending_ = true;
    } else {
      col_++;
    }
  }

  int rows_;
  std::vector<Row> cells_;
  std::vector<int> order_;            // the stored row that shows on each terminal row
  std::map<std::string, int> codes_;  // glyph to code
  int row_ = 0, col_ = 0;
  int top_ = 0, bottom_ = -1;  // the scroll region; -1: none
  bool pending_ = false;
};

// Every row count the configuration can give, on a terminal of that height and on a taller
// one: what the terminal shows is the in-memory console's screen after text that wraps and
// line feeds that scroll, on the bottom row too, and nothing shows below the lesson's rows.
TEST_F(TerminalConsoleTest, EveryRowCountScrollsAsTheInMemoryConsoleDoes) {
  std::string out;
  std::mutex out_lock;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    char buf[65536];
    while (!done) {
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      ssize_t n = read(master_, buf, sizeof buf);
      std::lock_guard<std::mutex> hold(out_lock);
      if (n > 0) out.append(buf, static_cast<size_t>(n));
    }
  });
  auto taken = [&] {
    std::lock_guard<std::mutex> hold(out_lock);
    std::string all = out;
    out.clear();
    return all;
  };
  auto drive = [](Console& console, int rows) {
    console.console_clear();
    const std::string long_line(83, 'w');
    for (int i = 0; i < rows + 3; i++) {
      console.console_put_char('0' + i % 10);
      console.console_put_run(long_line.data(), static_cast<int>(long_line.size()));
      console.console_put_char(13);
      console.console_put_char(10);
    }
    console.console_set_cursor(rows - 1, 77);
    for (int c : {int{'x'}, int{'y'}, 1, int{'z'}}) console.console_put_char(c);
    console.console_set_cursor(rows - 1, 79);
    console.console_step_cursor();
    console.console_put_char('e');
    console.console_put_char(10);
    console.console_put_char('f');
  };
  for (int rows = 1; rows <= kMaxScreenRows; rows++) {
    for (int taller : {0, 2}) {
      SCOPED_TRACE("rows " + std::to_string(rows) + ", terminal " + std::to_string(rows + taller));
      struct winsize ws {};
      ws.ws_row = static_cast<unsigned short>(rows + taller);
      ws.ws_col = 80;
      ioctl(master_, TIOCSWINSZ, &ws);
      MemoryConsole memory;
      ASSERT_TRUE(memory.console_open(rows));
      drive(memory, rows);
      TerminalConsole console(slave_path_.c_str());
      taken();  // what the last round's restore wrote
      ASSERT_TRUE(console.console_open(rows));
      drive(console, rows);
      console.console_wait_key(0);  // the output reaches the terminal before any wait
      // Everything written has been read once a mark written after it has.
      const std::string mark = "\x1b[7777~";
      ASSERT_EQ(write(slave_, mark.data(), mark.size()), static_cast<ssize_t>(mark.size()));
      std::string written;
      while (written.find(mark) == std::string::npos) {
        usleep(1000);
        written += taken();
      }
      TerminalModel terminal(rows + taller);
      terminal.feed(written);
      const ScreenRecord& want = memory.screen();
      for (int r = 0; r < rows + taller; r++) {
        for (int c = 0; c < 80; c++) {
          int code = r >= rows ? ' ' : want.cells[r][c] == 0 ? ' ' : want.cells[r][c];
          if (terminal.cell(r, c) != code) {
            FAIL() << "row " << r << ", column " << c << ": " << terminal.cell(r, c) << ", not "
                   << code;
          }
        }
      }
      EXPECT_EQ(terminal.row(), want.row);
      EXPECT_EQ(terminal.col(), want.col);
      console.console_restore();
      if (HasFailure()) break;
    }
    if (HasFailure()) break;
  }
  done = true;
  reader.join();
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
