// test_kit_install.cpp: cmake --install places the programs, the manual pages and the course.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

TEST(Install, PlacesProgramsPagesAndTheCourseUnderAPrefix) {
  ScratchDir prefix;
  std::string command = "cmake --install '" + std::string(LECTERN_BINARY_DIR) + "' --prefix '" +
                        prefix.path() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const char* installed[] = {
      "bin/lectern",
      "bin/lectern-kit",
      "share/man/man1/lectern.1",
      "share/man/man1/lectern-kit.1",
      "share/doc/lectern/lesson-language.md",
      "share/lectern/course/config.lsn",
      "share/lectern/course/first.x",
  };
  for (const char* file : installed) {
    EXPECT_EQ(access((prefix / file).c_str(), R_OK), 0) << file;
  }
  EXPECT_EQ(access((prefix / "bin/lectern-kit").c_str(), X_OK), 0);
  // The installed course is the one the player plays.
  Ran ran = run_kit("check --strict '" + (prefix / "share/lectern/course") + "'");
  EXPECT_EQ(ran.status, 0) << ran.all();
}

}  // namespace
}  // namespace lectern::kit_test
