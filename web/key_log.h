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
class KeyLog : public ForwardingConsole {
 public:
  using Clock = int64_t (*)();          // monotonic microseconds
  using Tell = void (*)(int, int64_t);  // a key's code and its time in microseconds
  KeyLog(Console& inner, Clock clock, Tell tell)
      : ForwardingConsole(inner), clock_(clock), tell_(tell) {}

  int console_get_key() override;
  bool console_wait_key(int64_t micros) override;
  void console_sleep(int64_t micros) override;

 private:
  Clock clock_;
  Tell tell_;
  int64_t now_ = 0;      // the visible time, in microseconds
  bool waited_ = false;  // a wait found the next key, and counted the time to it
};

}  // namespace lectern
