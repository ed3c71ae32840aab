// test_demo_course.cpp: the bundled course read at a learner's pace, in virtual time: a
// hint stays until the next answer, after the remedy page too, each continent counts once,
// and the rivers question gives the answer after the half minute its text promises.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/observer.h"
#include "course_fixture.h"

namespace lectern::testing {
namespace {

// Notes when questions, wrong-answer messages and timeouts come, in virtual time; from the
// first wrong-answer message on, the play may last `after_wrong` longer.
struct Watch : PlayerObserver {
  MemoryConsole* console = nullptr;
  int64_t after_wrong = 0;
  int64_t question_at = -1;  // the last question asked
  int64_t wrong_at = -1;
  int64_t timeout_after = -1;  // how long the question waited before its timeout

  void lesson_entered(const char*) override {}
  void line_run(const char*, int32_t) override {}
  void entry_stored(int) override {}
  void question_asked(bool) override { question_at = console->now(); }
  void answer_judged(const char*, int) override {}
  void wrong_message_shown(int) override {
    if (wrong_at >= 0) return;
    wrong_at = console->now();
    if (after_wrong > 0) console->set_time_budget(wrong_at + after_wrong);
  }
  void timeout_fired(const char*) override { timeout_after = console->now() - question_at; }
};

struct DemoPlay {
  std::unique_ptr<PlayerState> ps = std::make_unique<PlayerState>();
  MemoryConsole console;
  Watch watch;
  FatalError outcome{};

  void run() {
    int dir = open(LECTERN_BINARY_DIR "/courses/demo", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0) << "the bundled course is not packed";
    DirectoryFiles files(dir);
    watch.console = &console;
    ps->console = &console;
    ps->files = &files;
    ps->observer = &watch;
    outcome = run_player(*ps);
    close(dir);
  }
  void keys(const std::string& typed, int64_t at = 0) {
    for (char ch : typed) {
      unsigned char c = static_cast<unsigned char>(ch);
      console.add_key(c == '\n' ? '\r' : c, at);
    }
  }
  std::string row(int r) const {
    std::string s = console.screen().to_string();
    size_t pos = 0;
    for (int i = 0; i < r; i++) pos = s.find('\n', pos) + 1;
    return s.substr(pos, s.find('\n', pos) - pos);
  }
};

TEST(DemoCourse, AHintStaysUntilTheNextAnswer) {
  struct Case {
    const char* name;
    std::string keys;  // typed 5 s in, when the first question shows; then a wrong answer 10 s in
  } cases[] = {{"the first question", ""}, {"after the remedy page", "lyon\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoPlay play;
    play.keys("y");
    play.keys(c.keys, 5'000'000);
    play.keys("london\n", 10'000'000);
    play.watch.after_wrong = 60'000'000;  // a minute later the hint still shows
    play.run();
    EXPECT_STREQ(play.outcome.message, "\nkeys ran out\n");
    EXPECT_EQ(play.row(0), "Lesson 1 of 4: capital cities");
    EXPECT_EQ(play.row(4), "  >");  // the wrong answer is rubbed out
    EXPECT_EQ(play.row(20), "Hint: it stands on the river Seine.");
    EXPECT_EQ(play.console.now(), play.watch.wrong_at) << "nothing waits after the hint";
  }
  DemoPlay next;  // the next answer takes the hint away
  next.keys("y");
  next.keys("london\nparis\n", 5'000'000);
  next.run();
  EXPECT_EQ(next.row(4), "  > paris");
  EXPECT_EQ(next.row(20), "");
}

TEST(DemoCourse, EachContinentCountsOnce) {
  DemoPlay play;
  play.keys("y");
  play.keys("paris\ntokyo\nnile", 5'000'000);
  play.keys("asia\nasia\n", 20'000'000);
  play.run();
  EXPECT_STREQ(play.outcome.message, "\nkeys ran out\n");
  EXPECT_EQ(play.row(0), "Lesson 3 of 4: continents");
  EXPECT_EQ(play.row(5), "> asia");
  EXPECT_EQ(play.row(6), ">");  // asked again
  EXPECT_EQ(play.row(20), "Not one of the three largest, or named already.");
}

TEST(DemoCourse, TheRiversQuestionTimesOutAfterHalfAMinute) {
  DemoPlay play;
  play.keys("y");
  play.keys("paris\ntokyo\n", 5'000'000);
  play.run();
  EXPECT_GE(play.watch.timeout_after, 29'000'000);
  EXPECT_LE(play.watch.timeout_after, 31'000'000);
}

}  // namespace
}  // namespace lectern::testing
