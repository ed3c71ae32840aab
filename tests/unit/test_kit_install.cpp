// test_kit_install.cpp: cmake --install places the programs, the manual pages, the documents
// and the demo course, and the installed kit finds the installed courses.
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
      "share/man/man1/lectern.1.gz",
      "share/man/man1/lectern-kit.1.gz",
      "share/doc/lectern/lesson-language.md",
      "share/doc/lectern/copyright",
      "share/lectern/courses/demo/config.lsn",
      "share/lectern/courses/demo/first.x",
      "share/lectern/courses/demo/first.lesson",
      "share/vim/vimfiles/syntax/lesson.vim",
      "share/vim/vimfiles/ftdetect/lesson.vim",
      "share/lectern/editors/lesson.tmLanguage.json",
  };
  for (const char* file : installed) {
    EXPECT_EQ(access((prefix / file).c_str(), R_OK), 0) << file;
  }
  EXPECT_EQ(access((prefix / "bin/lectern-kit").c_str(), X_OK), 0);
  // The browser build's site files go along when `make web` has made them.
  if (access(LECTERN_SOURCE_DIR "/build-web/site/lectern-core.js", R_OK) == 0) {
    EXPECT_EQ(access((prefix / "share/lectern/web/lectern-core.js").c_str(), R_OK), 0);
  }
  // The installed course is the one the player plays.
  Ran ran = run_kit("check --strict '" + (prefix / "share/lectern/courses/demo") + "'");
  EXPECT_EQ(ran.status, 0) << ran.all();
  // The French demo beside it, with the charset.lsn that names its set.
  ran = run_kit("check --strict '" + (prefix / "share/lectern/courses/demo-fr") + "'");
  EXPECT_EQ(ran.status, 0) << ran.all();
  EXPECT_EQ(access((prefix / "share/lectern/courses/demo-fr/charset.lsn").c_str(), R_OK), 0);
  // The installed kit looks for courses in the installed share folder.
  ran = run_kit_at(prefix / "bin/lectern-kit", "play nosuch");
  EXPECT_NE(ran.err.find("(installed: demo, demo-fr)"), std::string::npos) << ran.all();
}

}  // namespace
}  // namespace lectern::kit_test
