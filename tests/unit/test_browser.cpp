// test_browser.cpp: the browser build's console, course files and bookmarks, on a fake page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "course_fixture.h"
#include "lessons/packed_course.h"
#include "player/bookmark.h"
#include "web/browser_console.h"
#include "web/packed_files.h"

namespace lectern {
namespace {

using testing::config_bytes;
using testing::scramble;

// A page whose input events arrive at set times on a virtual clock; a wait for input
// passes the time until the next one. With no event left, a wait for a key ends the play
// as the in-memory console does.
struct FakePage : WebHost {
  struct Event {
    int64_t at;
    std::string bytes;
  };
  std::deque<Event> events;
  std::deque<int> input;
  std::string out;
  int64_t now = 0;
  int delivered = 0;

  void host_open(int) override {}
  // As the page does, a Ctrl-C among the input events is seen once its time has come,
  // whatever waits before it.
  bool host_interrupted() override {
    for (const Event& e : events)
      if (e.at <= now && e.bytes.find('\x03') != std::string::npos) return true;
    return false;
  }
  void host_write(const char* text, size_t n) override { out.append(text, n); }
  int host_read_byte() override {
    if (input.empty() && !events.empty() && events.front().at <= now) deliver();
    if (input.empty()) return -1;
    int b = input.front();
    input.pop_front();
    return b;
  }
  int64_t host_now() override { return now; }
  void host_wait(int64_t micros, bool wake_on_input) override {
    if (wake_on_input && !events.empty() && (micros < 0 || events.front().at <= now + micros)) {
      if (events.front().at > now) now = events.front().at;
      return;
    }
    if (micros < 0) fatal_error(kStatusKeysOut, "\nkeys ran out\n");
    for (const Event& e : events) {  // leaving ends every wait
      if (e.at <= now + micros && e.bytes.find('\x03') != std::string::npos) {
        now = std::max(now, e.at);
        return;
      }
    }
    now += micros;
  }
  void deliver() {
    for (char c : events.front().bytes) input.push_back(static_cast<unsigned char>(c));
    input.push_back(kEventEnd);
    events.pop_front();
    delivered++;
  }
  // Keys pressed one a second from now.
  void type(const std::string& keys) {
    for (char c : keys)
      events.push_back({now + 1000000 * (1 + int64_t(events.size())), std::string(1, c)});
  }
};

TEST(BrowserConsole, OnlyCursorMovesAndGlyphsReachTheWidget) {
  FakePage page;
  BrowserConsole console(page);
  console.console_open(25);
  for (int c = 0; c < 256; c++) console.console_put_char(c);
  console.console_set_cursor(3, 7);
  console.flush();
  // Every control byte of the output starts one of the console's own sequences.
  std::string rest = std::regex_replace(page.out, std::regex("\x1b\\[(\\?7l|2J|\\d+;\\d+H)"), "");
  for (char ch : rest) {
    unsigned char c = static_cast<unsigned char>(ch);
    EXPECT_TRUE(c >= 32 && c != 127) << "byte " << int{c};
  }
  EXPECT_NE(rest.find("☺☻♥♦♣"), std::string::npos);
  EXPECT_NE(rest.find("}~⌂"), std::string::npos);
  EXPECT_EQ(page.out.substr(page.out.size() - 6), "\x1b[4;8H");
}

TEST(BrowserConsole, RedrawsOnlyTheRowsThatChanged) {
  FakePage page;
  BrowserConsole console(page);
  console.console_open(25);
  console.flush();
  page.out.clear();
  console.console_set_cursor(5, 0);
  console.console_put_char('x');
  console.flush();
  EXPECT_EQ(page.out, "\x1b[6;1Hx" + std::string(79, ' ') + "\x1b[6;2H");
  page.out.clear();
  console.console_set_cursor(24, 0);
  console.console_put_char(10);  // a scroll moves every row
  console.flush();
  EXPECT_EQ(std::count(page.out.begin(), page.out.end(), '\x1b'), 26);
}

TEST(BrowserConsole, KeysGoThroughTheKeyDecoderOneInputEventAtATime) {
  struct Case {
    std::vector<std::string> events;
    std::vector<int> keys;
  } cases[] = {
      {{"\r", "a"}, {13, 'a'}},
      {{"\x1b"}, {27}},                     // Esc alone
      {{"\x1b[A", "b"}, {'b'}},             // a cursor key is dropped whole
      {{"\x1b", "x"}, {27, 'x'}},           // Esc, then x: two presses
      {{"\x1bx", "c"}, {'c'}},              // an Alt chord
      {{"\xc3\xa9z", "\x7f"}, {'z', 127}},  // bytes of 128 and up are no keys
  };
  for (const Case& c : cases) {
    FakePage page;
    BrowserConsole console(page);
    console.console_open(25);
    for (const std::string& e : c.events) page.events.push_back({0, e});
    std::vector<int> got;
    try {
      for (;;) got.push_back(console.console_get_key());
    } catch (const FatalError&) {
    }
    EXPECT_EQ(got, c.keys) << c.events[0];
  }
}

// As a signal would, Ctrl-C acts as soon as the page has it, before keys typed ahead of it.
TEST(BrowserConsole, CtrlCLeavesThePlayAsOnATerminal) {
  FakePage page;
  BrowserConsole console(page);
  console.console_open(25);
  page.events.push_back({0, "a"});
  page.events.push_back({0, "\x03"});
  try {
    console.console_get_key();
    FAIL() << "Ctrl-C was read as a key";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status, kStatusInterrupted);
    EXPECT_STREQ(e.message, "\ninterrupted\n");
  }
}

// A delay is no key wait, yet Ctrl-C typed in it ends the play at once, as a terminal's
// signal does, rather than at the next key wait (or never, when the course ends first).
TEST(BrowserConsole, CtrlCEndsADelayAtOnce) {
  FakePage page;
  BrowserConsole console(page);
  console.console_open(25);
  page.events.push_back({500000, "\x03"});
  try {
    console.console_sleep(2000000);
    FAIL() << "Ctrl-C waited for the end of the delay";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status, kStatusInterrupted);
    EXPECT_EQ(page.now, 500000);
  }
}

// Keys typed ahead fill the queue; Ctrl-C after them still ends the play at the next look.
TEST(BrowserConsole, CtrlCIsSeenBehindAFullQueueOfTypedKeys) {
  FakePage page;
  BrowserConsole console(page);
  console.console_open(25);
  for (int i = 0; i < 500; i++) page.events.push_back({0, "a"});
  page.events.push_back({0, "\x03"});
  try {
    console.console_sleep(2000000);
    FAIL() << "Ctrl-C waited behind the typed keys";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status, kStatusInterrupted);
    EXPECT_EQ(page.now, 0);
  }
}

// A course that goes round its lessons without waiting still lets the page run at its
// switches, a tenth of a second apart, and Ctrl-C ends it there.
TEST(BrowserConsole, LessonSwitchesThatNeverWaitLetThePageRun) {
  FakePage page;
  BrowserConsole console(page);
  console.console_open(25);
  page.events.push_back({0, "\x03"});
  page.now = 50000;
  console.let_page_run();  // too soon: the page is not asked, the key not read
  EXPECT_EQ(page.delivered, 0);
  page.now = 150000;
  try {
    console.let_page_run();
    FAIL() << "Ctrl-C did not end a play that never waits";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status, kStatusInterrupted);
  }
}

TEST(BrowserConsole, WaitsEndAtTheirDeadlineOrWithAKey) {
  FakePage page;
  BrowserConsole console(page);
  console.console_open(25);
  page.events.push_back({500, "k"});
  EXPECT_FALSE(console.console_wait_key(400));
  EXPECT_EQ(page.now, 400);
  console.console_sleep(300);  // a sleep takes no key
  EXPECT_EQ(page.now, 700);
  EXPECT_TRUE(console.console_wait_key(0));  // the key came meanwhile
  EXPECT_EQ(console.console_get_key(), 'k');
}

std::string pack(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string block;
  for (const auto& [name, data] : files) {
    size_t at = block.size();
    block.resize(at + packed_file_size(name.size(), data.size()));
    write_packed_file(&block[at], name.data(), name.size(), data.data(), data.size());
  }
  return block;
}

TEST(PackedFiles, LooksNamesUpAsTheDirectoryOfACourseDoes) {
  std::string block = pack({{"FIRST.X", "upper"}, {"first.x", "lower"}, {"Next.x", "next"}});
  auto files = std::make_unique<PackedFiles>();
  ASSERT_TRUE(files->load(reinterpret_cast<const unsigned char*>(block.data()), block.size()));
  struct Case {
    const char* name;
    const char* data;  // nullptr: not opened
  } cases[] = {{"first.x", "lower"}, {"FIRST.X", "upper"},  {"next.X", "next"},
               {"c:Next.x", "next"}, {"a/next.x", nullptr}, {"missing.x", nullptr}};
  for (const Case& c : cases) {
    TextStream stream{};
    bool opened = files->open(c.name, stream);
    ASSERT_EQ(opened, c.data != nullptr) << c.name;
    if (!opened) continue;
    std::string got;
    for (int b; (b = stream_get(stream)) >= 0;) got += static_cast<char>(b);
    EXPECT_EQ(got, c.data) << c.name;
  }
  for (size_t cut : {size_t{1}, size_t{5}, block.size() - 1}) {
    EXPECT_FALSE(files->load(reinterpret_cast<const unsigned char*>(block.data()), cut));
  }
}

// The demo's shape: a title page whose answer switches lessons, then a question there, on
// the screen the title page left.
struct Play {
  std::string block = pack({
      {"config.lsn", config_bytes()},
      {"first.x", scramble(",n\nTitle\n,i \"Y\" g second\n,ga (5,0)\n")},
      {"second.x", scramble("Second\n,i \"ok\" pm (4,0) right\n,ga (3,0)\n,d e\n")},
  });
  std::unique_ptr<PackedFiles> files = std::make_unique<PackedFiles>();
  std::unique_ptr<PlayerState> ps = std::make_unique<PlayerState>();
  FakePage page;
  BrowserConsole console{page};
  std::vector<unsigned char> bookmark;
  int keys_at_bookmark = -1;

  Play() {
    files->load(reinterpret_cast<const unsigned char*>(block.data()), block.size());
    ps->console = &console;
    ps->files = files.get();
  }
  static void keep(PlayerState& state, void* context) {
    auto* play = static_cast<Play*>(context);
    unsigned char bytes[kBookmarkSize];
    size_t n = bookmark_write(state, play->console.screen(), bytes);
    play->bookmark.assign(bytes, bytes + n);
    play->keys_at_bookmark = play->page.delivered;
  }
  FatalError run(bool resume = false) {
    LessonSwitchWatch watch{keep, this};
    return resume ? resume_player(*ps, &watch) : run_player(*ps, &watch);
  }
};

TEST(Bookmark, APlayResumedAtASwitchGoesOnAsTheStraightPlay) {
  const std::string keys = "Y\rno\rok\r";
  Play straight;
  straight.page.type(keys);
  FatalError end = straight.run();
  ASSERT_STREQ(end.message, "\nend of display\n");
  ASSERT_EQ(straight.keys_at_bookmark, 2);

  Play resumed;
  auto kept = std::make_unique<ScreenRecord>();
  ASSERT_TRUE(
      bookmark_read(straight.bookmark.data(), straight.bookmark.size(), *resumed.ps, *kept));
  EXPECT_EQ(resumed.ps->console, &resumed.console);  // what it runs on is its own
  resumed.console.keep_screen(*kept);
  resumed.page.type(keys.substr(2));
  FatalError again = resumed.run(true);
  EXPECT_STREQ(again.message, end.message);
  EXPECT_EQ(resumed.console.screen().to_string(), straight.console.screen().to_string());
  EXPECT_EQ(resumed.console.screen().row, straight.console.screen().row);
  EXPECT_EQ(resumed.console.screen().col, straight.console.screen().col);
}

TEST(Bookmark, ADamagedOrShortBookmarkIsRefused) {
  Play play;
  play.page.type("Y\r");
  play.run();
  ASSERT_FALSE(play.bookmark.empty());
  auto ps = std::make_unique<PlayerState>();
  ps->files = play.files.get();
  auto screen = std::make_unique<ScreenRecord>();
  std::vector<unsigned char> bytes = play.bookmark;
  bytes[bytes.size() / 2] ^= 1;
  EXPECT_FALSE(bookmark_read(bytes.data(), bytes.size(), *ps, *screen));
  EXPECT_FALSE(bookmark_read(play.bookmark.data(), play.bookmark.size() - 1, *ps, *screen));
  EXPECT_TRUE(bookmark_read(play.bookmark.data(), play.bookmark.size(), *ps, *screen));
}

}  // namespace
}  // namespace lectern
