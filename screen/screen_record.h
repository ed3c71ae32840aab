// screen_record.h: the player's screen as cells, with the console rules of the PC.
#pragma once

#include <cstdint>
#include <string>

#include "base/charset.h"
#include "base/limits.h"

namespace lectern {

// 80 x rows cells holding 7-bit codes (the bytes of its set on a screen with a character
// set), and a cursor. The rules: after column 79 the next
// character goes to column 0 of the next row at once, scrolling on the bottom row; 13 goes
// to column 0; 10 one row down, scrolling on the bottom row; 8 one column left, never past
// 0; 7 rings the bell and does not move; every other code is shown (0 as a blank, 1 to 31
// and 127 as the PC's glyphs) and advances.
struct ScreenRecord {
  int rows;
  int row;  // where the cursor stands
  int col;
  long bells;
  long scrolls;
  uint8_t cells[kMaxScreenRows][kScreenCols];
  // The course's character set, or null for 7-bit cells; reset leaves it.
  const Charset* charset = nullptr;

  // What one put did, so that a terminal can mirror it.
  enum Effect { kMoved, kShown, kBell };

  void reset(int screen_rows);
  void clear();
  void set_cursor(int r, int c);  // negative coordinates show at 0
  Effect put(int c);
  // Moves the cursor one column right as a shown character would, writing nothing: after
  // column 79 to column 0 of the next row, scrolling on the bottom row.
  void step();
  // Shows the first characters of `run` (n of them, each 32 to 126) as put would, as many
  // as stop short of the last column, in one copy; returns how many (0 on a screen of no
  // rows). For consoles that take console_put_run in one step.
  int put_run(const char* run, int n);
  void scroll_up();

  // The screen as text: `rows` lines, trailing blanks removed, glyphs as UTF-8, each
  // followed by a newline.
  std::string to_string() const;
};

// The UTF-8 glyph of a 7-bit cell code ("" for codes that are never shown).
const char* glyph_utf8(int code);
// The UTF-8 form of a cell of a screen in `set`: glyph_utf8 below 0x80 (and of the low 7
// bits without a set), the set's character above, U+FFFD for a byte that stands for none.
const char* cell_utf8(int code, const Charset* set);

}  // namespace lectern
