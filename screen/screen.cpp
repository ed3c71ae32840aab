// screen.cpp: the screen functions on top of the console operations.
#include "screen/screen.h"

#include "base/console.h"
#include "base/fatal.h"
#include "base/messages.h"

namespace lectern {

void clear_screen(PlayerState& ps) {
  ps.console->console_clear();
  move_cursor(ps, 0, 0);
  ps.text_row = -1;
  ps.text_col = 0;
}

void move_cursor(PlayerState& ps, int16_t row, int16_t col) {
  ps.cursor_col = col;
  if (col > kScreenCols - 1) fault(kMsgColumnTooLarge, col);
  ps.cursor_row = row;
  if (row > ps.screen_last_row) fault(kMsgLineNumberTooLarge, row);
  ps.console->console_set_cursor(row, col);
}

void shown_place(const ConfigPart& config, int16_t& row, int16_t& col) {
  if (col <= kScreenCols - 1) return;
  int below = row + col / kScreenCols;
  row = i16(below < config.screen_last_row ? below : config.screen_last_row);
  col = i16(col % kScreenCols);
}

namespace {

// The bytes that go to the console as themselves in a run: 32 to 126 but the caret.
struct PlainTable {
  bool is[256] = {};
  constexpr PlainTable() {
    for (int c = 32; c < 127; c++) is[c] = c != '^';
  }
  constexpr bool operator[](unsigned char c) const { return is[c]; }
};
constexpr PlainTable kPlain;

}  // namespace

void put_text(const HostPart& host, const char* text) {
  Console& console = *host.console;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; p++) {
    if (*p == '\n') {
      console.console_put_char('\r');
      console.console_put_char('\n');
    } else if (*p == '^') {
      unsigned char next = p[1];
      if (next == 0 || next == '\n') fault(kMsgIncorrectControl);
      p++;
      if (next == '@') {
        console.console_put_char(kKeyDelete);
      } else if (next == '^') {
        console.console_put_char('^');
      } else {
        console.console_put_char(next & 0x1F);
      }
    } else if (*p >= 32 && *p < 127) {
      // Plain characters go to the console as one run.
      const unsigned char* end = p + 1;
      while (kPlain[*end]) end++;
      console.console_put_run(reinterpret_cast<const char*>(p), static_cast<int>(end - p));
      p = end - 1;
    } else {
      console.console_put_char(*p);
    }
  }
}

void put_spaces(const HostPart& host, int16_t count) {
  // Blanks go to the console as runs of plain characters, a screen row at a time.
  static constexpr char kBlanks[kScreenCols + 1] =
      "                                                                                ";
  for (int left = count; left > 0; left -= kScreenCols) {
    host.console->console_put_run(kBlanks, left < kScreenCols ? left : kScreenCols);
  }
}

}  // namespace lectern
