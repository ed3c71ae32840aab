// test_walkthrough.cpp: one question from its lesson lines to the branch that runs.
#include <gtest/gtest.h>

#include "course_fixture.h"

namespace lectern::testing {

// The reply to a wrong answer and the praise share position (20,0), so the later one has to
// replace the earlier.
const char* kParisLesson =
    "What is the capital of France?\n"
    ",smn [1] pm (20,0) Think of the Eiffel tower.\n"
    ",i \"PARIS\" pm (20,0) Well done!\n"
    ",i \"LYON\" g remedial\n"
    ",map\n"
    ",ga (10,0) [1]\n"
    "After the question.\n"
    ",e\n";

TEST(Walkthrough, WrongThenRight) {
  Course c;
  // Both answers are queued in advance. Row 10 must end up as "paris" with nothing left of the
  // longer "london".
  c.lesson("first", kParisLesson).keys("london\rparis\r").run();
  EXPECT_EQ(c.status(), 0);
  EXPECT_EQ(c.message(), "\nend of display\n");
  EXPECT_EQ(c.row(0), "What is the capital of France?");
  EXPECT_EQ(c.row(10), "paris");
  EXPECT_EQ(c.row(20), "Well done!");
  EXPECT_EQ(c.row(1), "After the question.");
}

TEST(Walkthrough, RemedialBranchSwitchesLesson) {
  Course c;
  c.lesson("first", kParisLesson).lesson("remedial", "Lyon is not the capital.\n,e\n");
  c.keys("lyon\r").run();
  EXPECT_EQ(c.message(), "\nend of display\n");
  // Text output carries on at row 1 after the switch, where "After the question." would otherwise
  // stand.
  EXPECT_EQ(c.row(1), "Lyon is not the capital.");
  EXPECT_STREQ(c.ps->lesson_name, "remedial.x");
}

}  // namespace lectern::testing
