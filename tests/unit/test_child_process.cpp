// test_child_process.cpp: the kit's child processes: a filter fed and read at once, a
// child stopped within its grace or killed after it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "kit/course/child_process.h"

namespace lectern {
namespace {

TEST(ChildProcess, AFilterIsFedAndReadAtOnceAndMayStopReadingEarly) {
  // Far more than a pipe holds each way: written first and read after, it would hang.
  const std::string input(4 << 20, 'x');
  FilterRun whole;
  std::string error;
  ASSERT_TRUE(run_filter({"cat"}, input, whole, error)) << error;
  EXPECT_TRUE(whole.taken);
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.output.size(), input.size());

  // A filter that stops reading leaves the input not taken, and the kit alive.
  FilterRun first;
  ASSERT_TRUE(run_filter({"head", "-c", "3"}, input, first, error)) << error;
  EXPECT_FALSE(first.taken);
  EXPECT_EQ(first.output, "xxx");

  FilterRun missing;
  ASSERT_TRUE(run_filter({"lectern-no-such-program"}, "", missing, error)) << error;
  EXPECT_TRUE(WIFEXITED(missing.status));
  EXPECT_EQ(WEXITSTATUS(missing.status), 127);
  EXPECT_EQ(wait_status_words(missing.status), "status 127");
}

TEST(ChildProcess, AChildIsStoppedBySignalOrKilledAfterItsGrace) {
  std::string error;
  ChildProcess child;
  ASSERT_TRUE(child.start("/bin/sleep", {"sleep", "30"}, {SIGTERM}, error)) << error;
  EXPECT_TRUE(child.running());
  int status = child.stop(SIGTERM, 5000);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_FALSE(child.running());

  // One that ignores the signal (inherited across the exec) is killed after the grace.
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTERM, &ignore, &old);
  const bool started = child.start("/bin/sleep", {"sleep", "30"}, {}, error);
  sigaction(SIGTERM, &old, nullptr);
  ASSERT_TRUE(started) << error;
  status = child.stop(SIGTERM, 100);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

  // One that ends by itself is seen to, without a wait.
  ASSERT_TRUE(child.start("/bin/sh", {"sh", "-c", "exit 3"}, {}, error));
  bool ended = false;
  for (int i = 0; i < 500 && !ended; i++) {
    ended = child.ended(status);
    if (!ended) usleep(10000);
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_FALSE(child.running());
}

}  // namespace
}  // namespace lectern
