// test_kit_files.cpp: what the kit reads and writes: sources never replaced unbidden,
// no temporary file left by a signal, refused inputs, and standard output that fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kit/cli/subcommands.h"
#include "player/player.h"
#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

std::string listing(const ScratchDir& dir) {
  FILE* p = popen(("ls -A '" + dir.path() + "'").c_str(), "r");
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

struct Said {
  int status;
  std::string out, err;
};
Said unpack(const ScratchDir& dir, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = kit_unpack(args, out, err);
  return {status, out.str(), dir.relative(err.str())};
}

TEST(KitUnpack, NeverReplacesAFileUnlessForced) {
  ScratchDir dir;
  dir.write("c.lesson", "mine\n,e\n");
  std::ostringstream out, err;
  ASSERT_EQ(kit_pack({dir / "c.lesson"}, out, err), 0) << err.str();
  // Edited since, in notation that unpacking would write otherwise.
  const std::string edited = "edited \\x41since\r\n,e\r\n";
  dir.write("c.lesson", edited);
  Said said = unpack(dir, {dir / "c.x"});
  EXPECT_EQ(said.status, 1);
  EXPECT_EQ(said.err,
            "c.lesson: error: not replaced: the file exists (--force replaces it; -o FILE or "
            "--stdout writes the source elsewhere)\n");
  EXPECT_EQ(dir.read("c.lesson"), edited);
  // A symbolic link, even one that points nowhere, is a file that is there.
  ASSERT_EQ(symlink("nowhere.lesson", (dir / "d.lesson").c_str()), 0);
  dir.write("d.x", dir.read("c.x"));
  EXPECT_EQ(unpack(dir, {dir / "d.x"}).status, 1);
  EXPECT_EQ(listing(dir), "c.lesson\nc.x\nd.lesson\nd.x\n") << "no temporary file is left";

  // Elsewhere: a new file, or standard output.
  said = unpack(dir, {"-o", dir / "copy.lesson", dir / "c.x"});
  EXPECT_EQ(said.status, 0) << said.err;
  EXPECT_EQ(dir.read("copy.lesson"), "mine\n,e\n");
  EXPECT_EQ(unpack(dir, {"-o", dir / "copy.lesson", dir / "c.x"}).status, 1);
  said = unpack(dir, {"--stdout", dir / "c.x"});
  EXPECT_EQ(said.status, 0);
  EXPECT_EQ(said.out, "mine\n,e\n");

  // Forced over a read-only source: replaced, keeping its permissions. Through a link
  // beside it, never: the file behind stays as it was. A link named with -o is replaced.
  dir.write("real.lesson", edited);
  ASSERT_EQ(chmod((dir / "real.lesson").c_str(), 0444), 0);
  dir.write("real.x", dir.read("c.x"));
  said = unpack(dir, {"--force", dir / "real.x"});
  EXPECT_EQ(said.status, 0) << said.err;
  EXPECT_EQ(dir.read("real.lesson"), "mine\n,e\n");
  struct stat st;
  ASSERT_EQ(stat((dir / "real.lesson").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  dir.write("real.lesson", edited);
  ASSERT_EQ(symlink("real.lesson", (dir / "l.lesson").c_str()), 0);
  dir.write("l.x", dir.read("c.x"));
  said = unpack(dir, {"--force", dir / "l.x"});
  EXPECT_EQ(said.status, 1);
  EXPECT_EQ(said.err,
            "l.lesson: error: cannot write: a symbolic link, which lectern-kit follows nowhere "
            "inside a course folder\n");
  said = unpack(dir, {"--force", "-o", dir / "l.lesson", dir / "l.x"});
  EXPECT_EQ(said.status, 0) << said.err;
  EXPECT_EQ(dir.read("real.lesson"), edited);
  ASSERT_EQ(lstat((dir / "l.lesson").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(dir.read("l.lesson"), "mine\n,e\n");

  const std::vector<std::string> usage[] = {
      {"--stdout", dir / "c.x", dir / "d.x"},
      {"-o", dir / "one.lesson", dir / "c.x", dir / "d.x"},
      {"--stdout", "-o", dir / "one.lesson", dir / "c.x"},
  };
  for (const auto& args : usage) EXPECT_EQ(unpack(dir, args).status, 2) << args[0];
}

// Runs `lectern-kit pack NAME.lesson` in `dir` and sends it `sig` as soon as the temporary
// file of NAME.x appears. The exit status as waitpid gives it, or -1 when none was seen.
int pack_interrupted(const ScratchDir& dir, const std::string& name, int sig) {
  int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, dir.path().c_str(), IN_CREATE) < 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    signal(sig, SIG_DFL);  // whatever the test runner ignores
    rlimit no_core{0, 0};  // SIGQUIT would leave a core file
    setrlimit(RLIMIT_CORE, &no_core);
    const std::string kit = std::string(LECTERN_BINARY_DIR) + "/lectern-kit";
    execl(kit.c_str(), kit.c_str(), "pack", (dir / (name + ".lesson")).c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // The events are read until the temporary file shows or the pack has ended.
  const std::string prefix = "." + name + ".x.";
  bool seen = false;
  int status = 0;
  alignas(inotify_event) char buf[4096];
  while (!seen) {
    pollfd p{watch, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      ssize_t n = read(watch, buf, sizeof buf);
      for (ssize_t at = 0; at < n && !seen;) {
        auto* e = reinterpret_cast<inotify_event*>(buf + at);
        seen = e->len > 0 && std::string(e->name).rfind(prefix, 0) == 0;
        at += static_cast<ssize_t>(sizeof *e + e->len);
      }
    } else if (waitpid(pid, &status, WNOHANG) == pid) {
      close(watch);
      return -1;
    }
  }
  kill(pid, sig);
  waitpid(pid, &status, 0);
  close(watch);
  return status;
}

TEST(KitPack, ASignalRemovesTheTemporaryFileAndLeavesTheTarget) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    ScratchDir dir;
    dir.write("big.x", "old");
    // Large enough that the signal arrives while the file is written, or else larger.
    int status = 0;
    for (size_t lines = 1 << 19; lines <= (1u << 21); lines *= 2) {
      std::string source;
      for (size_t i = 0; i < lines; i++) source += "Some text of a lesson.\n";
      dir.write("big.lesson", source);
      status = pack_interrupted(dir, "big", sig);
      if (WIFSIGNALED(status)) break;
      dir.write("big.x", "old");
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << "the pack always ended first";
    EXPECT_EQ(WTERMSIG(status), sig) << "ended by its signal, as without a handler";
    EXPECT_EQ(listing(dir), "big.lesson\nbig.x\n");
    EXPECT_EQ(dir.read("big.x"), "old");
  }
}

// A file named as long as the system allows (255 bytes) is written: its temporary beside
// it takes only the start of the name, cut at a whole character, and is gone after. Names
// from 248 bytes up used to leave no room for the temporary's.
TEST(KitOutput, WritesFilesWhoseNamesAreAsLongAsTheSystemAllows) {
  for (size_t length : {253u, 255u}) {
    SCOPED_TRACE(length);
    ScratchDir dir;
    dir.write("config.lsn", config_25_rows());
    dir.write("first.x", "");
    // A screen named in letters of two bytes, and a source whose stored lesson is 248 or 250.
    std::string screen(length % 2, 'x');
    while (screen.size() < length) screen += "\xc3\xa9";
    const std::string stem(length - 7, 's');
    dir.write(stem + ".lesson", "Hello\n,e\n");
    Ran ran = run_kit("run '" + dir.path() + "' --screen '" + dir / screen + "'");
    EXPECT_EQ(ran.status, 1) << ran.all();  // first.x is empty: "unexpected end of file"
    EXPECT_TRUE(dir.exists(screen)) << ran.all();
    ran = run_kit("pack '" + dir / (stem + ".lesson") + "'");
    EXPECT_EQ(ran.status, 0) << ran.all();
    EXPECT_TRUE(dir.exists(stem + ".x"));
    // Nothing else is left: no temporary file.
    EXPECT_EQ(run_command("ls -A '" + dir.path() + "' | wc -l").out, "5\n");
  }
}

TEST(KitInput, RefusesWhatIsNoRegularFileOrTooLarge) {
  ScratchDir dir;
  dir.write("config.lsn", config_25_rows());
  ASSERT_EQ(symlink("/dev/zero", (dir / "zero.lesson").c_str()), 0);
  ASSERT_EQ(symlink("/dev/urandom", (dir / "random.x").c_str()), 0);
  // Sparse: 64 MiB and one byte, read from no disk.
  int fd = open((dir / "huge.lesson").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(ftruncate(fd, (int64_t{64} << 20) + 1), 0);
  close(fd);
  const std::string in = dir.path() + "/";
  struct Case {
    std::string args;
    std::string said;
  };
  const Case cases[] = {
      {"pack " + in + "zero.lesson", "zero.lesson: error: cannot read: not a regular file"},
      {"unpack --stdout " + in + "random.x", "random.x: error: cannot read: not a regular file"},
      {"check " + in + "zero.lesson", "zero.lesson: error: cannot read: not a regular file"},
      {"config show /dev/zero", "/dev/zero: error: cannot read: not a regular file"},
      {"run " + dir.path() + " --keys /dev/zero",
       "/dev/zero: error: cannot read: not a regular file or a pipe"},
      {"pack " + in + "huge.lesson",
       "huge.lesson: error: cannot read: larger than 64 MiB, the most lectern-kit reads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Ran ran = run_kit(c.args);
    EXPECT_NE(dir.relative(ran.all()).find(c.said), std::string::npos) << ran.all();
    EXPECT_EQ(ran.status, 1);
  }
}

// What a kit run said on standard error, with its standard output sent to `to` (a
// redirection such as ">/dev/full" or ">&-"), and its status.
Ran kit_output_to(const std::string& args, const std::string& to) {
  return run_command(std::string(LECTERN_BINARY_DIR) + "/lectern-kit " + args + " 2>&1 " + to);
}

// A packed course of one lesson that says Hello and ends, with an empty key script.
void hello_course(ScratchDir& dir) {
  dir.write("config.lsn", config_25_rows());
  dir.write("first.lesson", "Hello\n,e\n");
  std::ostringstream out, err;
  ASSERT_EQ(kit_pack({dir / "first.lesson"}, out, err), 0);
  dir.write("keys", "");
}

TEST(KitOutput, AFailedWriteOfStandardOutputIsReported) {
  ScratchDir dir;
  std::ostringstream out, err;
  ASSERT_NO_FATAL_FAILURE(hello_course(dir));
  // Outputs small and large: the reason of a failure in the middle is kept.
  std::string many;
  for (int i = 0; i < 3000; i++) many += "Line " + std::to_string(i) + " of many.\n";
  dir.write("many.lesson", many + ",e\n");
  ASSERT_EQ(kit_pack({dir / "many.lesson"}, out, err), 0);
  const std::string d = dir.path();
  const std::string commands[] = {
      "--help",
      "pack --help",
      "check " + d,
      "graph " + d,
      "config show " + d + "/config.lsn",
      "config new --delay-ms 10 --out " + d + "/new.lsn",
      "run " + d + " --keys " + d + "/keys",
      "unpack --stdout " + d + "/many.x",
  };
  const std::pair<const char*, const char*> outputs[] = {
      {">/dev/full", "No space left on device"},
      {">&-", "Bad file descriptor"},
  };
  for (const std::string& args : commands) {
    for (const auto& [to, reason] : outputs) {
      SCOPED_TRACE(args + " " + to);
      Ran ran = kit_output_to(args, to);
      EXPECT_EQ(ran.out, std::string("lectern-kit: standard output: ") + reason + "\n");
      EXPECT_NE(ran.status, 0);
    }
  }
  EXPECT_TRUE(dir.exists("new.lsn")) << "the file itself is written";
}

TEST(KitOutput, APipeNamedAsTheOutputIsWrittenIntoAndStaysAPipe) {
  // Renaming a new file into place would put a regular file where the pipe was, as it
  // would where a device is (as root, /dev/null itself).
  ScratchDir dir;
  std::ostringstream out, err;
  ASSERT_NO_FATAL_FAILURE(hello_course(dir));
  ASSERT_EQ(mkfifo((dir / "out.fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("out.fifo", (dir / "link").c_str()), 0);
  const std::string d = dir.path();
  const std::pair<std::string, std::string> cases[] = {
      {"run " + d + " --keys " + d + "/keys --screen " + d + "/out.fifo", "Hello\n"},
      {"config new --delay-ms 10 --out " + d + "/link", config_24_rows()},
  };
  for (const auto& [args, wrote] : cases) {
    SCOPED_TRACE(args);
    dir.write("got", "");
    Ran ran =
        run_command("timeout 10 cat " + d + "/out.fifo >" + d + "/got & " + LECTERN_BINARY_DIR +
                    "/lectern-kit " + args + " >/dev/null; s=$?; wait; exit $s");
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(dir.read("got").substr(0, wrote.size()), wrote);
    struct stat st;
    ASSERT_EQ(lstat((dir / "out.fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(lstat((dir / "link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }
  EXPECT_EQ(listing(dir), "config.lsn\nfirst.lesson\nfirst.x\ngot\nkeys\nlink\nout.fifo\n");
}

TEST(PlayerOutput, ALostClosingMessageIsReported) {
  // The player's closing message into a full disk: said on standard error, status 1.
  FatalError end{0, "\nend of display\n"};
  ScratchDir dir;
  std::fflush(stdout);
  std::fflush(stderr);
  int saved_out = dup(1), saved_err = dup(2);
  int full = open("/dev/full", O_WRONLY);
  int errors = open((dir / "err").c_str(), O_WRONLY | O_CREAT, 0644);
  dup2(full, 1);
  dup2(errors, 2);
  int status = write_outcome(end);
  std::fflush(stderr);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  for (int fd : {saved_out, saved_err, full, errors}) close(fd);
  clearerr(stdout);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(dir.read("err"), "lectern: standard output: No space left on device\n");
}

TEST(PlayerOutput, ThePlayerSaysWhyItsMessageIsLost) {
  // Without a terminal the player ends at once with a message, which cannot be written.
  ScratchDir dir;
  dir.write("config.lsn", config_25_rows());
  const std::pair<const char*, const char*> outputs[] = {
      {">/dev/full", "No space left on device"},
      {">&-", "Bad file descriptor"},
  };
  for (const auto& [to, reason] : outputs) {
    SCOPED_TRACE(to);
    std::string command = "cd '" + dir.path() + "' && setsid -w '" + LECTERN_BINARY_DIR +
                          "/lectern' </dev/null 2>&1 " + to;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string said;
    char buf[256];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) said.append(buf, n);
    int status = pclose(p);
    EXPECT_EQ(said, std::string("lectern: standard output: ") + reason + "\n");
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  }
}

}  // namespace
}  // namespace lectern::kit_test
