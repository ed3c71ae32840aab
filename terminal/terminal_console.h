// terminal_console.h: the console on the learner's own terminal, through ANSI sequences.
#pragma once

#include <termios.h>

#include <cstdint>

#include "base/console.h"
#include "screen/key_decoder.h"
#include "screen/screen_record.h"
#include "terminal/terminal_type.h"
#include "terminal/visible_clock.h"

namespace lectern {

// The console on the controlling terminal (/dev/tty, so that standard output may be
// redirected). It keeps the player's screen as a ScreenRecord and mirrors every operation
// to the terminal with absolute cursor moves, so the console rules hold whatever the
// terminal's own wrapping; a taller terminal gets a scroll region over the player's rows.
// Output collects in one buffer that is written before every wait and at every way out.
// While open it owns the signals that end, stop or resize the player: each way out leaves
// the terminal exactly as it was found, with the cursor where the player left it.
class TerminalConsole : public Console {
 public:
  // `tty_path` is the terminal to open; tests pass a pseudo-terminal.
  explicit TerminalConsole(const char* tty_path = "/dev/tty") : tty_path_(tty_path) {
    screen_.reset(0);
  }
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // False when there is no terminal; raises a one-line fault (status 1) for a terminal
  // type that cannot place the cursor. Waits here while the terminal is too small.
  bool console_open(int rows) override;
  void console_restore() override;
  void console_charset(const Charset* set) override {
    charset_ = set;
    screen_.charset = set;
    decoder_.set_charset(set);
  }
  void console_put_char(int c) override;
  void console_put_run(const char* run, int n) override;
  int console_get_key() override;
  int console_key_waiting() override;
  void console_step_cursor() override;
  void console_set_cursor(int row, int col) override;
  void console_clear() override;
  bool console_wait_key(int64_t micros) override;
  void console_sleep(int64_t micros) override;

  // The next console_open of as many rows shows `kept` (which must live until then) as
  // its screen, with its cursor, instead of a blank one: a resumed play's screen.
  void keep_screen(const ScreenRecord& kept) { kept_ = &kept; }
  // An interrupt that ends the play writes the `length` bytes at `note` (which must live as
  // long as this console) to standard error after "interrupted": the words the program
  // would say after the play.
  void set_parting_note(const char* note, int length);
  const ScreenRecord& screen() const { return screen_; }
  // How many write calls reached the terminal; a screen of text should cost a handful.
  long writes() const { return writes_; }

 private:
  bool wait_until(int64_t deadline_ns, bool read_keys);
  void read_input();
  void push_key(int key);
  void service_signals();
  void resume();
  void query_size();
  bool fits() const;
  void wait_for_fit();
  void apply_geometry();
  void redraw();
  void erase_rows();
  void move_to(int row, int col);
  void put_glyph(int code);
  void scroll();
  void append(const char* bytes, int n);
  void append(const char* text);
  void append_cup(int row, int col);
  bool flush();
  bool write_all();
  void flush_or_end();
  void sync_cursor_for_handlers();

  const char* tty_path_;
  VisibleClock clock_;  // waits count only the time the lesson can be seen
  ScreenRecord screen_;
  const ScreenRecord* kept_ = nullptr;
  KeyDecoder decoder_;
  struct termios raw_ {};
  bool opened_ = false;
  bool utf8_ = false;
  bool restoring_ = false;
  int fd_ = -1;
  int term_rows_ = 0;  // 0: the terminal does not say
  int term_cols_ = 0;
  bool term_known_ = false;  // whether term_row_/term_col_ is where the terminal's cursor is
  int term_row_ = 0;
  int term_col_ = 0;
  int64_t escape_deadline_ = 0;
  uint8_t keys_[kKeyQueueSize];
  int key_head_ = 0;
  int key_count_ = 0;
  char out_[kOutputBufferSize];
  int out_len_ = 0;
  long writes_ = 0;
};

}  // namespace lectern
