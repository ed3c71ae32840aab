// console.h: what the player needs of its screen, keyboard and clock.
#pragma once

#include <cstdint>

#include "base/charset.h"

namespace lectern {

// The console operations, plus the waits and the lifetime that a real terminal needs.
// Implementations: MemoryConsole (tests, headless runs), TerminalConsole and the page's
// BrowserConsole. A fault inside any operation is raised with fatal_error.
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

// A console that passes every operation on to `inner`: the base of the consoles that watch
// a play (its keys and their times) on another one. They override only what they watch, so
// an operation added to Console reaches the console underneath through each of them.
class ForwardingConsole : public Console {
 public:
  explicit ForwardingConsole(Console& inner) : inner_(inner) {}

  bool console_open(int rows) override { return inner_.console_open(rows); }
  void console_restore() override { inner_.console_restore(); }
  void console_charset(const Charset* set) override {
    Console::console_charset(set);
    inner_.console_charset(set);
  }
  void console_put_char(int c) override { inner_.console_put_char(c); }
  int console_get_key() override { return inner_.console_get_key(); }
  int console_key_waiting() override { return inner_.console_key_waiting(); }
  void console_put_run(const char* run, int n) override { inner_.console_put_run(run, n); }
  void console_step_cursor() override { inner_.console_step_cursor(); }
  void console_set_cursor(int row, int col) override { inner_.console_set_cursor(row, col); }
  void console_clear() override { inner_.console_clear(); }
  bool console_wait_key(int64_t micros) override { return inner_.console_wait_key(micros); }
  void console_sleep(int64_t micros) override { inner_.console_sleep(micros); }

 protected:
  Console& inner_;
};

}  // namespace lectern
