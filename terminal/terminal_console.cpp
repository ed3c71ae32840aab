// terminal_console.cpp: raw mode, escape output, key input, waits and signals on a terminal.
#include "terminal/terminal_console.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "base/fatal.h"

namespace lectern {

namespace {

constexpr int64_t kEscapeWaitNs = 50'000'000;  // a lone Esc is a key after this long
constexpr int kStatusHangup = 128 + SIGHUP;

// What the signal handlers need; they read it without locks, so every field is one word
// that the main path keeps current between operations.
struct HandlerState {
  volatile sig_atomic_t active;  // the terminal is in raw mode and must be restored
  volatile sig_atomic_t fd;
  volatile sig_atomic_t rows;  // the player's rows; 0 when nothing is drawn
  volatile sig_atomic_t row;   // the player's cursor, where the terminal is left
  volatile sig_atomic_t col;
  volatile sig_atomic_t region;  // a scroll region is set
  volatile sig_atomic_t resized;
  volatile sig_atomic_t continued;
  volatile sig_atomic_t wake_read;
  volatile sig_atomic_t wake_write;
  volatile sig_atomic_t pending_length;  // output collected and not yet written...
  volatile sig_atomic_t writing;         // ...unless a write of it is under way
  const char* pending;
  struct termios saved;  // the settings found, put back on every way out
};
HandlerState g_tty = {0, -1, 0, 0, 0, 0, 0, 0, -1, -1, 0, 0, nullptr, {}};

// SIGINT, SIGTERM, SIGQUIT and SIGHUP end the player; the crash signals restore the
// terminal and kill it; the last three stop, continue and resize it.
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kHandled = 12;
constexpr int kAllSignals[kHandled] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP,  SIGSEGV, SIGABRT,
                                       SIGBUS, SIGFPE,  SIGILL,  SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction g_previous[kHandled];

int64_t now_ns() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Writes "ESC [ row ; col H" (1-based) into `out`; returns its length. Signal-safe.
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

// Puts the found settings back even from a background process group (a wrapping shell may
// take the terminal before the player's own stop handler has run): SIGTTOU would stop the
// player with its terminal still raw. Signal-safe.
void put_back_settings(int how) {
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &old);
  tcsetattr(g_tty.fd, how, &g_tty.saved);
  sigaction(SIGTTOU, &old, nullptr);
}

// The handlers' way out: the output collected so far (on the way to an end: after a stop
// the screen is drawn afresh), the scroll region reset, the cursor put back where the
// player left it, the settings found. Only async-signal-safe calls.
void restore_from_handler(bool write_pending) {
  if (!g_tty.active) return;
  g_tty.active = 0;
  if (write_pending && !g_tty.writing && g_tty.pending_length > 0 &&
      write(g_tty.fd, g_tty.pending, static_cast<size_t>(g_tty.pending_length)) < 0) {
    // the terminal may be gone; the rest goes on all the same
  }
  char seq[48];
  int n = 0;
  if (g_tty.region) {
    std::memcpy(seq, "\x1b[r", 3);
    n = 3;
    g_tty.region = 0;
  }
  if (g_tty.rows > 0) n += format_cup(seq + n, g_tty.row + 1, g_tty.col + 1);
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

void on_end_signal(int sig) {
  restore_from_handler(true);
  if (sig != SIGHUP) {
    static const char kMessage[] = "\ninterrupted\n";
    if (write(STDOUT_FILENO, kMessage, sizeof kMessage - 1) < 0) {
      // nothing more can be done
    }
  }
  _exit(128 + sig);
}

void on_crash(int sig) {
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
  raise(SIGTSTP);  // stops here until continued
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
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void install_handlers() {
  for (int i = 0; i < kHandled; i++) sigaction(kAllSignals[i], nullptr, &g_previous[i]);
  for (int i = 0; i < kHandled; i++) {
    int sig = kAllSignals[i];
    // A signal that was ignored when the player started stays ignored (nohup, background).
    bool ignored = g_previous[i].sa_handler == SIG_IGN;
    if (ignored && sig != SIGCONT && sig != SIGWINCH) continue;
    void (*handler)(int) = on_end_signal;
    for (int s : kCrashSignals) {
      if (s == sig) handler = on_crash;
    }
    if (sig == SIGTSTP) handler = on_stop;
    if (sig == SIGCONT) handler = on_continue;
    if (sig == SIGWINCH) handler = on_resize;
    install(sig, handler);
  }
}

void restore_handlers() {
  for (int i = 0; i < kHandled; i++) sigaction(kAllSignals[i], &g_previous[i], nullptr);
}

bool same_settings(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Raw mode with the signal keys kept: no echo, no line editing, no flow control, no
// translation either way, 8-bit characters, reads of one byte at least.
struct termios make_raw(const struct termios& found) {
  struct termios raw = found;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY | IMAXBEL);
#ifdef IUCLC
  raw.c_iflag &= ~static_cast<tcflag_t>(IUCLC);
#endif
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool names_utf8(const char* value) {
  for (const char* p = value; *p; p++) {
    if ((p[0] | 0x20) == 'u' && (p[1] | 0x20) == 't' && (p[2] | 0x20) == 'f') {
      const char* q = p + 3;
      if (*q == '-') q++;
      if (q[0] == '8') return true;
    }
  }
  return false;
}

bool terminfo_entry_exists(const char* term) {
  const char* dirs[] = {std::getenv("TERMINFO"), "/etc/terminfo", "/lib/terminfo",
                        "/usr/share/terminfo", "/usr/lib/terminfo"};
  char path[512];
  for (const char* dir : dirs) {
    if (dir == nullptr || *dir == 0) continue;
    struct stat st;
    int n = std::snprintf(path, sizeof path, "%s/%c/%s", dir, term[0], term);
    if (n > 0 && n < static_cast<int>(sizeof path) && stat(path, &st) == 0) return true;
    n = std::snprintf(path, sizeof path, "%s/%02x/%s", dir, static_cast<unsigned char>(term[0]),
                      term);
    if (n > 0 && n < static_cast<int>(sizeof path) && stat(path, &st) == 0) return true;
  }
  return false;
}

}  // namespace

bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* value : {lc_all, lc_ctype, lang}) {
    if (value != nullptr && *value != 0) return names_utf8(value);
  }
  return false;
}

TermType classify_term(const char* term) {
  if (term == nullptr || *term == 0) return TermType::kMissing;
  // Terminals that cannot take ANSI cursor moves, whatever their terminfo entries say.
  static const char* const kCannot[] = {"dumb", "vt52", "glasstty", "unknown"};
  for (const char* name : kCannot) {
    if (std::strncmp(term, name, std::strlen(name)) == 0) return TermType::kDumb;
  }
  static const char* const kFamilies[] = {
      "xterm", "screen", "tmux",    "linux",       "vt100",   "vt102",  "vt220",
      "vt320", "vt420",  "rxvt",    "gnome",       "konsole", "putty",  "alacritty",
      "kitty", "foot",   "st",      "wezterm",     "ansi",    "cygwin", "mintty",
      "iterm", "iterm2", "contour", "ms-terminal", "vte"};
  for (const char* family : kFamilies) {
    size_t n = std::strlen(family);
    if (std::strncmp(term, family, n) == 0 && (term[n] == 0 || term[n] == '-')) {
      return TermType::kUsable;
    }
  }
  return TermType::kUnknown;
}

bool TerminalConsole::console_open(int rows) {
  screen_.reset(rows);
  int fd = open(tty_path_, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct termios found;
  if (!isatty(fd) || tcgetattr(fd, &found) != 0) {
    close(fd);
    return false;
  }
  const char* term = std::getenv("TERM");
  TermType type = classify_term(term);
  if (type == TermType::kUnknown && std::strchr(term, '/') == nullptr &&
      terminfo_entry_exists(term)) {
    type = TermType::kUsable;
  }
  if (type != TermType::kUsable) {
    close(fd);
    if (type == TermType::kMissing) {
      fatal_error(kStatusFault, "\nno terminal type (TERM is not set): can't place the cursor\n");
    }
    if (type == TermType::kDumb) {
      fatal_error(kStatusFault, "\nthis terminal (TERM=%.40s) can't place the cursor\n", term);
    }
    fatal_error(kStatusFault, "\nunknown terminal type TERM=%.40s: lessons need an ANSI terminal\n",
                term);
  }
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    close(fd);
    return false;
  }
  utf8_ = locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  fd_ = fd;
  g_tty.fd = fd;
  g_tty.saved = found;
  g_tty.wake_read = wake[0];
  g_tty.wake_write = wake[1];
  g_tty.resized = 0;
  g_tty.continued = 0;
  g_tty.region = 0;
  g_tty.pending = out_;
  g_tty.pending_length = 0;
  g_tty.writing = 0;
  sync_cursor_for_handlers();
  raw_ = make_raw(found);
  install_handlers();
  g_tty.active = 1;
  tcsetattr(fd_, TCSANOW, &raw_);
  opened_ = true;
  restoring_ = false;
  key_head_ = key_count_ = 0;
  decoder_ = KeyDecoder();
  term_known_ = false;
  append("\x1b[0m");
  query_size();
  if (!fits()) wait_for_fit();
  apply_geometry();
  return true;
}

void TerminalConsole::console_restore() {
  if (!opened_) return;
  restoring_ = true;  // a terminal that is gone must not stop the way out
  if (g_tty.region) {
    append("\x1b[r");
    g_tty.region = 0;
    term_known_ = false;
  }
  if (screen_.rows > 0) move_to(screen_.row, screen_.col);
  flush();
  g_tty.active = 0;
  put_back_settings(TCSADRAIN);
  restore_handlers();
  close(g_tty.wake_read);
  close(g_tty.wake_write);
  g_tty.wake_read = -1;
  g_tty.wake_write = -1;
  close(fd_);
  fd_ = -1;
  g_tty.fd = -1;
  opened_ = false;
}

void TerminalConsole::sync_cursor_for_handlers() {
  g_tty.rows = screen_.rows;
  g_tty.row = screen_.row;
  g_tty.col = screen_.col;
}

// ---- output ----

void TerminalConsole::append(const char* bytes, int n) {
  if (out_len_ + n > kOutSize) flush_or_end();
  std::memcpy(out_ + out_len_, bytes, static_cast<size_t>(n));
  out_len_ += n;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the bytes first, then their count:
  g_tty.pending_length = out_len_;                      // a handler sees whole sequences
}

void TerminalConsole::append(const char* text) {
  append(text, static_cast<int>(std::strlen(text)));
}

void TerminalConsole::append_cup(int row, int col) {
  char seq[32];
  append(seq, format_cup(seq, row + 1, col + 1));
}

bool TerminalConsole::flush() {
  g_tty.writing = 1;
  bool ok = write_all();
  out_len_ = 0;
  g_tty.pending_length = 0;
  g_tty.writing = 0;
  return ok;
}

bool TerminalConsole::write_all() {
  int done = 0;
  while (done < out_len_) {
    ssize_t n = write(fd_, out_ + done, static_cast<size_t>(out_len_ - done));
    if (n > 0) {
      done += static_cast<int>(n);
      writes_++;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      struct pollfd p = {fd_, POLLOUT, 0};
      if (poll(&p, 1, restoring_ ? 1000 : -1) > 0 && !(p.revents & (POLLHUP | POLLERR))) {
        continue;
      }
    }
    return false;
  }
  return true;
}

void TerminalConsole::flush_or_end() {
  if (!flush() && !restoring_) fatal_error(kStatusHangup, "%s", "");
}

void TerminalConsole::move_to(int row, int col) {
  if (term_known_ && term_row_ == row && term_col_ == col) return;
  append_cup(row, col);
  term_known_ = true;
  term_row_ = row;
  term_col_ = col;
}

void TerminalConsole::put_glyph(int code) {
  code &= 0x7F;
  char c = static_cast<char>(code);
  if (code >= 32 && code < 127) {
    append(&c, 1);
    term_col_++;
  } else if (code == 0) {
    append(" ", 1);
    term_col_++;
  } else if (utf8_) {
    append(glyph_utf8(code));
    term_known_ = false;  // some terminals draw these glyphs two columns wide
  } else {
    append("?", 1);
    term_col_++;
  }
  if (term_col_ >= kScreenCols) term_known_ = false;  // wrap pending, or not: don't rely
}

void TerminalConsole::scroll() {
  // A line feed on the bottom row scrolls the scroll region, or the whole terminal when it
  // is exactly the player's height.
  move_to(screen_.rows - 1, 0);
  append("\n", 1);
}

void TerminalConsole::erase_rows() {
  if (screen_.rows <= 0) return;
  for (int r = 0; r < screen_.rows; r++) {
    append_cup(r, 0);
    append("\x1b[2K");
  }
  term_known_ = true;
  term_row_ = screen_.rows - 1;
  term_col_ = 0;
}

void TerminalConsole::redraw() {
  apply_geometry();
  append("\x1b[0m");
  for (int r = 0; r < screen_.rows; r++) {
    append_cup(r, 0);
    append("\x1b[2K");
    term_known_ = true;
    term_row_ = r;
    term_col_ = 0;
    int end = kScreenCols;
    while (end > 0 && screen_.cells[r][end - 1] == ' ') end--;
    for (int c = 0; c < end; c++) {
      move_to(r, c);
      put_glyph(screen_.cells[r][c]);
    }
  }
  term_known_ = false;
  if (screen_.rows > 0) move_to(screen_.row, screen_.col);
}

// ---- geometry ----

void TerminalConsole::query_size() {
  struct winsize ws {};
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0) {
    term_rows_ = ws.ws_row;
    term_cols_ = ws.ws_col;
  } else {
    term_rows_ = term_cols_ = 0;
  }
}

bool TerminalConsole::fits() const {
  return (term_cols_ == 0 || term_cols_ >= kScreenCols) &&
         (term_rows_ == 0 || term_rows_ >= screen_.rows);
}

void TerminalConsole::apply_geometry() {
  // A scroll region only when the terminal is taller: some terminals scroll regions slowly.
  if (screen_.rows > 0 && term_rows_ > screen_.rows) {
    char seq[32];
    int n = format_cup(seq, 1, screen_.rows);
    seq[n - 1] = 'r';
    append(seq, n);
    g_tty.region = 1;
    term_known_ = false;
  } else if (g_tty.region) {
    append("\x1b[r");
    g_tty.region = 0;
    term_known_ = false;
  }
}

void TerminalConsole::wait_for_fit() {
  // Nothing of the lesson is drawn on a terminal that cannot hold it; the record goes on
  // and is drawn whole once the terminal is large enough.
  while (!fits()) {
    if (g_tty.region) {
      append("\x1b[r");
      g_tty.region = 0;
    }
    char notice[200];
    int n = std::snprintf(notice, sizeof notice,
                          "\x1b[0m\x1b[H\x1b[2JThis course needs a terminal of %d x %d "
                          "(columns x rows); this one is %d x %d.\r\n"
                          "Please make the window larger, or press Ctrl-C to quit.",
                          kScreenCols, screen_.rows, term_cols_, term_rows_);
    append(notice, n);
    term_known_ = false;
    flush_or_end();
    g_tty.resized = 0;
    while (!g_tty.resized) {
      if (g_tty.continued) {
        resume();
        break;
      }
      struct pollfd p[2] = {{fd_, 0, 0}, {g_tty.wake_read, POLLIN, 0}};
      int r = poll(p, 2, -1);
      if (r < 0 && errno != EINTR) fatal_error(kStatusHangup, "%s", "");
      if (r > 0 && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
        fatal_error(kStatusHangup, "%s", "");
      }
      if (r > 0 && (p[1].revents & POLLIN)) {
        char drain[64];
        while (read(g_tty.wake_read, drain, sizeof drain) > 0) {
        }
      }
    }
    query_size();
  }
  append("\x1b[H\x1b[2J");
  term_known_ = false;
}

// ---- signals seen by the main path ----

void TerminalConsole::resume() {
  // Back from a stop: the settings may have been changed meanwhile (they are what the
  // player leaves behind), unless the terminal still holds the player's own raw mode.
  g_tty.continued = 0;
  struct termios now;
  if (tcgetattr(fd_, &now) == 0 && !same_settings(now, raw_)) {
    g_tty.saved = now;
    raw_ = make_raw(now);
  }
  while (tcsetattr(fd_, TCSANOW, &raw_) != 0 && errno == EINTR) {
  }
  g_tty.active = 1;
  g_tty.resized = 1;  // size and screen are both checked again
}

void TerminalConsole::service_signals() {
  if (!g_tty.continued && !g_tty.resized) return;
  if (g_tty.continued) resume();
  g_tty.resized = 0;
  query_size();
  if (!fits()) wait_for_fit();
  redraw();
}

// ---- input and waits ----

void TerminalConsole::push_key(int key) {
  keys_[(key_head_ + key_count_) % kKeyQueue] = static_cast<uint8_t>(key & 0x7F);
  key_count_++;
}

void TerminalConsole::read_input() {
  bool got = false;
  uint8_t buf[256];
  while (key_count_ < kKeyQueue) {
    size_t room = static_cast<size_t>(kKeyQueue - key_count_);
    ssize_t n = read(fd_, buf, room < sizeof buf ? room : sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n <= 0) fatal_error(kStatusHangup, "%s", "");  // end of input or EIO: terminal gone
    for (ssize_t i = 0; i < n; i++) {
      int key = decoder_.feed(buf[i]);
      if (key >= 0) push_key(key);
    }
    got = true;
  }
  if (!decoder_.pending()) return;
  int64_t now = now_ns();
  if (got) {
    escape_deadline_ = now + kEscapeWaitNs;
  } else if (now >= escape_deadline_ && key_count_ < kKeyQueue) {
    int key = decoder_.expire();
    if (key >= 0) push_key(key);
  }
}

bool TerminalConsole::wait_until(int64_t deadline, bool read_keys) {
  // deadline: CLOCK_MONOTONIC nanoseconds, or -1 for none. It is fixed when the wait
  // starts, so time spent stopped or resizing counts against it.
  for (;;) {
    service_signals();
    if (read_keys) {
      read_input();
      if (key_count_ > 0) return true;
    }
    if (screen_.rows > 0) move_to(screen_.row, screen_.col);  // the cursor shows where it is
    flush_or_end();
    int64_t now = now_ns();
    if (deadline >= 0 && now >= deadline) return false;
    int64_t wake = deadline;
    if (read_keys && decoder_.pending() && (wake < 0 || escape_deadline_ < wake)) {
      wake = escape_deadline_;
    }
    struct timespec ts;
    struct timespec* timeout = nullptr;
    if (wake >= 0) {
      int64_t left = wake > now ? wake - now : 0;
      ts.tv_sec = static_cast<time_t>(left / 1'000'000'000);
      ts.tv_nsec = static_cast<long>(left % 1'000'000'000);
      timeout = &ts;
    }
    struct pollfd p[2] = {{fd_, static_cast<short>(read_keys ? POLLIN : 0), 0},
                          {g_tty.wake_read, POLLIN, 0}};
    int r = ppoll(p, 2, timeout, nullptr);
    if (r < 0) {
      if (errno == EINTR) continue;
      fatal_error(kStatusHangup, "%s", "");
    }
    if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) fatal_error(kStatusHangup, "%s", "");
    if (p[1].revents & POLLIN) {
      char drain[64];
      while (read(g_tty.wake_read, drain, sizeof drain) > 0) {
      }
    }
  }
}

// ---- the console operations ----

void TerminalConsole::console_put_char(int c) {
  service_signals();
  int row = screen_.row;
  int col = screen_.col;
  long scrolls = screen_.scrolls;
  ScreenRecord::Effect effect = screen_.put(c);
  if (screen_.rows > 0) {
    if (effect == ScreenRecord::kShown) {
      move_to(row, col);
      put_glyph(c);
    } else if (effect == ScreenRecord::kBell) {
      append("\a", 1);
    }
    if (screen_.scrolls != scrolls) scroll();
  }
  sync_cursor_for_handlers();
}

void TerminalConsole::console_put_run(const char* run, int n) {
  service_signals();
  while (n > 0) {
    int row = screen_.row;
    int col = screen_.col;
    int done = screen_.put_run(run, n);
    if (done == 0) {  // the character that reaches the last column wraps: the long way
      console_put_char(static_cast<unsigned char>(*run));
      done = 1;
    } else {
      move_to(row, col);
      append(run, done);
      term_col_ += done;
    }
    run += done;
    n -= done;
  }
  sync_cursor_for_handlers();
}

int TerminalConsole::console_get_key() {
  wait_until(-1, true);
  int key = keys_[key_head_];
  key_head_ = (key_head_ + 1) % kKeyQueue;
  key_count_--;
  return key;
}

int TerminalConsole::console_key_waiting() {
  service_signals();
  read_input();
  return key_count_ > 0 ? 1 : 0;
}

void TerminalConsole::console_step_cursor() {
  service_signals();
  long scrolls = screen_.scrolls;
  screen_.step();
  if (screen_.rows > 0 && screen_.scrolls != scrolls) scroll();
  sync_cursor_for_handlers();
}

void TerminalConsole::console_set_cursor(int row, int col) {
  service_signals();
  screen_.set_cursor(row, col);
  sync_cursor_for_handlers();
}

void TerminalConsole::console_clear() {
  service_signals();
  screen_.clear();
  erase_rows();
}

// A deadline `micros` from now; waits beyond some thirty years are as good as forever.
static int64_t deadline_after(int64_t micros) {
  constexpr int64_t kLongest = 1'000'000'000'000'000;
  if (micros > kLongest) micros = kLongest;
  return now_ns() + (micros > 0 ? micros * 1000 : 0);
}

bool TerminalConsole::console_wait_key(int64_t micros) {
  return wait_until(micros < 0 ? -1 : deadline_after(micros), true);
}

void TerminalConsole::console_sleep(int64_t micros) {
  wait_until(deadline_after(micros), false);
}

}  // namespace lectern
