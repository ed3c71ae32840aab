// terminal_signals.h: the signal handlers that give the terminal back on every way out;
// the player's only async-signal-safe code.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstdint>

#include "terminal/visible_clock.h"

namespace lectern {

// What the handlers need of the console; they read it without locks, so every field is
// one word that the console keeps current between its operations.
struct HandlerState {
  volatile sig_atomic_t active;  // the terminal is in raw mode and must be restored
  volatile sig_atomic_t fd;
  volatile sig_atomic_t rows;  // the player's rows; 0 when nothing is drawn
  volatile sig_atomic_t row;   // the player's cursor, where a stop leaves the terminal
  volatile sig_atomic_t col;
  volatile sig_atomic_t term_rows;  // the terminal's rows; 0 when it does not say
  volatile sig_atomic_t region;     // a scroll region is set
  volatile sig_atomic_t resized;
  volatile sig_atomic_t continued;
  volatile sig_atomic_t wake_read;
  volatile sig_atomic_t wake_write;
  volatile sig_atomic_t pending_length;  // output collected and not yet written...
  volatile sig_atomic_t writing;         // ...unless a write of it is under way
  const char* pending;
  const uint8_t* cells;  // the player's screen, `rows` rows of 80 cells
  struct termios saved;  // the settings found, put back on every way out
  VisibleClock* clock;   // told how long each stop lasted
  // Written to standard error after "interrupted": what the program would have said after
  // the play, which an interrupt ends at once.
  const char* parting;
  volatile sig_atomic_t parting_length;
};
extern HandlerState g_tty;

// Writes "ESC [ row ; col H" (1-based) into `out`; returns its length. Signal-safe.
int format_cup(char* out, int row, int col);

// Writes into `out` (48 bytes at least) the moves that leave the cursor at column 0 of the
// row below the lowest row of the player's screen that holds a visible character (row 0
// when the screen is blank), so that a closing message and the shell's prompt come below
// the lesson; a line feed on the terminal's bottom row scrolls it up when that row is past
// the bottom. Wants no scroll region set. Returns the length. Signal-safe.
int format_end_position(char* out);

// Puts the settings found back (TCSANOW or TCSADRAIN), also from a background process
// group. Signal-safe.
void put_back_settings(int how);

// Takes over every signal that would end, stop, continue or resize the player, keeping
// ignored the ones that were ignored when it started; restore_handlers gives them back.
void install_handlers();
void restore_handlers();

}  // namespace lectern
