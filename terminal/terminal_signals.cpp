// terminal_signals.cpp: the handlers of every signal that ends, stops, continues or resizes
// the player. Only async-signal-safe calls from here on.
#include "terminal/terminal_signals.h"

#include <errno.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "base/limits.h"

namespace lectern {

HandlerState g_tty = {0,  -1, 0, 0,       0,       0,  0,       0,       0, -1,
                      -1, 0,  0, nullptr, nullptr, {}, nullptr, nullptr, 0};

namespace {

// What a signal does to the player.
enum class Way {
  kInterrupted,  // restore, say "interrupted", exit with 128 + the signal
  kHangup,       // restore, exit with 129 in silence: the terminal is going away
  kDie,          // restore, then die of the signal itself (its status is 128 + the signal)
  kStop,         // restore, stop, and take the terminal up again when continued
  kContinue,
  kResize,
};

struct SignalRow {
  int sig;
  Way way;
};

// Every signal whose default action ends the process, and the three that stop, continue
// and resize it. The real-time signals end it too; they are numbered at run time.
constexpr SignalRow kSignals[] = {
    {SIGINT, Way::kInterrupted}, {SIGTERM, Way::kInterrupted}, {SIGQUIT, Way::kInterrupted},
    {SIGHUP, Way::kHangup},      {SIGSEGV, Way::kDie},         {SIGABRT, Way::kDie},
    {SIGBUS, Way::kDie},         {SIGFPE, Way::kDie},          {SIGILL, Way::kDie},
    {SIGTRAP, Way::kDie},        {SIGSYS, Way::kDie},          {SIGXCPU, Way::kDie},
    {SIGXFSZ, Way::kDie},        {SIGUSR1, Way::kDie},         {SIGUSR2, Way::kDie},
    {SIGPIPE, Way::kDie},        {SIGALRM, Way::kDie},         {SIGVTALRM, Way::kDie},
    {SIGPROF, Way::kDie},        {SIGIO, Way::kDie},
#ifdef SIGPWR
    {SIGPWR, Way::kDie},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, Way::kDie},
#endif
    {SIGTSTP, Way::kStop},       {SIGCONT, Way::kContinue},    {SIGWINCH, Way::kResize},
};
constexpr int kTableRows = sizeof kSignals / sizeof kSignals[0];
constexpr int kMostRealTime = 64;
struct sigaction g_previous[kTableRows + kMostRealTime];

// The handlers' way out: the output collected so far (on the way to an end: after a stop
// the screen is drawn afresh), the scroll region reset, the cursor below the lesson (or,
// for a stop, where the player left it), the settings found.
void restore_from_handler(bool ending) {
  if (!g_tty.active) return;
  g_tty.active = 0;
  if (ending && !g_tty.writing && g_tty.pending_length > 0 &&
      write(g_tty.fd, g_tty.pending, static_cast<size_t>(g_tty.pending_length)) < 0) {
    // the terminal may be gone; the rest goes on all the same
  }
  char seq[96];
  int n = 0;
  if (g_tty.region) {
    std::memcpy(seq, "\x1b[r", 3);
    n = 3;
    g_tty.region = 0;
  }
  if (ending) {
    n += format_end_position(seq + n);
  } else if (g_tty.rows > 0) {
    n += format_cup(seq + n, g_tty.row + 1, g_tty.col + 1);
  }
  if (n > 0 && write(g_tty.fd, seq, static_cast<size_t>(n)) < 0) {
    // the terminal may be gone; the settings are put back all the same
  }
  put_back_settings(TCSANOW);
}

void wake_main() {
  int saved_errno = errno;
  char b = 1;
  if (write(g_tty.wake_write, &b, 1) < 0) {
    // the pipe is full: the main path is woken already
  }
  errno = saved_errno;
}

void on_interrupt(int sig) {
  restore_from_handler(true);
  static const char kMessage[] = "\ninterrupted\n";
  if (write(STDOUT_FILENO, kMessage, sizeof kMessage - 1) < 0) {
    // nothing more can be done
  }
  if (g_tty.parting != nullptr && g_tty.parting_length > 0 &&
      write(STDERR_FILENO, g_tty.parting, static_cast<size_t>(g_tty.parting_length)) < 0) {
    // nor here
  }
  _exit(128 + sig);
}

void on_hangup(int) {
  restore_from_handler(true);
  _exit(kStatusHangup);
}

void on_deadly(int sig) {
  restore_from_handler(true);
  signal(sig, SIG_DFL);
  raise(sig);  // delivered on return: the player dies of its signal
}

void install(int sig, void (*handler)(int));

void on_stop(int) {
  int saved_errno = errno;
  restore_from_handler(false);
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  int64_t stopped_at = monotonic_ns();
  raise(SIGTSTP);  // stops here until continued
  // Time stopped is time the learner did not see: waits stand still for it.
  if (g_tty.clock != nullptr) g_tty.clock->add_stopped(monotonic_ns() - stopped_at);
  install(SIGTSTP, on_stop);
  g_tty.continued = 1;
  wake_main();
  errno = saved_errno;
}

void on_continue(int) {
  g_tty.continued = 1;
  wake_main();
}

void on_resize(int) {
  g_tty.resized = 1;
  wake_main();
}

void install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  // A way out runs to its end: another signal meanwhile (a SIGTERM after the Ctrl-C) must
  // not start a second one that finds the terminal marked restored and leaves it raw.
  if (handler == on_interrupt || handler == on_hangup || handler == on_deadly) {
    sigfillset(&sa.sa_mask);
  } else {
    sigemptyset(&sa.sa_mask);
  }
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void (*handler_for(Way way))(int) {
  switch (way) {
    case Way::kInterrupted:
      return on_interrupt;
    case Way::kHangup:
      return on_hangup;
    case Way::kDie:
      return on_deadly;
    case Way::kStop:
      return on_stop;
    case Way::kContinue:
      return on_continue;
    case Way::kResize:
      return on_resize;
  }
  return on_deadly;
}

// The real-time signals there are, at most kMostRealTime of them.
int real_time_count() {
  int n = SIGRTMAX - SIGRTMIN + 1;
  return n < 0 ? 0 : n > kMostRealTime ? kMostRealTime : n;
}

// Row i of the whole table: kSignals, then the real-time signals.
SignalRow row_at(int i) {
  return i < kTableRows ? kSignals[i] : SignalRow{SIGRTMIN + i - kTableRows, Way::kDie};
}

}  // namespace

int format_cup(char* out, int row, int col) {
  int n = 0;
  out[n++] = '\x1b';
  out[n++] = '[';
  for (int value : {row, col}) {
    char digits[12];
    int d = 0;
    do {
      digits[d++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    while (d > 0) out[n++] = digits[--d];
    out[n++] = ';';
  }
  out[n - 1] = 'H';
  return n;
}

int format_end_position(char* out) {
  int rows = g_tty.rows;
  int below = 0;  // the row below the lowest one that shows anything
  if (g_tty.cells != nullptr) {
    for (int r = rows - 1; r >= 0 && below == 0; r--) {
      const uint8_t* cell = g_tty.cells + static_cast<ptrdiff_t>(r) * kScreenCols;
      for (int c = 0; c < kScreenCols; c++) {
        if (cell[c] != ' ') {
          below = r + 1;
          break;
        }
      }
    }
  }
  int term_rows = g_tty.term_rows > 0 ? g_tty.term_rows : rows;
  if (below < term_rows || term_rows <= 0) return format_cup(out, below + 1, 1);
  int n = format_cup(out, term_rows, 1);
  out[n++] = '\n';  // on the bottom row: the terminal scrolls up one row
  return n;
}

void put_back_settings(int how) {
  // Even from a background process group (a wrapping shell may take the terminal before
  // the player's own stop handler has run): SIGTTOU would stop the player with its
  // terminal still raw.
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &old);
  tcsetattr(g_tty.fd, how, &g_tty.saved);
  sigaction(SIGTTOU, &old, nullptr);
}

void install_handlers() {
  int count = kTableRows + real_time_count();
  for (int i = 0; i < count; i++) sigaction(row_at(i).sig, nullptr, &g_previous[i]);
  for (int i = 0; i < count; i++) {
    SignalRow row = row_at(i);
    // A signal that was ignored when the player started stays ignored (nohup, background).
    bool ignored = g_previous[i].sa_handler == SIG_IGN;
    if (ignored && row.way != Way::kContinue && row.way != Way::kResize) continue;
    install(row.sig, handler_for(row.way));
  }
}

void restore_handlers() {
  int count = kTableRows + real_time_count();
  for (int i = 0; i < count; i++) sigaction(row_at(i).sig, &g_previous[i], nullptr);
}

}  // namespace lectern
