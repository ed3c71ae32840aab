// test_kit_sources.cpp: a course folder of lesson sources, as an author has it before
// packing: what run, test, web and the player say of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "kit/formats/pack_unpack.h"
#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

void make_old(const ScratchDir& dir, const std::string& name) {
  struct timespec old_times[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / name).c_str(), old_times, 0), 0);
}

// run plays the stored lessons alone, its standard output as before, and tells of a
// source newer than its stored lesson, or of a first.x that only its source stands for.
TEST(KitSources, RunPlaysTheStoredLessonsAndTellsOfNewerSources) {
  ScratchDir dir;
  dir.write("config.lsn", config_25_rows());
  dir.write("first.x", pack_lesson("Old text.\n,e\n").output);
  dir.write("first.lesson", "New text.\n,e\n");
  // Both written within one tick of the file clock, or not: the same time either way.
  make_old(dir, "first.x");
  make_old(dir, "first.lesson");
  const std::string screen = dir / "screen";
  Ran packed = run_kit("run '" + dir.path() + "' --screen '" + screen + "'");
  EXPECT_EQ(packed.status, 0);
  EXPECT_EQ(packed.err, "") << "the stored lesson is as new as its source";
  struct timespec older_times[2] = {{999999, 0}, {999999, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "first.x").c_str(), older_times, 0), 0);
  Ran older = run_kit("run '" + dir.path() + "' --screen '" + screen + "'");
  EXPECT_EQ(older.status, 0);
  EXPECT_EQ(older.out, packed.out);
  EXPECT_EQ(dir.read("screen").rfind("Old text.\n", 0), 0u) << dir.read("screen");
  EXPECT_EQ(older.err,
            "lectern-kit run: first.x is older than its source first.lesson, and run plays the "
            "stored lesson; lectern-kit pack first.lesson stores it\n");

  unlink((dir / "first.x").c_str());
  Ran sources = run_kit("run '" + dir.path() + "'");
  EXPECT_EQ(sources.status, 1);
  EXPECT_EQ(sources.out, "\ncan't open file first.x\n");
  EXPECT_NE(sources.err.find("first.lesson but not the stored lesson the player opens: "
                             "lectern-kit pack *.lesson makes them"),
            std::string::npos)
      << sources.err;
}

// The player itself says the same of a folder of sources, on standard error; it needs a
// terminal before it looks for first.x, which `script` gives it.
// web publishes the stored lessons, and tells of a source edited since it was packed.
TEST(KitSources, WebTellsOfSourcesNewerThanTheStoredLessonsItPublishes) {
  ScratchDir dir, from;
  fake_site_files(from);
  dir.write("config.lsn", config_25_rows());
  dir.write("first.x", pack_lesson("Old text.\n,e\n").output);
  dir.write("first.lesson", "New text.\n,e\n");
  // Both written within one tick of the file clock, or not: the same time either way.
  make_old(dir, "first.x");
  make_old(dir, "first.lesson");
  const std::string web = "web '" + dir.path() + "' --out '" + (dir / "site") + "'";
  const std::string env = "LECTERN_WEB_DIR=" + from.path() + " ";
  Ran packed = run_kit_with_env(env, web);
  EXPECT_EQ(packed.status, 0) << packed.all();
  EXPECT_EQ(packed.err, "") << "the stored lesson is as new as its source";
  struct timespec older_times[2] = {{999999, 0}, {999999, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "first.x").c_str(), older_times, 0), 0);
  Ran older = run_kit_with_env(env, web);
  EXPECT_EQ(older.status, 0) << older.all();
  EXPECT_EQ(older.err,
            "lectern-kit web: first.x is older than its source first.lesson, and the site holds "
            "the stored lesson; lectern-kit pack first.lesson stores it\n");
}

TEST(KitSources, ThePlayerNamesPackWhenOnlyTheSourceIsThere) {
  LECTERN_NEEDS_TOOLS("command -v script >/dev/null 2>&1", "script");
  ScratchDir dir;
  dir.write("config.lsn", config_25_rows());
  dir.write("first.lesson", "Hello.\n,e\n");
  Ran ran = run_command("cd '" + dir.path() + "' && TERM=xterm script -qec '" +
                        std::string(LECTERN_BINARY_DIR) + "/lectern 2>" + (dir / "err") +
                        "' /dev/null </dev/null >/dev/null; cat err");
  EXPECT_NE(ran.out.find("lectern: this folder holds the source first.lesson"), std::string::npos)
      << ran.out;
  unlink((dir / "err").c_str());
  unlink((dir / "first.lesson").c_str());
  ran = run_command("cd '" + dir.path() + "' && TERM=xterm script -qec '" +
                    std::string(LECTERN_BINARY_DIR) + "/lectern 2>" + (dir / "err") +
                    "' /dev/null </dev/null >/dev/null; cat err");
  EXPECT_EQ(ran.out.find("lectern-kit pack"), std::string::npos) << "no source, no word of it";
}

// A course without tests fails with a status of its own, so that a build sees it.
TEST(KitSources, TestSaysWhenThereAreNoTests) {
  ScratchDir dir;
  dir.write("config.lsn", config_25_rows());
  dir.write("first.lesson", ",e\n");
  for (const char* args : {"test", "test --update"}) {
    SCOPED_TRACE(args);
    Ran ran = run_kit(std::string(args) + " '" + dir.path() + "'");
    EXPECT_EQ(ran.status, 3);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, "lectern-kit test: no tests in " + dir.path() + "/tests\n");
  }
  mkdir((dir / "tests").c_str(), 0777);
  dir.write("tests/notes.txt", "not a test");
  EXPECT_EQ(run_kit("test '" + dir.path() + "'").status, 3);
  dir.write("tests/ends.keys", "");
  ASSERT_EQ(run_kit("test --update '" + dir.path() + "'").status, 0);
  Ran ran = run_kit("test '" + dir.path() + "'");
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, "1 passed, 0 failed\n");
}

// web takes an installed course by its name, as play does; a folder here by that name
// stays the folder.
TEST(KitSources, WebTakesAnInstalledCourseByName) {
  ScratchDir from, here;
  fake_site_files(from);
  const std::string kit = std::string(LECTERN_BINARY_DIR) + "/lectern-kit";
  Ran ran = run_command("cd '" + here.path() + "' && LECTERN_WEB_DIR='" + from.path() + "' '" +
                        kit + "' web demo --out site 2>&1");
  ASSERT_EQ(ran.status, 0) << ran.out;
  EXPECT_NE(here.read("site/course.js").find("title: \"demo\""), std::string::npos);
  ran = run_command("cd '" + here.path() + "' && LECTERN_WEB_DIR='" + from.path() + "' '" + kit +
                    "' web nosuch --out site 2>&1");
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(
      ran.out.find("lectern-kit web: no installed course 'nosuch' (installed: demo, demo-fr)"),
      std::string::npos)
      << ran.out;
  mkdir((here / "demo").c_str(), 0777);
  ran = run_command("cd '" + here.path() + "' && LECTERN_WEB_DIR='" + from.path() + "' '" + kit +
                    "' web demo --out site 2>&1");
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.out.find("demo: error: no config.lsn"), std::string::npos) << ran.out;
}

}  // namespace
}  // namespace lectern::kit_test
