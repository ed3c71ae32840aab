// test_kit_course_folder.cpp: a course shipped by someone else never leads the kit outside
// its folder: links out of it, FIFOs and devices in it are refused, never written through
// or published, and a file the author names that is a link is replaced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "kit/play/recording_console.h"
#include "screen/memory_console.h"
#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

const char kLink[] = "a symbolic link, which lectern-kit follows nowhere inside a course folder";

// A course of one lesson and one test, beside a folder of files it must never reach.
class HostileCourse : public ::testing::Test {
 protected:
  void SetUp() override {
    course_.write("config.lsn", config_25_rows());
    course_.write("first.lesson", "Hello\n,e\n");
    mkdir((course_ / "tests").c_str(), 0777);
    course_.write("tests/a.keys", "");
    outside_.write("victim", "precious\n");
    mkdir((outside_ / "tests").c_str(), 0777);
    outside_.write("tests/a.keys", "");
    outside_.write("tests/a.screen", "precious\n");
    outside_.write("tests/a.outcome", "precious\n");
  }
  void link(const std::string& target, const std::string& name) {
    ASSERT_EQ(symlink(target.c_str(), (course_ / name).c_str()), 0) << name;
  }
  // lectern-kit `args`, ended after 20 seconds should it block; the paths made short.
  Ran kit(const std::string& args) {
    Ran ran = run_kit_with_env("timeout 20 ", args);
    ran.out = outside_.relative(course_.relative(ran.out));
    ran.err = outside_.relative(course_.relative(ran.err));
    return ran;
  }
  ScratchDir course_, outside_;
};

TEST_F(HostileCourse, ImpliedFilesThatAreLinksFifosOrDevicesAreRefused) {
  const std::string c = course_.path();
  struct Case {
    const char* what;
    std::string target;  // the link's target, or "fifo"
    std::string name;    // where it stands in the course
    std::string args;
    std::string said;  // on standard error or output
  };
  const Case cases[] = {
      {"an expectation linked out", outside_ / "victim", "tests/a.screen",
       "test " + c + " --update", "tests/a.screen: error: cannot write: " + std::string(kLink)},
      {"a stored lesson linked out", outside_ / "victim", "first.x", "pack " + c + "/first.lesson",
       "first.x: error: cannot write: " + std::string(kLink)},
      {"a stored lesson linked to a device", "/dev/null", "first.x", "pack " + c + "/first.lesson",
       "first.x: error: cannot write: " + std::string(kLink)},
      {"a stored lesson that is a FIFO", "fifo", "first.x", "pack " + c + "/first.lesson",
       "first.x: error: cannot write: not a regular file"},
      {"an expectation that is a FIFO", "fifo", "tests/a.screen", "test " + c + " --update",
       "tests/a.screen: error: cannot write: not a regular file"},
      {"an expectation that is a FIFO, tested", "fifo", "tests/a.screen", "test " + c,
       "FAIL a: tests/a.outcome: cannot read: not a regular file"},
      {"a lesson linked out", outside_ / "victim", "first.lesson", "test " + c,
       "first.lesson: " + std::string(kLink)},
      {"config.lsn linked out, written", outside_ / "victim", "config.lsn",
       "config new --delay-ms 10", "config.lsn: error: cannot write: " + std::string(kLink)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string name = course_ / k.name;
    unlink(name.c_str());
    if (k.target == "fifo") {
      ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
      if (k.name == "tests/a.screen") {
        ASSERT_EQ(mkfifo((course_ / "tests/a.outcome").c_str(), 0644), 0);
      }
    } else {
      link(k.target, k.name);
    }
    Ran ran = k.args.rfind("config", 0) == 0
                  ? run_command("cd " + c + " && timeout 20 " + LECTERN_BINARY_DIR +
                                "/lectern-kit " + k.args + " 2>&1")
                  : kit(k.args);
    EXPECT_EQ(ran.status, 1) << ran.all();
    EXPECT_NE(course_.relative(ran.all()).find(k.said), std::string::npos) << ran.all();
    EXPECT_EQ(outside_.read("victim"), "precious\n");
    struct stat st;
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(k.target == "fifo" ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode));
    unlink(name.c_str());
    unlink((course_ / "tests/a.outcome").c_str());
    if (k.name == "config.lsn") course_.write("config.lsn", config_25_rows());
    if (k.name == "first.lesson") course_.write("first.lesson", "Hello\n,e\n");
  }

  // A tests folder that is a link out of the course: nothing in it is read or written.
  std::system(("rm -r '" + (course_ / "tests") + "'").c_str());
  link(outside_ / "tests", "tests");
  Ran ran = kit("test " + c + " --update");
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.err.find("tests: " + std::string(kLink)), std::string::npos) << ran.all();
  EXPECT_EQ(outside_.read("tests/a.screen"), "precious\n");
}

TEST_F(HostileCourse, WebPublishesNothingFromOutside) {
  ScratchDir from, site;
  fake_site_files(from);
  from.write("index.html", "<title>@TITLE@</title>\n");
  const std::string env = "LECTERN_WEB_DIR=" + from.path() + " timeout 20 ";
  course_.write("first.x", "stored first");
  link(outside_ / "victim", "notes.x");
  Ran ran = run_kit_with_env(env, "web " + course_.path() + " --out " + (site / "out"));
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(course_.relative(ran.err).find("notes.x: error: cannot read: " + std::string(kLink)),
            std::string::npos)
      << ran.all();
  EXPECT_FALSE(site.exists("out/course.js"));
  unlink((course_ / "notes.x").c_str());

  // The site folder's own files are the site's: a link there is refused too.
  ASSERT_EQ(mkdir((site / "out").c_str(), 0777), 0);
  ASSERT_EQ(symlink((outside_ / "victim").c_str(), (site / "out/xterm.js").c_str()), 0);
  ran = run_kit_with_env(env, "web " + course_.path() + " --out " + (site / "out"));
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.err.find("xterm.js: error: cannot write: " + std::string(kLink)), std::string::npos)
      << ran.all();
  EXPECT_EQ(outside_.read("victim"), "precious\n");

  // The folder the site files come from is never written over.
  ran = run_kit_with_env(env, "web " + course_.path() + " --out " + from.path());
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.err.find("the folder that web copies the site files from"), std::string::npos)
      << ran.all();
  EXPECT_EQ(from.read("index.html"), "<title>@TITLE@</title>\n");

  // "." is titled by the folder's own name.
  unlink((site / "out/xterm.js").c_str());
  ran = run_command("cd " + course_.path() + " && " + env + LECTERN_BINARY_DIR +
                    "/lectern-kit web . --out " + (site / "out"));
  ASSERT_EQ(ran.status, 0);
  EXPECT_EQ(site.read("out/index.html"), "<title>" + base_name(course_.path()) + "</title>\n");

  // A course larger than a page can hold is refused (a sparse stored file, read from no
  // disk).
  int fd = open((course_ / "big.x").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(ftruncate(fd, (int64_t{32} << 20) + 1), 0);
  close(fd);
  ran = run_kit_with_env(env, "web " + course_.path() + " --out " + (site / "out"));
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.err.find("more than 32 MiB of stored files"), std::string::npos) << ran.all();
}

TEST_F(HostileCourse, AFileTheAuthorNamesThatIsALinkIsReplaced) {
  // --screen, --lcov, -o: the link gives way to a new file; what it pointed at stays.
  const std::string c = course_.path();
  ASSERT_EQ(symlink((outside_ / "victim").c_str(), (course_ / "named").c_str()), 0);
  const std::string commands[] = {
      "run " + c + " --keys " + c + "/tests/a.keys --screen " + c + "/named",
      "cover " + c + " --lcov " + c + "/named",
      "config new --delay-ms 10 --out " + c + "/named",
  };
  ASSERT_EQ(run_kit("pack " + c + "/first.lesson").status, 0);
  for (const std::string& args : commands) {
    SCOPED_TRACE(args);
    unlink((course_ / "named").c_str());
    ASSERT_EQ(symlink((outside_ / "victim").c_str(), (course_ / "named").c_str()), 0);
    Ran ran = kit(args);
    EXPECT_EQ(ran.status, 0) << ran.all();
    struct stat st;
    ASSERT_EQ(lstat((course_ / "named").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(outside_.read("victim"), "precious\n");
  }

  // record --keys: the script streamed as keys come does not truncate through a link.
  unlink((course_ / "named").c_str());
  ASSERT_EQ(symlink((outside_ / "victim").c_str(), (course_ / "named").c_str()), 0);
  MemoryConsole inner;
  RecordingConsole recorder(inner, [] { return int64_t{0}; });
  recorder.stream_to(course_ / "named");
  ASSERT_TRUE(recorder.console_open(25));
  EXPECT_EQ(outside_.read("victim"), "precious\n");
  struct stat st;
  ASSERT_EQ(lstat((course_ / "named").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(HostileCourse, TheLcovFileNamesTheCourseFolderAndKeepsEachRecordOneLine) {
  // Reached through a link, the course is named where it is; a lesson whose name holds a
  // line break is left out, with a warning, rather than breaking the records.
  course_.write("tests/a.keys", "");
  course_.write("odd\nname.lesson", ",e\n");
  ASSERT_EQ(symlink(course_.path().c_str(), (outside_ / "via").c_str()), 0);
  Ran ran = kit("cover " + (outside_ / "via") + " --lcov " + (outside_ / "c.info"));
  EXPECT_EQ(ran.status, 0) << ran.all();
  std::string info = outside_.read("c.info");
  char real[PATH_MAX];
  ASSERT_NE(realpath(course_.path().c_str(), real), nullptr);
  EXPECT_NE(info.find("\nSF:" + std::string(real) + "/first.lesson\n"), std::string::npos) << info;
  EXPECT_EQ(info.find("odd"), std::string::npos) << info;
  EXPECT_NE(ran.err.find("^Jname.lesson: warning: left out of the lcov file"), std::string::npos)
      << ran.err;
}

}  // namespace
}  // namespace lectern::kit_test
