// keys.cpp: key reads, the timed key read and the delay, on the console's clock.
#include "answers/keys.h"

#include <cstring>

#include "base/console.h"
#include "base/observer.h"
#include "lessons/lesson_files.h"

namespace lectern {

int64_t delay_micros(int16_t delay_count, int16_t delay_unit) {
  if (delay_count < 0 || delay_unit < 0) return 0;
  return (int64_t{delay_count} + 1) * (int64_t{delay_unit} + 1) * kMicrosPerPass;
}

int64_t timeout_micros(int16_t timeout_count, int16_t delay_unit) {
  if (timeout_count <= 0 || delay_unit < 0) return 0;
  return int64_t{timeout_count} * kPollsPerPeriod * (int64_t{delay_unit} + 1) * kMicrosPerPass;
}

int16_t read_key(PlayerState& ps) {
  int c = ps.console->console_get_key() & (ps.charset != nullptr ? 0xFF : 0x7F);
  return i16(c == kKeyReturn ? '\n' : c);
}

int16_t read_key_timed(PlayerState& ps) {
  if (ps.timeout_enabled == 0) return read_key(ps);
  int64_t limit = timeout_micros(ps.timeout_count, ps.delay_unit);
  // With no time at all the switch comes without a poll: a waiting key stays waiting.
  if (limit > 0 && ps.console->console_wait_key(limit)) return read_key(ps);
  char name[kNameSize];
  std::memcpy(name, ps.timeout_lesson, sizeof name);
  if (ps.observer != nullptr) ps.observer->timeout_fired(name);
  switch_lesson(ps, name);
  ps.sequence_count = 0;
  ps.sequence_next = 0;
  return -1;
}

void delay(PlayerState& ps) {
  int64_t micros = delay_micros(ps.delay_count, ps.delay_unit);
  if (micros > 0) ps.console->console_sleep(micros);
}

}  // namespace lectern
