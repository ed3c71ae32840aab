// browser_console.cpp: the browser console's screen, keys and waits.
#include "web/browser_console.h"

#include <cstdio>
#include <cstring>

#include "base/fatal.h"

namespace lectern {

void BrowserConsole::keep_screen(const ScreenRecord& kept) {
  kept_ = &kept;
}

bool BrowserConsole::console_open(int rows) {
  screen_.reset(rows);
  if (kept_ != nullptr && kept_->rows == screen_.rows) std::memcpy(&screen_, kept_, sizeof screen_);
  kept_ = nullptr;
  screen_.charset = charset_;
  decoder_.set_charset(charset_);
  host_.host_open(screen_.rows);
  // No wrap in the widget: every row is drawn whole and the cursor placed after it.
  append("\x1b[?7l\x1b[2J", 9);
  mark_all();
  return true;
}

void BrowserConsole::console_put_char(int c) {
  int row = screen_.row;
  long scrolls = screen_.scrolls;
  if (screen_.put(c) == ScreenRecord::kShown) {
    if (row < dirty_from_) dirty_from_ = row;
    if (row + 1 > dirty_to_) dirty_to_ = row + 1;
  }
  if (screen_.scrolls != scrolls) mark_all();
}

void BrowserConsole::console_step_cursor() {
  long scrolls = screen_.scrolls;
  screen_.step();
  if (screen_.scrolls != scrolls) mark_all();
}

void BrowserConsole::console_clear() {
  screen_.clear();
  mark_all();
}

void BrowserConsole::append(const char* text, size_t n) {
  if (out_len_ + n > sizeof out_) {
    host_.host_write(out_, out_len_);
    out_len_ = 0;
  }
  std::memcpy(out_ + out_len_, text, n);
  out_len_ += n;
}

void BrowserConsole::flush() {
  char move[16];
  for (int r = dirty_from_; r < dirty_to_; r++) {
    append(move, static_cast<size_t>(std::snprintf(move, sizeof move, "\x1b[%d;1H", r + 1)));
    for (int c = 0; c < kScreenCols; c++) {
      const char* glyph = cell_utf8(screen_.cells[r][c], screen_.charset);
      append(glyph, std::strlen(glyph));
    }
  }
  dirty_from_ = screen_.rows;
  dirty_to_ = 0;
  append(move, static_cast<size_t>(std::snprintf(move, sizeof move, "\x1b[%d;%dH", screen_.row + 1,
                                                 screen_.col + 1)));
  host_.host_write(out_, out_len_);
  out_len_ = 0;
}

void BrowserConsole::take_input() {
  // The page has no signals: Ctrl-C leaves the play here, as it does on a terminal, before
  // any key typed ahead of it.
  if (host_.host_interrupted()) fatal_error(kStatusInterrupted, "\ninterrupted\n");
  while (key_count_ < static_cast<int>(sizeof keys_)) {
    int b = host_.host_read_byte();
    if (b < 0) return;
    int key = b == WebHost::kEventEnd ? decoder_.expire() : decoder_.feed(static_cast<uint8_t>(b));
    // One byte may make two keys (Esc, then Enter): the second is kept too while there is room.
    for (int k : {key, decoder_.held_key()}) {
      if (k < 0 || key_count_ >= static_cast<int>(sizeof keys_)) continue;
      if (k == kKeyInterrupt) fatal_error(kStatusInterrupted, "\ninterrupted\n");
      keys_[static_cast<size_t>(key_head_ + key_count_) % sizeof keys_] =
          static_cast<unsigned char>(k);
      key_count_++;
    }
  }
}

int BrowserConsole::console_key_waiting() {
  take_input();
  return key_count_ > 0 ? 1 : 0;
}

int BrowserConsole::console_get_key() {
  flush();
  while (!console_key_waiting()) host_.host_wait(-1, true);
  int key = keys_[key_head_];
  key_head_ = (key_head_ + 1) % static_cast<int>(sizeof keys_);
  key_count_--;
  return key & (charset_ != nullptr ? 0xFF : 0x7F);
}

bool BrowserConsole::console_wait_key(int64_t micros) {
  flush();
  int64_t deadline = host_.host_now() + micros;
  for (;;) {
    // A key that came by the deadline counts, even when the wake-up is late.
    if (console_key_waiting()) return true;
    if (micros < 0) {
      host_.host_wait(-1, true);
      continue;
    }
    int64_t left = deadline - host_.host_now();
    if (left <= 0) return false;
    host_.host_wait(left, true);
  }
}

void BrowserConsole::console_sleep(int64_t micros) {
  // A delay takes no key, but Ctrl-C ends it as a signal would on a terminal: the page
  // ends the wait when the learner leaves, so one timer serves the whole delay.
  flush();
  int64_t deadline = host_.host_now() + micros;
  for (int64_t left = micros; left > 0; left = deadline - host_.host_now()) {
    host_.host_wait(left, false);
    take_input();
  }
}

void BrowserConsole::let_page_run() {
  constexpr int64_t kRunEvery = 100000;
  int64_t now = host_.host_now();
  if (now - page_ran_at_ < kRunEvery) return;
  flush();
  host_.host_wait(0, false);
  page_ran_at_ = host_.host_now();
  take_input();
}

}  // namespace lectern
