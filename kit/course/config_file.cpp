// config_file.cpp: config.lsn through the player's reader, and its making.
#include "kit/course/config_file.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "answers/keys.h"
#include "base/limits.h"
#include "base/text_stream.h"
#include "lessons/lesson_files.h"
#include "player/player.h"
#include "screen/memory_console.h"

namespace lectern {

ConfigInfo read_config(const std::string& bytes) {
  // The player's start-up reads the configuration, then stops at the missing first lesson
  // (or at a screen it cannot clear); the fields it read are what a run would use.
  auto ps = std::make_unique<PlayerState>();
  auto console = std::make_unique<MemoryConsole>();
  auto files = std::make_unique<MemoryFiles>();
  files->add("config.lsn", reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  ps->console = console.get();
  ps->files = files.get();
  run_player(*ps);

  ConfigInfo info{};
  info.screen_last_row = ps->screen_last_row;
  info.reserved_1 = ps->config_reserved_1;
  info.reserved_2 = ps->config_reserved_2;
  info.delay_unit = ps->delay_unit;
  for (int i = 0; i < kConfigStrings; i++) {
    info.strings[i] = ps->config_strings[i] + 1;
  }

  // The delivered bytes tell what the reader met: an early end, long strings, the rest.
  TextStream stream;
  stream_open_memory(stream, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  std::vector<int> got;
  for (int b; (b = stream_get(stream)) >= 0;) got.push_back(b);
  stream_close(stream);
  auto byte_at = [&](size_t i) { return i < got.size() ? got[i] : -1; };
  info.calibration = byte_at(3) < 0 || byte_at(4) < 0 ? -1 : byte_at(3) + 256 * byte_at(4);
  size_t pos = 5;
  for (int i = 0; i < kConfigStrings; i++) {
    int length = byte_at(pos);
    info.string_lengths[i] = length;
    if (length > kConfigStringMax) {
      info.warnings.push_back("string " + std::to_string(i) + " is " + std::to_string(length) +
                              " bytes long; the player keeps only the first " +
                              std::to_string(kConfigStringMax));
    }
    pos += 1 + static_cast<size_t>(length < 0 ? 0 : length);
  }
  if (got.size() < pos) {
    info.warnings.push_back("the file ends after " + std::to_string(got.size()) + " of the " +
                            std::to_string(pos) +
                            " bytes the player reads; missing bytes count as -1");
  } else if (got.size() > pos) {
    info.warnings.push_back("bytes after the last string are never read");
  }
  if (info.screen_last_row < 0) {
    info.warnings.push_back("a screen of " + std::to_string(info.screen_last_row + 1) +
                            " rows cannot be cleared: the player stops with \"line number too "
                            "large: 0\"");
  }
  if (info.delay_unit < 0) {
    info.warnings.push_back(
        "the calibration wraps in 16 bits to a negative delay unit: delays "
        "and timeouts take no time");
  }
  return info;
}

// A byte the text-mode stream would not deliver as itself: 0x1A ends the data, and
// 0x0D before 0x0A reads as one byte.
static std::string stream_refusal(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); i++) {
    if (bytes[i] == 0x1A)
      return "its byte " + std::to_string(i) + " would be 0x1A, which ends the file";
    if (bytes[i] == 0x0D && i + 1 < bytes.size() && bytes[i + 1] == 0x0A) {
      return "its bytes " + std::to_string(i) + " and " + std::to_string(i + 1) +
             " would be 0x0D 0x0A, which read as one byte";
    }
  }
  return "";
}

std::string make_config(int rows, int calibration, std::string& reason) {
  if (rows < 1 || rows > kMaxScreenRows) {
    reason = "a screen has 1 to " + std::to_string(kMaxScreenRows) + " rows";
    return "";
  }
  if (calibration < 0 || calibration > 0xFFFF) {
    reason = "the calibration is a 16-bit word (0 to 65535)";
    return "";
  }
  std::string bytes;
  bytes += static_cast<char>(rows);
  bytes += '\0';
  bytes += '\0';
  bytes += static_cast<char>(calibration & 0xFF);
  bytes += static_cast<char>(calibration >> 8);
  bytes += std::string(kConfigStrings, '\0');  // the reserved strings, empty
  std::string why = stream_refusal(bytes);
  if (!why.empty()) {
    reason = (rows == 0x1A ? "26 rows cannot be written: " : "the file cannot be written: ") + why;
    return "";
  }
  return bytes;
}

int64_t delay_unit_micros(int16_t delay_unit) {
  return delay_micros(0, delay_unit);
}

int64_t timeout_period_micros(int16_t delay_unit) {
  return timeout_micros(1, delay_unit);
}

int calibration_for_millis(double millis, std::string& reason) {
  // A delay unit is calibration * 4 + 1 passes; the largest that stays positive in 16 bits
  // is calibration 8191.
  constexpr int kMaxCalibration = 8191;
  double passes = millis * 1000.0 / kMicrosPerPass;
  double best = std::round((passes - 1) / 4);
  if (!(millis >= 0) || best > kMaxCalibration) {
    reason = "a delay unit lasts " + format_micros(delay_unit_micros(0)) + " to " +
             format_micros(delay_unit_micros(kMaxCalibration * 4));
    return -1;
  }
  int target = best < 0 ? 0 : static_cast<int>(best);
  // Some calibrations hold a byte the stream changes; the nearest neighbour does as well.
  for (int step = 0; step <= kMaxCalibration; step++) {
    for (int c : {target - step, target + step}) {
      std::string why;
      if (c >= 0 && c <= kMaxCalibration && !make_config(kDefaultScreenRows, c, why).empty())
        return c;
    }
  }
  reason = "no calibration can be written";
  return -1;
}

std::string format_micros(int64_t micros) {
  char buf[48];
  if (micros >= 1000000) {
    std::snprintf(buf, sizeof buf, "%.3f s", static_cast<double>(micros) / 1e6);
  } else {
    std::snprintf(buf, sizeof buf, "%.2f ms", static_cast<double>(micros) / 1e3);
  }
  return buf;
}

}  // namespace lectern
