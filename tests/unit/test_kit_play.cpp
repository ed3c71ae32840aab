// test_kit_play.cpp: lectern-kit play refuses what names no course, and says which are there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "kit/play/play_bookmark.h"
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

TEST(KitPlay, DotAndDotDotAreFolders) {
  // Without a terminal the player says so, from the folder it was started in.
  ScratchDir dir;
  dir.write("config.lsn", config_25_rows());
  mkdir((dir / "sub").c_str(), 0777);
  dir.write("sub/config.lsn", config_25_rows());
  for (const char* folder : {".", ".."}) {
    SCOPED_TRACE(folder);
    Ran ran = run_command("cd " + (dir / "sub") + " && setsid -w " + LECTERN_BINARY_DIR +
                          "/lectern-kit play " + folder + " </dev/null 2>&1");
    EXPECT_EQ(ran.out.find("no installed course"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("can't open terminal"), std::string::npos) << ran.out;
  }
}

// A bookmark is named by the course fingerprint that records carry; one left under the
// name bookmarks had before, with its lock, is taken over once and then found by the new
// name; a bookmark already under the new name is not overwritten by an old one.
TEST(KitPlay, BookmarkUnderTheFormerNameIsRenamed) {
  ScratchDir course, state;
  course.write("config.lsn", config_25_rows());
  course.write("first.x", "stored\n");
  const std::string identity = course_identity(course.path());
  const std::string former = former_course_identity(course.path());
  ASSERT_EQ(identity.size(), 16u);
  ASSERT_EQ(former.size(), 16u);
  ASSERT_NE(identity, former);

  state.write(former + ".bookmark", "left");
  state.write(former + ".lock", "");
  EXPECT_EQ(bookmark_stem(state.path(), course.path()), state / identity);
  EXPECT_EQ(state.read(identity + ".bookmark"), "left");
  EXPECT_TRUE(state.exists(identity + ".lock"));
  EXPECT_FALSE(state.exists(former + ".bookmark"));
  EXPECT_FALSE(state.exists(former + ".lock"));

  // Found again by the new name; an old one left beside it stays where it is.
  state.write(former + ".bookmark", "older");
  EXPECT_EQ(bookmark_stem(state.path(), course.path()), state / identity);
  EXPECT_EQ(state.read(identity + ".bookmark"), "left");
  EXPECT_EQ(state.read(former + ".bookmark"), "older");

  // Without a bookmark under either name nothing is made.
  ScratchDir empty;
  EXPECT_EQ(bookmark_stem(empty.path(), course.path()), empty / identity);
  EXPECT_FALSE(empty.exists(identity + ".bookmark"));
}

// The offer to resume speaks the course's language by its primary tag, in any case, and
// English for a tag the kit has no words for; a "no" is that language's own key.
TEST(KitPlay, ResumeQuestionFollowsTheCoursesLanguage) {
  struct Case {
    const char* language;
    const char* starts;
    const char* no;
  } cases[] = {
      {"", "A play of this course was left at the lesson capitales.", "nN"},
      {"pt-BR", "A play of this course was left at the lesson capitales.", "nN"},
      {"fr", "Ce cours a été quitté à la leçon capitales.", "nN"},
      {"FR-ca", "Ce cours a été quitté à la leçon capitales.", "nN"},
      {"de", "Dieser Kurs wurde bei der Lektion capitales verlassen.", "nN"},
      {"pl", "Kurs przerwano na lekcji capitales.", "nN"},
      {"ru", "Курс был прерван на уроке capitales.", "nNнН"},
      {"el", "Το μάθημα σταμάτησε στην ενότητα capitales.", "οΟόΌoO"},
  };
  for (const Case& c : cases) {
    std::string no;
    EXPECT_EQ(resume_question(c.language, "capitales", no).rfind(c.starts, 0), 0u) << c.language;
    EXPECT_EQ(no, c.no) << c.language;
    std::string busy_no;
    EXPECT_FALSE(busy_question(c.language, busy_no).empty()) << c.language;
    EXPECT_EQ(busy_no, c.no) << c.language;
  }
}

// A folder of stored lessons is played by the player, which opens what it is given: a
// stored lesson, config.lsn or charset.lsn there that is a link (out of the course, or
// not) is refused before the player starts, as in a folder with sources.
TEST(KitPlay, RefusesALinkAmongTheStoredLessonsBeforeThePlayerStarts) {
  ScratchDir outside;
  outside.write("s.x", "outside");
  outside.write("config.lsn", config_25_rows());
  for (const char* link : {"first.x", "Other.X", "config.lsn", "charset.lsn"}) {
    SCOPED_TRACE(link);
    ScratchDir dir;
    dir.write("config.lsn", config_25_rows());
    dir.write("first.x", "stored");
    unlink((dir / link).c_str());
    ASSERT_EQ(
        symlink((outside / (std::string(link) == "config.lsn" ? "config.lsn" : "s.x")).c_str(),
                (dir / link).c_str()),
        0);
    Ran ran = run_command("setsid -w " + std::string(LECTERN_BINARY_DIR) + "/lectern-kit play '" +
                          dir.path() + "/' </dev/null 2>&1");
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, dir.path() + "/: error: cannot play the course there: " + link +
                           " is a symbolic link, which lectern-kit follows nowhere inside a "
                           "course folder\n");
  }
}

}  // namespace
}  // namespace lectern::kit_test
