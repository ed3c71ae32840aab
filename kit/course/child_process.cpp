// child_process.cpp: fork and exec, pipes polled both ways, waits with a grace period.
#include "kit/course/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lectern {

namespace {

// The arguments as execv takes them; made before the fork, which allocates nothing after.
std::vector<char*> exec_args(const std::vector<std::string>& argv) {
  // The pointers borrow the strings of `argv`, so that vector must stay alive and unchanged until
  // the exec. The extra slot holds the null pointer that ends the list.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

// Taking the descriptor by reference and leaving -1 makes a second call harmless. `exchange` has
// its own copy of `to_child`, so its caller must not close that end again.
void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Feeds `input` to `to_child` and reads `from_child` into `run` until both are done:
// a write never blocks, so while the child's end is full what it writes back is read.
void exchange(int to_child, int from_child, const std::string& input, FilterRun& run) {
  size_t sent = 0;
  // Poll reports room for some bytes, not for the whole rest; a blocking write of a large rest
  // would still stop here with the child's output unread.
  fcntl(to_child, F_SETFL, fcntl(to_child, F_GETFL) | O_NONBLOCK);
  // With nothing to send, the child needs its end of input at once, or it could wait for it
  // forever.
  if (input.empty()) close_fd(to_child);
  char buf[65536];
  for (bool reading = true; reading || to_child >= 0;) {
    // Poll skips a negative descriptor and sets its `revents` to 0, so a side that is done drops
    // out.
    pollfd fds[2] = {{reading ? from_child : -1, POLLIN, 0}, {to_child, POLLOUT, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Any event counts, not just POLLOUT: when the child has closed its input, poll reports an
    // error, and the write must run to meet EPIPE and end the sending.
    if (to_child >= 0 && fds[1].revents != 0) {
      ssize_t n = write(to_child, input.data() + sent, input.size() - sent);
      if (n > 0) sent += static_cast<size_t>(n);
      // A short write goes on at the next poll: of 100000 bytes with 65536 taken, the next write
      // starts at 65536 with 34464 left.
      if ((n < 0 && errno != EINTR && errno != EAGAIN) || sent == input.size()) {
        run.taken = sent == input.size();
        close_fd(to_child);
      }
    }
    if (reading && fds[0].revents != 0) {
      ssize_t n = read(from_child, buf, sizeof buf);
      if (n > 0) {
        run.output.append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        reading = false;
      }
    }
  }
  if (to_child >= 0) {
    run.taken = sent == input.size();
    close_fd(to_child);
  }
}

}  // namespace

bool run_filter(const std::vector<std::string>& argv, const std::string& input, FilterRun& run,
                std::string& error) {
  int in[2] = {-1, -1}, out[2] = {-1, -1};
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    for (int& fd : in) close_fd(fd);
    return false;
  }
  std::vector<char*> args = exec_args(argv);
  pid_t pid = fork();
  if (pid == 0) {
    (void)signal(SIGPIPE, SIG_DFL);
    // The copies on 0 and 1 stay open across the exec while the O_CLOEXEC originals close.
    // Otherwise the child would hold the write end of its own input and never see it end.
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    execvp(args[0], args.data());
    _exit(127);
  }
  // While this process held the child's write end, the read in `exchange` would never return 0.
  close_fd(in[0]);
  close_fd(out[1]);
  if (pid < 0) {
    error = std::strerror(errno);
    close_fd(in[1]);
    close_fd(out[0]);
    return false;
  }
  struct sigaction ignore = {};
  struct sigaction saved = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // This disposition belongs to the whole process, so it lasts just for the exchange and the
  // former one is put back.
  sigaction(SIGPIPE, &ignore, &saved);
  exchange(in[1], out[0], input, run);
  close_fd(out[0]);
  sigaction(SIGPIPE, &saved, nullptr);
  run.status = 0;
  while (waitpid(pid, &run.status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

bool ChildProcess::start(const std::string& path, const std::vector<std::string>& argv,
                         const std::vector<int>& reset, std::string& error) {
  std::vector<char*> args = exec_args(argv);
  sigset_t blocked, old;
  sigemptyset(&blocked);
  for (int sig : reset) sigaddset(&blocked, sig);
  sigprocmask(SIG_BLOCK, &blocked, &old);
  pid_ = fork();
  if (pid_ == 0) {
    for (int sig : reset) (void)signal(sig, SIG_DFL);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    execv(path.c_str(), args.data());
    _exit(127);  // the parent has said nothing yet; it sees the status
  }
  // Restoring the mask may change errno, so the fork's reason is kept first.
  int saved = errno;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (pid_ < 0) {
    error = std::strerror(saved);
    return false;
  }
  return true;
}

int ChildProcess::stop(int sig, int grace_ms) {
  if (pid_ <= 0) return 0;
  kill(pid_, sig);
  int status = 0;
  bool ended = false;
  // The wait goes in steps of 10 ms: a grace of 25 looks at 0, 10 and 20, then kills after about
  // 30. A grace of 0 goes straight to SIGKILL.
  for (int waited = 0; !ended && waited < grace_ms; waited += 10) {
    ended = waitpid(pid_, &status, WNOHANG) == pid_;
    if (!ended) usleep(10000);
  }
  if (!ended) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  // The child has been reaped and its number may be given to another process, so it must not be
  // signalled again.
  pid_ = -1;
  return status;
}

bool ChildProcess::ended(int& status) {
  if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return false;
  pid_ = -1;
  return true;
}

void become_program(const std::string& path, const std::vector<std::string>& argv,
                    std::string& error) {
  std::vector<char*> args = exec_args(argv);
  execv(path.c_str(), args.data());
  error = std::strerror(errno);
}

std::string wait_status_words(int status) {
  // A child that left by `_exit(127)` gives "status 127"; a status that is neither an exit nor a
  // signal is printed as the raw number.
  if (WIFEXITED(status)) return "status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace lectern
