// pty_run.cpp: runs a program under a fresh pseudo-terminal, types keys, drains its output
// and reports wall time, CPU time, peak memory and what arrived when.
//
// Usage: pty_run [-C DIR] [-o FILE] [-k|-K MS:KEYS]... [-R] [-m TEXT]... [-s ROWSxCOLS]
//                [-t SECONDS] -- PROGRAM [ARG...]
//   -C DIR       run the program in DIR
//   -o FILE      keep every byte the program wrote to the terminal in FILE
//   -k MS:KEYS   type KEYS (with \r \n \e \\ \xHH) MS milliseconds after the first output
//                byte; keys never go out before the program has written something, so that
//                they cannot be swallowed while it sets up its terminal
//   -K MS:KEYS   type KEYS MS milliseconds after the start, output or not
//   -R           set the terminal raw before the program starts (for reference programs
//                that would otherwise have their newlines translated)
//   -m TEXT      report when TEXT first arrived (microseconds after the start)
//   -s RxC       window size (default 25x80)
//   -t SECONDS   give up and kill the program after this long (default 120)
// Prints one line of key=value pairs: wall_us user_us sys_us cpu_us maxrss_kb bytes reads
// status, then mark0_us, mark1_us ... (-1 for a mark that never arrived).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct TimedKeys {
  int64_t after_ms;
  bool from_start;  // counted from the start, not from the first output
  std::string keys;
  size_t sent = 0;
};

struct Mark {
  std::string text;
  int64_t at_us = -1;
};

int64_t now_us() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000;
}

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "pty_run: %s: %s\n", what, std::strerror(errno));
  std::exit(2);
}

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: pty_run [-C DIR] [-o FILE] [-k MS:KEYS]... [-m TEXT]... [-s RxC] "
               "[-t SECONDS] -- PROGRAM [ARG...]\n");
  std::exit(2);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns the escapes of a -k argument into the bytes to type.
std::string unescape(const char* s) {
  std::string out;
  for (; *s != '\0'; s++) {
    if (*s != '\\' || s[1] == '\0') {
      out += *s;
      continue;
    }
    s++;
    switch (*s) {
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 'e':
        out += '\x1b';
        break;
      case 'x':
        if (hex_value(s[1]) >= 0 && hex_value(s[2]) >= 0) {
          out += static_cast<char>(hex_value(s[1]) * 16 + hex_value(s[2]));
          s += 2;
          break;
        }
        out += 'x';
        break;
      default:
        out += *s;
        break;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const char* dir = nullptr;
  const char* out_path = nullptr;
  bool raw = false;
  std::vector<TimedKeys> keys;
  std::vector<Mark> marks;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int64_t limit_us = 120 * int64_t{1000000};
  int i = 1;
  for (; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--") {
      i++;
      break;
    }
    if (a == "-R") {
      raw = true;
      continue;
    }
    if (i + 1 >= argc) usage();
    const char* v = argv[++i];
    if (a == "-C") {
      dir = v;
    } else if (a == "-o") {
      out_path = v;
    } else if (a == "-k" || a == "-K") {
      const char* colon = std::strchr(v, ':');
      if (colon == nullptr) usage();
      keys.push_back({std::atoll(v), a == "-K", unescape(colon + 1)});
    } else if (a == "-m") {
      marks.push_back({unescape(v)});
    } else if (a == "-s") {
      unsigned rows = 0, cols = 0;
      if (std::sscanf(v, "%ux%u", &rows, &cols) != 2) usage();
      ws.ws_row = static_cast<unsigned short>(rows);
      ws.ws_col = static_cast<unsigned short>(cols);
    } else if (a == "-t") {
      limit_us = static_cast<int64_t>(std::atof(v) * 1e6);
    } else {
      usage();
    }
  }
  if (i >= argc) usage();
  char** program = argv + i;

  FILE* out = nullptr;
  if (out_path != nullptr && (out = std::fopen(out_path, "wb")) == nullptr) die(out_path);

  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) die("posix_openpt");
  const char* slave_name = ptsname(master);
  if (slave_name == nullptr) die("ptsname");
  ioctl(master, TIOCSWINSZ, &ws);

  int64_t start = now_us();
  pid_t child = fork();
  if (child < 0) die("fork");
  if (child == 0) {
    // The child gets a session of its own with the pty as its controlling terminal and as
    // its standard streams, as a program started in a terminal window has.
    setsid();
    int slave = open(slave_name, O_RDWR);
    if (slave < 0) _exit(126);
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    if (raw) {
      termios t;
      if (tcgetattr(0, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(0, TCSANOW, &t);
      }
    }
    if (dir != nullptr && chdir(dir) != 0) _exit(126);
    execvp(program[0], program);
    _exit(127);
  }

  // Reads until the slave side is closed by the child's exit (EIO), typing keys on time.
  std::vector<char> buffer(1 << 16);
  std::string tail;  // the last bytes seen, for marks split across reads
  size_t longest_mark = 0;
  for (const Mark& m : marks) longest_mark = std::max(longest_mark, m.text.size());
  int64_t first_output = -1;
  int64_t bytes = 0;
  int64_t reads = 0;
  bool killed = false;
  for (;;) {
    int64_t now = now_us();
    if (now - start > limit_us && !killed) {
      kill(child, SIGKILL);
      killed = true;
    }
    int timeout_ms = 100;
    bool want_write = false;
    auto due = [&](const TimedKeys& k) -> int64_t {
      if (k.from_start) return start + k.after_ms * 1000;
      return first_output < 0 ? INT64_MAX : first_output + k.after_ms * 1000;
    };
    for (TimedKeys& k : keys) {
      if (k.sent == k.keys.size() || due(k) == INT64_MAX) continue;
      if (due(k) <= now) {
        want_write = true;
      } else {
        timeout_ms = static_cast<int>(std::min<int64_t>(timeout_ms, (due(k) - now + 999) / 1000));
      }
    }
    if (want_write) {
      for (TimedKeys& k : keys) {
        if (k.sent == k.keys.size() || due(k) > now) continue;
        ssize_t n = write(master, k.keys.data() + k.sent, k.keys.size() - k.sent);
        if (n > 0) k.sent += static_cast<size_t>(n);
        break;  // one batch at a time keeps the order of the keys
      }
      continue;
    }
    pollfd p{master, POLLIN, 0};
    int r = poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) die("poll");
    if (r == 0) continue;
    ssize_t n = read(master, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO: every slave descriptor is closed
    int64_t arrived = now_us();
    if (first_output < 0) first_output = arrived;
    bytes += n;
    reads++;
    if (out != nullptr) std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out);
    if (!marks.empty()) {
      tail.append(buffer.data(), static_cast<size_t>(n));
      for (Mark& m : marks) {
        if (m.at_us < 0 && tail.find(m.text) != std::string::npos) m.at_us = arrived - start;
      }
      if (tail.size() > longest_mark) tail.erase(0, tail.size() - longest_mark);
    }
  }
  int status = 0;
  rusage ru{};
  while (wait4(child, &status, 0, &ru) < 0) {
    if (errno != EINTR) die("wait4");
  }
  int64_t wall = now_us() - start;
  if (out != nullptr) std::fclose(out);
  close(master);

  int64_t user = int64_t{ru.ru_utime.tv_sec} * 1000000 + ru.ru_utime.tv_usec;
  int64_t sys = int64_t{ru.ru_stime.tv_sec} * 1000000 + ru.ru_stime.tv_usec;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf(
      "wall_us=%lld user_us=%lld sys_us=%lld cpu_us=%lld maxrss_kb=%ld bytes=%lld "
      "reads=%lld status=%d",
      static_cast<long long>(wall), static_cast<long long>(user), static_cast<long long>(sys),
      static_cast<long long>(user + sys), ru.ru_maxrss, static_cast<long long>(bytes),
      static_cast<long long>(reads), code);
  for (size_t m = 0; m < marks.size(); m++) {
    std::printf(" mark%zu_us=%lld", m, static_cast<long long>(marks[m].at_us));
  }
  std::printf("\n");
  return killed ? 3 : 0;
}
