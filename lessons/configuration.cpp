// configuration.cpp: reading config.lsn into the player state.
#include "lessons/configuration.h"

#include "base/fatal.h"
#include "base/files.h"
#include "base/messages.h"

namespace lectern {

namespace {

// Two bytes, low first, as a signed 16-bit value; -1 when either is missing.
int16_t read_word(TextStream& stream) {
  int low = stream_get(stream);
  int high = stream_get(stream);
  if (low < 0 || high < 0) return -1;
  return i16(low + 256 * high);
}

}  // namespace

void read_configuration(PlayerState& ps) {
  TextStream& config = ps.lesson_file;
  if (!ps.files->open("config.lsn", config)) {
    fault(kMsgCantOpenConfig);
  }
  ps.screen_last_row = i16(stream_get(config) - 1);
  ps.config_reserved_1 = i16(stream_get(config));
  ps.config_reserved_2 = i16(stream_get(config));
  ps.delay_unit = i16(read_word(config) * 4);
  for (char* slot : ps.config_strings) {
    int length = stream_get(config);
    slot[0] = static_cast<char>(length);
    int kept = 0;
    // Every byte of the string is read, so the next one starts in its place; only the
    // first 14 are kept.
    for (int i = 0; i < length; i++) {
      int b = stream_get(config);
      if (b < 0) break;
      if (kept < kConfigStringMax) slot[1 + kept++] = static_cast<char>(b);
    }
    slot[1 + kept] = '\0';
  }
  stream_close(config);
}

}  // namespace lectern
