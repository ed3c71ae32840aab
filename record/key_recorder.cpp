// key_recorder.cpp: keeping the keys of a real play on its visible timeline, as a script.
#include "record/key_recorder.h"

#include <cstdio>
#include <limits>
#include <string>

#include "base/charset.h"

namespace lectern {

static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

bool KeyRecorder::console_wait_key(int64_t micros) {
  int64_t start = clock_();
  bool got = inner_.console_wait_key(micros);
  int64_t waited = clock_() - start;
  if (!got) {
    now_ += micros > 0 ? micros : 0;
    passed_ = now_;
    return false;
  }
  if (waited < 0) waited = 0;
  if (micros >= 0 && waited > micros) waited = micros;  // it came by the deadline
  if (!found_) {
    found_ = true;
    found_by_ = micros < 0 ? kNever : now_ + micros;
  }
  now_ += waited;
  return true;
}

int KeyRecorder::console_key_waiting() {
  int waiting = inner_.console_key_waiting();
  if (waiting && !found_) {
    found_ = true;
    found_by_ = now_;
  }
  return waiting;
}

int KeyRecorder::console_get_key() {
  int64_t start = clock_();
  int code = inner_.console_get_key();
  int64_t waited = clock_() - start;
  // A key that no wait found was waited for here, with no deadline.
  if (!found_ && waited > 0) now_ += waited;
  keys_.push_back({code, now_, passed_, found_ ? found_by_ : kNever});
  found_ = false;
  key_written(entry(keys_.back(), written_last_, written_last_at_));
  return code;
}

void KeyRecorder::console_sleep(int64_t micros) {
  inner_.console_sleep(micros);
  if (micros > 0) now_ += micros;
}

// `micros` as seconds for {wait S}: three decimals, or six when `fine`, without trailing
// zeros.
static std::string seconds(int64_t micros, bool fine) {
  char text[48];
  std::snprintf(text, sizeof text, fine ? "%.6f" : "%.3f", static_cast<double>(micros) / 1e6);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

static std::string key_text(int code) {
  switch (code) {
    case 13:
      return "\\n\n";
    case 8:
      return "\\b";
    case 127:
      return "\\d";
    case 27:
      return "\\e";
    case 9:
      return "\\t";
    case '\\':
      return "\\\\";
    case '{':
      return "\\{";
    default:
      break;
  }
  if (code >= 32 && code < 127) return std::string(1, static_cast<char>(code));
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", code & 0xFF);
  return hex;
}

std::string KeyRecorder::entry(const Key& k, int64_t& last, int64_t& last_at) const {
  // The pause since the key before, to the nearest millisecond, unless the script has
  // drifted from the play by a millisecond or more; then the nearest millisecond to the
  // key's own time. Either is then kept within the key's bounds: to a whole millisecond
  // inside them where there is one, else exactly.
  std::string out;
  int64_t at = last + (k.at - last_at + 500) / 1000 * 1000;
  if (at - k.at >= 1000 || k.at - at >= 1000) at = (k.at + 500) / 1000 * 1000;
  int64_t low = k.after + 1 > last ? k.after + 1 : last;
  int64_t high = k.by;
  if (at < low) at = (low + 999) / 1000 * 1000;
  if (at > high) at = high / 1000 * 1000;
  bool fine = at < low || at > high;
  if (fine) at = k.at < low ? low : (k.at > high ? high : k.at);
  if (at < last) at = last;  // bounds that cannot all hold: keep the keys in order
  if (at > last) out += "{wait " + seconds(at - last, fine || (at - last) % 1000 != 0) + "}";
  last = at;
  last_at = k.at;
  // A letter of the course's set is written as itself, in UTF-8, which run types as it.
  uint32_t letter = k.code >= 0x80 && charset_ != nullptr
                        ? charset_char(charset_, static_cast<uint8_t>(k.code))
                        : 0;
  if (letter != 0) {
    char form[4];
    out.append(form, utf8_encode(letter, form));
    return out;
  }
  out += key_text(k.code);
  return out;
}

std::string KeyRecorder::script() const {
  std::string out;
  int64_t last = 0;     // the time the script has reached
  int64_t last_at = 0;  // the time of the key before, as it came
  for (const Key& k : keys_) out += entry(k, last, last_at);
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

}  // namespace lectern
