// console.h: what the player needs of its screen, keyboard and clock.
#pragma once

#include <cstdint>

#include "base/charset.h"

namespace lectern {

// The console operations, plus the waits and the lifetime that a real terminal needs. Two
// implementations: MemoryConsole (tests, headless runs) and TerminalConsole. A fault inside any
// operation is raised with fatal_error.
class Console {
 public:
  virtual ~Console() = default;

  // Prepares a screen of 80 x `rows` cells; false when no console can be had. Called once
  // by start-up, after the configuration file has been read.
  virtual bool console_open(int rows) = 0;
  // Leaves the console as it was found (safe to call more than once, or unopened).
  virtual void console_restore() = 0;

  // The course's character set, or null for a 7-bit course; told before console_open.
  // With a set, characters and keys are its bytes, all 8 bits of them.
  virtual void console_charset(const Charset* set) { charset_ = set; }

  // Writes one character (low 7 bits, or its byte with a set) at the cursor, with the
  // console rules of screen_record.h: immediate wrap after column 79, scrolling on the
  // bottom row.
  virtual void console_put_char(int c) = 0;
  // Waits for a key and returns it reduced to 7 bits (with a set: the key's byte in the
  // set), without echo.
  virtual int console_get_key() = 0;
  // Nonzero when a key is waiting; the key stays waiting.
  virtual int console_key_waiting() = 0;
  // Writes `n` characters, each 32 to 126, exactly as console_put_char would one after
  // another; a console may take them in one step.
  virtual void console_put_run(const char* run, int n) {
    for (int i = 0; i < n; i++) console_put_char(static_cast<unsigned char>(run[i]));
  }
  // Moves the cursor one column right exactly as console_put_char of a shown character
  // would, writing nothing (the echo of a control key that has run past column 79).
  virtual void console_step_cursor() = 0;
  // Places the cursor; negative coordinates show at 0.
  virtual void console_set_cursor(int row, int col) = 0;
  // Blanks the whole screen; the cursor does not move.
  virtual void console_clear() = 0;

  // Waits until a key is waiting or `micros` have passed (forever when negative);
  // returns whether a key is waiting. A key that arrives by the deadline counts.
  virtual bool console_wait_key(int64_t micros) = 0;
  // Waits `micros` without reading keys.
  virtual void console_sleep(int64_t micros) = 0;

 protected:
  const Charset* charset_ = nullptr;
};

}  // namespace lectern
