// configuration.cpp: reading config.lsn into the player state.
#include "lessons/configuration.h"

#include "base/charset.h"
#include "base/console.h"
#include "base/fatal.h"
#include "base/files.h"
#include "base/messages.h"

namespace lectern {

namespace {

// One byte of the configuration, or -1 when it is missing; counted, so that a file too
// short for its fields can be told apart from one whose bytes say -1.
int config_byte(ConfigPart& config, TextStream& stream) {
  int b = stream_get(stream);
  if (b < 0) {
    config.config_incomplete = 1;
  } else {
    config.config_bytes_read++;
  }
  return b;
}

// Two bytes, low first, as a signed 16-bit value; -1 when either is missing.
int16_t read_word(ConfigPart& config, TextStream& stream) {
  int low = config_byte(config, stream);
  int high = config_byte(config, stream);
  if (low < 0 || high < 0) return -1;
  return i16(low + 256 * high);
}

}  // namespace

void read_course_charset(PlayerState& ps) {
  ps.charset = nullptr;
  TextStream& file = ps.lesson_file;
  if (ps.files->open(kCharsetFileName, file)) {
    char text[kCharsetFileMax];
    size_t n = 0;
    for (int b; n < sizeof text && (b = stream_get(file)) >= 0;) text[n++] = static_cast<char>(b);
    stream_close(file);
    char language[kLanguageSize];
    const char* wrong =
        n == sizeof text ? "it is too long" : parse_charset_file(text, n, ps.charset, language);
    if (wrong != nullptr) fault(kMsgBadCharsetFile, wrong);
  }
  ps.console->console_charset(ps.charset);
}

void read_configuration(PlayerState& ps) {
  TextStream& config = ps.lesson_file;
  if (!ps.files->open("config.lsn", config)) {
    fault(kMsgCantOpenConfig);
  }
  ps.screen_last_row = i16(config_byte(ps, config) - 1);
  ps.config_reserved_1 = i16(config_byte(ps, config));
  ps.config_reserved_2 = i16(config_byte(ps, config));
  ps.delay_unit = i16(read_word(ps, config) * 4);
  for (char* slot : ps.config_strings) {
    int length = config_byte(ps, config);
    slot[0] = static_cast<char>(length);
    int kept = 0;
    // Every byte of the string is read, so the next one starts in its place; only the
    // first 14 are kept.
    for (int i = 0; i < length; i++) {
      int b = config_byte(ps, config);
      if (b < 0) break;
      if (kept < kConfigStringMax) slot[1 + kept++] = static_cast<char>(b);
    }
    slot[1 + kept] = '\0';
  }
  stream_close(config);
}

}  // namespace lectern
