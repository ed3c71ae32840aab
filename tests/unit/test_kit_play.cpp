// test_kit_play.cpp: lectern-kit play refuses what names no course, and says which are there.
#include <gtest/gtest.h>

#include <string>

#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

// The courses installed beside the build's kit are the packed demo; playing one that can
// be played takes a terminal (tests/e2e/test_kit_play.sh).
TEST(KitPlay, RefusesWhatNamesNoCourse) {
  struct Case {
    const char* args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"play", 2, "lectern-kit play: name a course (installed: demo, demo-fr) or a folder\n"},
      {"play nosuch", 1,
       "lectern-kit play: no installed course 'nosuch' (installed: demo, demo-fr); a folder is "
       "named "
       "with a slash, as ./nosuch\n"},
      {"play /no/such/dir", 1, "/no/such/dir: error: cannot play the course there: No such file"},
      {"play demo other", 2, "lectern-kit play: one course only\n"},
      {"play --fast demo", 2, "lectern-kit play: unknown option --fast\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Ran ran = run_kit(c.args);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err.rfind(c.says, 0), 0u) << ran.err;
  }
}

}  // namespace
}  // namespace lectern::kit_test
