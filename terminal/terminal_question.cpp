// terminal_question.cpp: one question, one key: the terminal out of line mode for that
// key alone, and its handlers, which only put the settings back.
#include "terminal/terminal_question.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "base/limits.h"

namespace lectern {

namespace {

// What the handlers need: the terminal and the settings found on it.
volatile sig_atomic_t g_fd = -1;
volatile sig_atomic_t g_keyed = 0;  // the terminal is out of line mode
struct termios g_found;
struct termios g_keyed_settings;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};
constexpr int kHandled[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGTSTP};
constexpr int kHandledCount = sizeof kHandled / sizeof kHandled[0];
struct sigaction g_previous[kHandledCount];

// Sets `settings` even from a background process group, where SIGTTOU would stop the
// program with the terminal out of line mode. Signal-safe.
void set_settings(const struct termios& settings) {
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &old);
  while (tcsetattr(g_fd, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
  sigaction(SIGTTOU, &old, nullptr);
}

void install(int sig, void (*handler)(int));

void on_ending(int sig) {
  if (g_keyed) set_settings(g_found);
  g_keyed = 0;
  if (sig != SIGHUP) {
    static const char kMessage[] = "\ninterrupted\n";
    if (write(STDOUT_FILENO, kMessage, sizeof kMessage - 1) < 0) {
      // nothing more can be done
    }
  }
  _exit(sig == SIGHUP ? kStatusHangup : 128 + sig);
}

void on_stop(int) {
  int saved_errno = errno;
  if (g_keyed) set_settings(g_found);
  (void)signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  (void)raise(SIGTSTP);  // stops here until continued
  install(SIGTSTP, on_stop);
  if (g_keyed) set_settings(g_keyed_settings);
  errno = saved_errno;
}

void install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigfillset(&sa.sa_mask);  // one way out at a time
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void install_handlers() {
  for (int i = 0; i < kHandledCount; i++) {
    sigaction(kHandled[i], nullptr, &g_previous[i]);
    // Ignored stays ignored (nohup); a stop is the terminal's own to handle then too.
    if (g_previous[i].sa_handler == SIG_IGN) continue;
    bool ending = false;
    for (int sig : kEndingSignals) ending = ending || sig == kHandled[i];
    install(kHandled[i], ending ? on_ending : on_stop);
  }
}

void restore_handlers() {
  for (int i = 0; i < kHandledCount; i++) sigaction(kHandled[i], &g_previous[i], nullptr);
}

int64_t now_millis() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Waits up to `ms` for a byte on the terminal; false when none came.
bool wait_byte(int tty, int ms) {
  struct pollfd p = {tty, POLLIN, 0};
  return poll(&p, 1, ms) > 0;
}

// The key: its first byte, and the rest of a UTF-8 character that comes at once.
std::string read_key(int tty) {
  unsigned char byte = 0;
  ssize_t got = 0;
  while ((got = read(tty, &byte, 1)) < 0 && errno == EINTR) {
  }
  if (got <= 0) return "";
  std::string key(1, static_cast<char>(byte));
  int more = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
  for (; more > 0 && wait_byte(tty, 50); more--) {
    if (read(tty, &byte, 1) != 1 || (byte & 0xC0) != 0x80) break;
    key += static_cast<char>(byte);
  }
  return key;
}

bool write_all(int tty, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(tty, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string ask_one_key(int tty, const std::string& question) {
  struct termios found;
  if (tcgetattr(tty, &found) != 0) return "";
  struct termios keyed = found;
  keyed.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  keyed.c_cc[VMIN] = 1;
  keyed.c_cc[VTIME] = 0;
  g_fd = tty;
  g_found = found;
  g_keyed_settings = keyed;
  install_handlers();
  std::string key;
  if (write_all(tty, question)) {
    g_keyed = 1;
    // Keys typed before the question was on the screen do not answer it.
    while (tcsetattr(tty, TCSAFLUSH, &keyed) != 0 && errno == EINTR) {
    }
    key = read_key(tty);
    bool printable = !key.empty() && static_cast<unsigned char>(key[0]) >= 0x20 && key[0] != 0x7F;
    (void)write_all(tty, (printable ? key : "") + "\n");
    // What follows the answer at once is the hand's habit, not a key for the play.
    for (int64_t end = now_millis() + kAnswerSettleMillis, left = kAnswerSettleMillis;
         left > 0 && wait_byte(tty, static_cast<int>(left)); left = end - now_millis()) {
      char discarded[256];
      if (read(tty, discarded, sizeof discarded) <= 0) break;
    }
    tcflush(tty, TCIFLUSH);
  }
  g_keyed = 0;
  set_settings(found);
  restore_handlers();
  g_fd = -1;
  return key;
}

}  // namespace lectern
