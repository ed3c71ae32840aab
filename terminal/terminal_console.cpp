// terminal_console.cpp: raw mode, escape output, key input and waits on a terminal.
#include "terminal/terminal_console.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "base/limits.h"
#include "terminal/terminal_signals.h"
#include "terminal/terminal_type.h"

namespace lectern {

namespace {

constexpr int64_t kEscapeWaitNs = 50'000'000;  // a lone Esc is a key after this long
static_assert(kStatusHangup == 128 + SIGHUP, "a hang-up ends as a shell counts SIGHUP");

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

}  // namespace

bool TerminalConsole::console_open(int rows) {
  screen_.reset(rows);
  int fd = open(tty_path_, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct termios found;
  if (!isatty(fd) || tcgetattr(fd, &found) != 0) {
    close(fd);
    return false;
  }
  try {
    check_terminal_type(std::getenv("TERM"));
  } catch (const FatalError&) {
    close(fd);
    throw;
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
  g_tty.cells = &screen_.cells[0][0];
  g_tty.pending_length = 0;
  g_tty.writing = 0;
  g_tty.clock = &clock_;
  sync_cursor_for_handlers();
  raw_ = make_raw(found);
  install_handlers();
  g_tty.active = 1;
  tcsetattr(fd_, TCSANOW, &raw_);
  opened_ = true;
  restoring_ = false;
  key_head_ = key_count_ = 0;
  decoder_ = KeyDecoder();
  decoder_.set_charset(charset_);
  term_known_ = false;
  // The whole terminal starts blank, so nothing of what stood there before shows under a
  // lesson on a taller terminal.
  append("\x1b[0m\x1b[H\x1b[2J");
  query_size();
  if (!fits()) wait_for_fit();
  apply_geometry();
  // A resumed play goes on on the screen it was left on.
  if (kept_ != nullptr && kept_->rows == screen_.rows) {
    std::memcpy(&screen_, kept_, sizeof screen_);
    redraw();
    sync_cursor_for_handlers();
  }
  kept_ = nullptr;
  return true;
}

TerminalConsole::~TerminalConsole() {
  console_restore();
  set_parting_note(nullptr, 0);
}

void TerminalConsole::set_parting_note(const char* note, int length) {
  g_tty.parting_length = 0;  // never a length beside another note's text
  g_tty.parting = note;
  g_tty.parting_length = length;
}

void TerminalConsole::console_restore() {
  if (!opened_) return;
  restoring_ = true;  // a terminal that is gone must not stop the way out
  if (g_tty.region) {
    append("\x1b[r");
    g_tty.region = 0;
    term_known_ = false;
  }
  // The closing message and the shell's prompt go below the lesson's last screen.
  char seq[48];
  append(seq, format_end_position(seq));
  term_known_ = false;
  flush();
  g_tty.active = 0;
  put_back_settings(TCSADRAIN);
  restore_handlers();
  close(g_tty.wake_read);
  close(g_tty.wake_write);
  g_tty.wake_read = -1;
  g_tty.wake_write = -1;
  g_tty.clock = nullptr;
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
  if (out_len_ + n > kOutputBufferSize) flush_or_end();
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
      // The terminal takes no more for now. A signal (a resize, a continue) that cuts the
      // wait short is no hang-up: only POLLHUP or a failed write is.
      struct pollfd p = {fd_, POLLOUT, 0};
      int r = poll(&p, 1, restoring_ ? 1000 : -1);
      if (r < 0 && errno == EINTR) continue;
      if (r > 0 && !(p.revents & (POLLHUP | POLLERR | POLLNVAL))) continue;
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
  code &= 0xFF;
  if (charset_ != nullptr && code >= 0x80) {
    // A character of the course's set is one cell: its UTF-8 form, or one ASCII character
    // where the locale is not UTF-8; a byte that stands for none never goes out raw.
    uint32_t ch = charset_char(charset_, static_cast<uint8_t>(code));
    if (utf8_) {
      append(cell_utf8(code, charset_));
    } else {
      char a = ch == 0 ? '?' : ascii_form(ch);
      append(&a, 1);
    }
    term_col_++;
    if (term_col_ >= kScreenCols) term_known_ = false;
    return;
  }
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
  // A screen of one row scrolls by blanking it: terminals ignore a scroll region whose top
  // is its bottom, so a line feed there would leave the player's screen.
  if (screen_.rows == 1) {
    move_to(0, 0);
    append("\x1b[2K");
    return;
  }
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
  g_tty.term_rows = term_rows_;
}

bool TerminalConsole::fits() const {
  return (term_cols_ == 0 || term_cols_ >= kScreenCols) &&
         (term_rows_ == 0 || term_rows_ >= screen_.rows);
}

void TerminalConsole::apply_geometry() {
  // A scroll region only when the terminal is taller: some terminals scroll regions slowly.
  // One row needs none (scroll blanks it).
  if (screen_.rows > 1 && term_rows_ > screen_.rows) {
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
  // and is drawn whole once the terminal is large enough. Meanwhile the learner sees no
  // question, so waits stand still.
  clock_.hide();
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
  clock_.show();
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
  if (key_count_ >= kKeyQueueSize) return;  // one byte may make two keys (Esc, Enter)
  keys_[(key_head_ + key_count_) % kKeyQueueSize] =
      static_cast<uint8_t>(key & (charset_ != nullptr ? 0xFF : 0x7F));
  key_count_++;
}

void TerminalConsole::read_input() {
  bool got = false;
  uint8_t buf[256];
  while (key_count_ < kKeyQueueSize) {
    size_t room = static_cast<size_t>(kKeyQueueSize - key_count_);
    ssize_t n = read(fd_, buf, room < sizeof buf ? room : sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n <= 0) fatal_error(kStatusHangup, "%s", "");  // end of input or EIO: terminal gone
    for (ssize_t i = 0; i < n; i++) {
      int key = decoder_.feed(buf[i]);
      if (key >= 0) push_key(key);
      if ((key = decoder_.held_key()) >= 0) push_key(key);
    }
    got = true;
  }
  if (!decoder_.pending()) return;
  int64_t now = clock_.now();
  if (got) {
    escape_deadline_ = now + kEscapeWaitNs;
  } else if (now >= escape_deadline_ && key_count_ < kKeyQueueSize) {
    int key = decoder_.expire();
    if (key >= 0) push_key(key);
  }
}

bool TerminalConsole::wait_until(int64_t deadline, bool read_keys) {
  // deadline: nanoseconds of visible time, or -1 for none. It is fixed when the wait
  // starts; time stopped or behind the too-small notice does not count against it.
  for (;;) {
    service_signals();
    if (read_keys) {
      read_input();
      if (key_count_ > 0) return true;
    }
    if (screen_.rows > 0) move_to(screen_.row, screen_.col);  // the cursor shows where it is
    flush_or_end();
    int64_t now = clock_.now();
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
  key_head_ = (key_head_ + 1) % kKeyQueueSize;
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
static int64_t deadline_after(int64_t now, int64_t micros) {
  constexpr int64_t kLongest = 1'000'000'000'000'000;
  if (micros > kLongest) micros = kLongest;
  return now + (micros > 0 ? micros * 1000 : 0);
}

bool TerminalConsole::console_wait_key(int64_t micros) {
  return wait_until(micros < 0 ? -1 : deadline_after(clock_.now(), micros), true);
}

void TerminalConsole::console_sleep(int64_t micros) {
  wait_until(deadline_after(clock_.now(), micros), false);
}

}  // namespace lectern
