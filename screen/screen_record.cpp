// screen_record.cpp: the cell grid and its console rules.
#include "screen/screen_record.h"

#include <cstring>

namespace lectern {

void ScreenRecord::reset(int screen_rows) {
  if (screen_rows < 0) screen_rows = 0;
  if (screen_rows > kMaxScreenRows) screen_rows = kMaxScreenRows;
  rows = screen_rows;
  row = 0;
  col = 0;
  bells = 0;
  scrolls = 0;
  std::memset(cells, ' ', sizeof cells);
}

void ScreenRecord::clear() {
  // Rows past the screen are never written: they stay blank from reset.
  std::memset(cells, ' ', static_cast<size_t>(rows) * kScreenCols);
}

// Clamps to the nearest cell: row 30, column 90 on a screen of 25 rows becomes row 24, column 79.
// With no rows, row has no upper bound, and the writers leave the cells alone.
void ScreenRecord::set_cursor(int r, int c) {
  row = r < 0 ? 0 : r;
  col = c < 0 ? 0 : c;
  if (rows > 0 && row >= rows) row = rows - 1;
  if (col >= kScreenCols) col = kScreenCols - 1;
}

int ScreenRecord::put_run(const char* run, int n) {
  if (rows <= 0 || n <= 0) return 0;
  // Characters that stop short of the last column need no wrap.
  int count = kScreenCols - 1 - col;
  if (count > n) count = n;
  // From column 70 a run of 20 copies 79 - 70 = 9 characters and stops at column 79. The next call
  // returns 0 there, and the caller has to send that character through put, which wraps.
  if (count <= 0) return 0;
  std::memcpy(&cells[row][col], run, static_cast<size_t>(count));
  col += count;
  return count;
}

void ScreenRecord::scroll_up() {
  if (rows <= 0) return;
  // Source and target overlap, hence memmove. With one row it moves nothing, and only the blanking
  // below takes effect.
  std::memmove(cells[0], cells[1], static_cast<size_t>(rows - 1) * kScreenCols);
  std::memset(cells[rows - 1], ' ', kScreenCols);
  scrolls++;
}

static void next_row(ScreenRecord& s) {
  // With no rows this branch is taken too: scroll_up returns at once and the cursor's row stays as
  // it was.
  if (s.row + 1 >= s.rows) {
    s.scroll_up();
  } else {
    s.row++;
  }
}

ScreenRecord::Effect ScreenRecord::put(int c) {
  // Without a set, 0x8D becomes 13 and moves the cursor to column 0; with one, it stays a
  // character and is shown.
  c &= charset != nullptr ? 0xFF : 0x7F;
  switch (c) {
    case 13:
      col = 0;
      return kMoved;
    case 10:
      next_row(*this);
      return kMoved;
    case 8:
      if (col > 0) col--;
      return kMoved;
    case 7:
      bells++;
      return kBell;
    default:
      break;
  }
  if (rows > 0) cells[row][col] = static_cast<uint8_t>(c == 0 ? ' ' : c);
  step();
  return kShown;
}

void ScreenRecord::step() {
  if (++col >= kScreenCols) {
    col = 0;
    next_row(*this);
  }
}

const char* glyph_utf8(int code) {
  static const char* const kLow[32] = {" ", "☺", "☻", "♥", "♦", "♣", "♠", "",  "",  "○", "",
                                       "♂", "♀", "",  "♫", "☼", "►", "◄", "↕", "‼", "¶", "§",
                                       "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};
  static char ascii[128][2];
  code &= 0x7F;
  if (code < 32) return kLow[code];
  if (code == 127) return "⌂";
  if (ascii[code][0] == 0) ascii[code][0] = static_cast<char>(code);
  return ascii[code];
}

const char* cell_utf8(int code, const Charset* set) {
  code &= 0xFF;
  if (set == nullptr || code < 0x80) return glyph_utf8(code);
  static char forms[kCharsetCount][128][5];
  // The distance from charset_at(0) picks the cache, so set must point into that same array. Five
  // bytes hold the longest UTF-8 form, four bytes, and its terminator.
  char* form = forms[set - charset_at(0)][code - 0x80];
  if (form[0] == 0) {
    uint32_t c = charset_char(set, static_cast<uint8_t>(code));
    form[utf8_encode(c == 0 ? 0xFFFD : c, form)] = '\0';
  }
  return form;
}

std::string ScreenRecord::to_string() const {
  std::string out;
  for (int r = 0; r < rows; r++) {
    std::string line;
    for (int c = 0; c < kScreenCols; c++) line += cell_utf8(cells[r][c], charset);
    size_t end = line.find_last_not_of(' ');
    // A row of blanks alone finds no end and is erased from 0, leaving an empty line.
    line.erase(end == std::string::npos ? 0 : end + 1);
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace lectern
