// key_log.cpp: the visible timeline of a play in the browser.
#include "web/key_log.h"

namespace lectern {

bool KeyLog::console_wait_key(int64_t micros) {
  int64_t start = clock_();
  bool got = inner_.console_wait_key(micros);
  int64_t waited = clock_() - start;
  if (!got) {
    now_ += micros > 0 ? micros : 0;
    return false;
  }
  if (waited < 0) waited = 0;
  if (micros >= 0 && waited > micros) waited = micros;  // it came by the deadline
  if (!waited_) now_ += waited;
  waited_ = true;
  return true;
}

int KeyLog::console_get_key() {
  int64_t start = clock_();
  int code = inner_.console_get_key();
  // A key that no wait found was waited for here, with no deadline.
  if (!waited_) now_ += clock_() - start;
  waited_ = false;
  tell_(code, now_);
  return code;
}

void KeyLog::console_sleep(int64_t micros) {
  inner_.console_sleep(micros);
  if (micros > 0) now_ += micros;
}

}  // namespace lectern
