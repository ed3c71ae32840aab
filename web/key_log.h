// key_log.h: the keys of a play in the browser, each with when it came on the play's
// visible timeline, for the play record that lectern-kit verify replays.
#pragma once

#include <cstdint>

#include "base/console.h"

namespace lectern {

// Passes every operation on to `inner` and tells `tell` of each key read, with its time
// as a headless run counts time: only the waits for keys and the delays advance it (a
// wait that a key ends by the time it came, never past its deadline), so each key falls
// in the same wait on replay.
class KeyLog : public Console {
 public:
  using Clock = int64_t (*)();          // monotonic microseconds
  using Tell = void (*)(int, int64_t);  // a key's code and its time in microseconds
  KeyLog(Console& inner, Clock clock, Tell tell) : inner_(inner), clock_(clock), tell_(tell) {}

  void console_charset(const Charset* set) override {
    Console::console_charset(set);
    inner_.console_charset(set);
  }
  bool console_open(int rows) override { return inner_.console_open(rows); }
  void console_restore() override { inner_.console_restore(); }
  void console_put_char(int c) override { inner_.console_put_char(c); }
  void console_put_run(const char* run, int n) override { inner_.console_put_run(run, n); }
  void console_step_cursor() override { inner_.console_step_cursor(); }
  void console_set_cursor(int row, int col) override { inner_.console_set_cursor(row, col); }
  void console_clear() override { inner_.console_clear(); }
  int console_key_waiting() override { return inner_.console_key_waiting(); }
  int console_get_key() override;
  bool console_wait_key(int64_t micros) override;
  void console_sleep(int64_t micros) override;

 private:
  Console& inner_;
  Clock clock_;
  Tell tell_;
  int64_t now_ = 0;      // the visible time, in microseconds
  bool waited_ = false;  // a wait found the next key, and counted the time to it
};

}  // namespace lectern
