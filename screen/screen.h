// screen.h: clearing, bounded cursor moves, text with caret escapes, and blanks.
#pragma once

#include <cstdint>

#include "base/player_state.h"

namespace lectern {

// Blanks the screen, homes the cursor, and marks the text position as before the first row.
void clear_screen(PlayerState& ps);
// Records and places the cursor; ends the player on a column above 79 (tested first) or a
// row above screen_last_row. Negative values pass.
void move_cursor(PlayerState& ps, int16_t row, int16_t col);
// The place the screen shows a recorded position that an echo or text carried past column
// 79: col / 80 rows further down (the bottom row at most, where the wrap scrolls), column
// col mod 80. A position within the columns is its own place.
void shown_place(const ConfigPart& config, int16_t& row, int16_t& col);
// Writes text: a line feed as CR LF, caret escapes as one character; ends the player on a
// caret at the end of the text or before a line feed. Does not track the cursor.
void put_text(const HostPart& host, const char* text);
// Writes `count` blanks from the cursor; nothing for 0 or less.
void put_spaces(const HostPart& host, int16_t count);

}  // namespace lectern
