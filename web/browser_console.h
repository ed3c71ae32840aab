// browser_console.h: the console of the browser build, drawing into a terminal widget.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/console.h"
#include "screen/key_decoder.h"
#include "screen/screen_record.h"

namespace lectern {

// What the page offers the console: the widget, typed bytes, the clock and yielding.
class WebHost {
 public:
  // host_read_byte's mark after the last byte of one input event of the widget.
  static constexpr int kEventEnd = 256;

  virtual ~WebHost() = default;
  // Sizes the widget to 80 x `rows`.
  virtual void host_open(int rows) = 0;
  // Whether the learner has asked to leave (Ctrl-C, or the page's own Leave control): the
  // page sees it at once, however many keys wait before it, and ends any wait for it.
  virtual bool host_interrupted() = 0;
  // Hands `n` bytes of terminal output to the widget.
  virtual void host_write(const char* text, size_t n) = 0;
  // The next typed byte, kEventEnd after the last byte of an input event, or -1 for none.
  virtual int host_read_byte() = 0;
  // The clock the player reads, in microseconds: monotonic, and standing still while the
  // page is hidden, so that a learner who cannot see the question loses none of its time.
  virtual int64_t host_now() = 0;
  // Gives the page the processor for up to `micros` (until input when negative); returns
  // early when input arrives if `wake_on_input`, and always when the learner leaves.
  virtual void host_wait(int64_t micros, bool wake_on_input) = 0;
};

// Keeps the screen record and redraws the rows that changed, each whole, before every
// wait: only cursor moves and the glyphs of cell_utf8 reach the widget, so no byte of a
// lesson is ever taken by it as a control. Keys go through the key decoder; an input event
// that ends on a lone Esc is the Esc key, as the widget sends a sequence in one event.
class BrowserConsole : public Console {
 public:
  explicit BrowserConsole(WebHost& host) : host_(host) { screen_.reset(0); }

  const ScreenRecord& screen() const { return screen_; }
  // The next console_open shows `kept` instead of a blank screen when its rows match.
  void keep_screen(const ScreenRecord& kept);
  // Hands every change not yet drawn to the widget.
  void flush();

  bool console_open(int rows) override;
  void console_restore() override { flush(); }
  void console_put_char(int c) override;
  int console_get_key() override;
  int console_key_waiting() override;
  void console_step_cursor() override;
  void console_set_cursor(int row, int col) override { screen_.set_cursor(row, col); }
  void console_clear() override;
  bool console_wait_key(int64_t micros) override;
  void console_sleep(int64_t micros) override;
  // Called at every lesson switch: once a tenth of a second has passed since the page last
  // ran, draws and yields to it, so that a course going round lessons without ever waiting
  // cannot freeze the page, and Ctrl-C still ends it.
  void let_page_run();

 private:
  void take_input();  // decodes what has been typed into the key queue
  void append(const char* text, size_t n);
  void mark_all() { dirty_from_ = 0, dirty_to_ = screen_.rows; }

  WebHost& host_;
  ScreenRecord screen_;
  const ScreenRecord* kept_ = nullptr;
  KeyDecoder decoder_;
  int dirty_from_ = 0, dirty_to_ = 0;  // the rows to redraw: [from, to)
  unsigned char keys_[64] = {};        // decoded keys not yet read, a ring
  int key_head_ = 0, key_count_ = 0;
  char out_[16384] = {};
  size_t out_len_ = 0;
  int64_t page_ran_at_ = 0;  // when the page last had the processor (a wait or a yield)
};

}  // namespace lectern
