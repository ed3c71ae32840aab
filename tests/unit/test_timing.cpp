// test_timing.cpp: delays and answer timeouts in virtual time, and the lesson switch that a
// timeout makes.
#include <gtest/gtest.h>

#include <string>

#include "answers/keys.h"
#include "course_fixture.h"

namespace lectern::testing {
namespace {

// With a calibration word of 250, a delay unit is 1001 passes.
constexpr int64_t kUnit = 1001 * kMicrosPerPass;
// And a timeout period 45 polls for each of those passes.
constexpr int64_t kPeriod = 45 * kUnit;

struct DelayCase {
  const char* lesson;
  int calibration;
  int64_t waited;  // virtual microseconds
};

TEST(Delay, WaitsDelayCountPlusOneUnits) {
  const DelayCase cases[] = {
      {",d\n", 250, kUnit},  // the count is 0 at start-up
      {",d [0]\n", 250, kUnit},
      {",d [2]\n", 250, 3 * kUnit},
      {",sd [5]\n", 250, 0},  // sets without waiting
      {",sd [5]\n,d\n", 250, 6 * kUnit},
      {",d [2]\n,d\n", 250, 6 * kUnit},  // "d" alone keeps the count from before
      {",d [-1]\n", 250, 0},
      {",d [-300]\n", 250, 0},
      {",d [3]\n", 0, 4 * kMicrosPerPass},                       // a unit of one pass
      {",d [3]\n", 8192, 0},                                     // delay_unit -32768: empty units
      {",d [3]\n", 16383, 0},                                    // delay_unit -4
      {",d [32767]\n", 8191, 32768LL * 32765 * kMicrosPerPass},  // no overflow
      {",d [1] d [1]\n", 250, 4 * kUnit},
  };
  for (const DelayCase& k : cases) {
    Course c;
    c.config = config_bytes(25, k.calibration);
    c.lesson("first", std::string(k.lesson) + ",e\n").run();
    EXPECT_EQ(c.message(), "\nend of display\n") << k.lesson;
    EXPECT_EQ(c.console.now(), k.waited) << k.lesson << " calibration " << k.calibration;
  }
}

TEST(Delay, ReadsNoKeys) {
  Course c;
  c.lesson("first", ",d [4]\n,e\n").keys("ab").run();
  EXPECT_EQ(c.console.keys_left(), 2u);
}

TEST(Delay, DurationsAreComputedFromTheCounts) {
  EXPECT_EQ(delay_micros(0, 0), kMicrosPerPass);
  EXPECT_EQ(delay_micros(32767, 32767), 32768LL * 32768 * kMicrosPerPass);
  EXPECT_EQ(delay_micros(-1, 5), 0);
  EXPECT_EQ(delay_micros(5, -1), 0);
  EXPECT_EQ(timeout_micros(1, 0), 45 * kMicrosPerPass);
  EXPECT_EQ(timeout_micros(32767, 32767), 32767LL * 45 * 32768 * kMicrosPerPass);
  EXPECT_EQ(timeout_micros(0, 5), 0);
  EXPECT_EQ(timeout_micros(-3, 5), 0);
  EXPECT_EQ(timeout_micros(3, -1), 0);
}

// A question of one letter, asked under a timeout of `count` periods that leads to "late".
std::string timed_question(const std::string& count) {
  return ",ps (3,0)\n,seq pm (10,0) a\n,seq pm (11,0) b\n,ret\n,ton " + count +
         " late\n,sa \"x\"\n,ga (2,0)\nStayed\n,e\n";
}

const char* kLate = "Late\n,e\n";

struct TimeoutCase {
  const char* name;
  std::string count;
  int64_t key_at;  // -1: no key at all
  bool switched;
  int64_t now;  // virtual time at the end
};

TEST(Timeout, SwitchesWhenNoKeyComesInTime) {
  const TimeoutCase cases[] = {
      {"no key", "[2]", -1, true, 2 * kPeriod},
      {"a key well in time", "[2]", 1000, false, 1000},
      {"a key exactly at the deadline is read", "[2]", 2 * kPeriod, false, 2 * kPeriod},
      {"a key just after the deadline is too late", "[2]", 2 * kPeriod + 1, true, 2 * kPeriod},
      {"a count of 0 switches at once", "[0]", 0, true, 0},
      {"a negative count switches at once", "[-1]", 0, true, 0},
  };
  for (const TimeoutCase& k : cases) {
    Course c;
    c.lesson("first", timed_question(k.count)).lesson("late", kLate);
    if (k.key_at >= 0) c.console.add_key('x', k.key_at);
    c.run();
    const PlayerState& ps = *c.ps;
    EXPECT_EQ(c.message(), "\nend of display\n") << k.name;
    EXPECT_EQ(c.console.now(), k.now) << k.name;
    EXPECT_EQ(c.row(3), k.switched ? "Late" : "Stayed") << k.name;
    EXPECT_STREQ(ps.lesson_name, k.switched ? "late.x" : "first.x") << k.name;
    // The switch empties the sequence table; it neither marks a switch by "g" nor disarms.
    EXPECT_EQ(ps.sequence_count, k.switched ? 0 : 2) << k.name;
    EXPECT_EQ(ps.sequence_next, k.switched ? 0 : 1) << k.name;
    EXPECT_EQ(ps.lesson_switched, 0) << k.name;
    EXPECT_EQ(ps.timeout_enabled, 1) << k.name;
    EXPECT_STREQ(ps.timeout_lesson, "late") << k.name;
    // A key that was waiting at an immediate switch stays waiting.
    EXPECT_EQ(c.console.keys_left(), k.key_at >= 0 && k.switched ? 1u : 0u) << k.name;
  }
}

TEST(Timeout, ANegativeDelayUnitSwitchesAtOnce) {
  Course c;
  c.config = config_bytes(25, 8192);
  c.lesson("first", timed_question("[5]")).lesson("late", kLate).keys("x").run();
  EXPECT_EQ(c.row(3), "Late");
  EXPECT_EQ(c.console.now(), 0);
  EXPECT_EQ(c.console.keys_left(), 1u);
}

TEST(Timeout, AWaitingKeyIsReadInTheNewLesson) {
  Course c;
  c.lesson("first", ",ton [0] late\n,sa \"x\"\n,ga\n");
  c.lesson("late", ",tof\n,sa \"x\"\n,ga (4,0)\nGot it\n,e\n").keys("x").run();
  EXPECT_EQ(c.message(), "\nend of display\n");
  EXPECT_EQ(c.row(4), "x");
  EXPECT_EQ(c.row(0), "Got it");
}

TEST(Timeout, StaysArmedInTheNewLessonAndLimitsEachKeyAfresh) {
  Course c;
  c.lesson("first", ",ton [1] late\n,sa \"ab\"\n,ga (2,0)\n");
  // In "late" each key comes within one period of the one before, the whole answer does not.
  c.lesson("late", ",sa \"ab\"\n,ga (4,0)\n,ton [1] later\n,sa \"z\"\n,ga\n");
  c.lesson("later", "Later\n,e\n");
  c.console.add_key('a', kPeriod + kPeriod - 10);
  c.console.add_key('b', kPeriod + 2 * kPeriod - 20);
  c.run();
  EXPECT_EQ(c.message(), "\nend of display\n");
  EXPECT_EQ(c.row(4), "ab");
  EXPECT_EQ(c.row(0), "Later");
  EXPECT_STREQ(c.ps->lesson_name, "later.x");
  EXPECT_EQ(c.console.now(), 4 * kPeriod - 20);
}

TEST(Timeout, DisarmedWaitsWithoutLimit) {
  Course c;
  c.lesson("first", ",ton [1] late\n,tof\n,sa \"x\"\n,ga (2,0)\nStayed\n,e\n");
  c.lesson("late", kLate);
  c.console.add_key('x', 1000 * kPeriod);
  c.run();
  EXPECT_EQ(c.row(0), "Stayed");
  EXPECT_EQ(c.console.now(), 1000 * kPeriod);
}

TEST(Timeout, ASwitchToAMissingLessonEndsThePlayer) {
  Course c;
  c.lesson("first", ",ton [1] gone\n,sa \"x\"\n,ga\n").run();
  EXPECT_EQ(c.message(), "\ncan't open file gone.x\n");
  EXPECT_EQ(c.status(), 1);
}

}  // namespace
}  // namespace lectern::testing
