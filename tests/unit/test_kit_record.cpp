// test_kit_record.cpp: the keys of a play written down so that a headless run replays it.
#include <gtest/gtest.h>

#include <memory>

#include "kit/formats/pack_unpack.h"
#include "kit/play/headless_play.h"
#include "kit/play/recording_console.h"
#include "player/player.h"
#include "screen/memory_console.h"
#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

// A console whose clock runs ahead of its waits by 250 us for every character drawn, as a
// real terminal's does: only the waits may count toward the play's time.
class DrawingConsole : public MemoryConsole {
 public:
  void console_put_char(int c) override {
    drawn_ += 250;
    MemoryConsole::console_put_char(c);
  }
  int64_t clock() const { return now() + drawn_; }

 private:
  int64_t drawn_ = 0;
};

// A question under a timeout of N periods (N x 0.4504500 s) that leads to a second question.
TEST(Record, KeysReplayToTheSameEndOnEachSideOfTheDeadline) {
  struct Case {
    int periods;
    std::vector<MemoryConsole::Key> keys;
    const char* script;
    const char* shows;  // the start of the final screen
  };
  const Case cases[] = {
      // Spaced keys keep their pauses, to the millisecond.
      {2,
       {{'p', 100000}, {'a', 250400}, {'r', 250400}, {'i', 250400}, {'s', 250400}, {13, 300000}},
       "{wait 0.1}p{wait 0.15}aris{wait 0.05}\\n\n",
       "Capital?\nparis\n\n\n\nRight\n"},
      // 0.3 ms before the deadline at 0.9009 s: rounded up it would come too late.
      {2,
       {{'p', 900600}, {'a', 900600}, {'r', 900600}, {'i', 900600}, {'s', 900600}, {13, 900600}},
       "{wait 0.9}paris\\n\n",
       "Capital?\nparis\n\n\n\nRight\n"},
      // 20 us after the deadline at 0.45045 s: rounded down it would beat it.
      {1, {{'a', 450470}, {13, 450470}}, "{wait 0.451}a\\n\n", "Capital?\nToo slow.\na\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ScratchDir dir;
    dir.write("config.lsn", config_25_rows());
    dir.write("first.lesson", "Capital?\n,i \"PARIS\" pm (5,0) Right\n,map ton [" +
                                  std::to_string(c.periods) + "] slow\n,ga\n,e\n");
    dir.write("slow.lesson", ",tof\nToo slow.\n,i \"A\" e\n,map ga\n");
    CourseFiles files;
    std::string error;
    ASSERT_TRUE(files.load(dir.path(), error)) << error;
    auto ps = std::make_unique<PlayerState>();
    DrawingConsole inner;
    for (const MemoryConsole::Key& k : c.keys) inner.add_key(k.code, k.at);
    RecordingConsole recorder(inner, [&inner] { return inner.clock(); });
    ps->console = &recorder;
    ps->files = &files;
    FatalError played = run_player(*ps);
    EXPECT_STREQ(played.message, "\nend of display\n");
    EXPECT_EQ(recorder.script(), c.script);
    std::string screen = screen_text(inner.screen());
    EXPECT_EQ(screen.rfind(c.shows, 0), 0u) << screen;
    PlayResult replay = play_headless(files, recorder.script(), nullptr);
    EXPECT_EQ(replay.message, played.message);
    EXPECT_EQ(replay.screen, screen);
  }
}

TEST(Record, AScriptThatCouldNotBeWrittenIsRefusedBeforeThePlay) {
  // Else the author plays the whole course and then loses every key typed.
  ScratchDir dir;
  dir.write("config.lsn", config_25_rows());
  dir.write("first.lesson", "Hello\n,e\n");
  dir.write("file", "");
  const std::pair<std::string, std::string> cases[] = {
      {"tests/k.keys", "No such file or directory"},
      {"file/k.keys", "Not a directory"},
      {".", "Is a directory"},
  };
  for (const auto& [keys, reason] : cases) {
    SCOPED_TRACE(keys);
    Ran ran = run_kit("record " + dir.path() + " --keys " + (dir / keys) + " </dev/null");
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(dir.relative(ran.err), keys + ": error: cannot write: " + reason + "\n");
  }
}

}  // namespace
}  // namespace lectern::kit_test
