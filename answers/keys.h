// keys.h: key input, the answer timeout that switches lessons, and the delay.
#pragma once

#include <cstdint>

#include "base/player_state.h"

namespace lectern {

// The next key, 0 to 127, waiting for one; a carriage return comes back as a line feed.
int16_t read_key(PlayerState& ps);
// As read_key, or, when the timeout is armed and no key comes within timeout_count periods,
// switches to timeout_lesson (sequence counters back to 0) and returns -1.
int16_t read_key_timed(PlayerState& ps);
// Waits delay_count + 1 delay units of delay_unit + 1 passes each.
void delay(PlayerState& ps);

// The real-time length of delay_count + 1 delay units of delay_unit + 1 passes each (0 when
// either count is negative).
int64_t delay_micros(int16_t delay_count, int16_t delay_unit);
// The real-time length of the answer timeout (0 when it switches at once).
int64_t timeout_micros(int16_t timeout_count, int16_t delay_unit);

}  // namespace lectern
