// config_file.h: making and reading config.lsn, the player's screen and timing settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/limits.h"

namespace lectern {

// config.lsn as the player reads it.
struct ConfigInfo {
  int16_t screen_last_row;  // rows - 1
  int reserved_1, reserved_2;
  int calibration;  // the 16-bit word, or -1 when a byte of it is missing
  int16_t delay_unit;
  std::string strings[kConfigStrings];  // the reserved strings, as kept
  int string_lengths[kConfigStrings];   // their length bytes (-1 when missing)
  std::vector<std::string> warnings;    // what the player reads otherwise than it may seem
};

// Reads `bytes` with the player's own start-up reader and the text-mode stream.
ConfigInfo read_config(const std::string& bytes);

// The nine bytes of a config.lsn with `rows` rows and a calibration word, or "" with
// `reason` set when the format cannot hold them.
std::string make_config(int rows, int calibration, std::string& reason);

// The calibration whose delay unit comes nearest to `millis`, among those the file can
// hold; -1 with `reason` set when none comes near.
int calibration_for_millis(double millis, std::string& reason);

// The length in microseconds of one delay unit and of one timeout period.
int64_t delay_unit_micros(int16_t delay_unit);
int64_t timeout_period_micros(int16_t delay_unit);

// "10.01 ms"-style rendering of a duration.
std::string format_micros(int64_t micros);

}  // namespace lectern
