// key_script.cpp: reading key scripts, from memory or from a file as the keys are needed.
#include "kit/play/key_script.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/charset.h"
#include "base/shown_text.h"
#include "kit/formats/source_notation.h"

namespace lectern {

// Turns the bytes of a key script into timed keys, one for each call of next(), from a string in
// memory or from a file read in chunks. next() has have() bring in the bytes it needs before at()
// looks at them, passes over line breaks, gathers waits in wait_, and hands over to key() or
// fail(). key() spends the gathered wait on the clock last_at_, and fail() stops the reader for
// good. parse_key_script() runs the same reader over a whole string.
KeyScriptReader::KeyScriptReader(std::string_view script) : window_(script), at_end_(true) {}

KeyScriptReader::KeyScriptReader(int fd, size_t chunk) : fd_(fd), chunk_(chunk) {}

bool KeyScriptReader::have(size_t n) {
  while (pos_ + n > window_.size()) {
    if (at_end_) return false;
    // What has been passed is dropped, so that the buffer holds about one read.
    buffer_.erase(0, pos_);
    // What pos_ loses goes to base_, so offset() and the columns of faults stay true across a
    // refill.
    base_ += pos_;
    pos_ = 0;
    size_t kept = buffer_.size();
    buffer_.resize(kept + chunk_);
    ssize_t got = read(fd_, buffer_.data() + kept, chunk_);
    while (got < 0 && errno == EINTR) got = read(fd_, buffer_.data() + kept, chunk_);
    if (got < 0) read_error_ = std::strerror(errno);
    buffer_.resize(kept + (got > 0 ? static_cast<size_t>(got) : 0));
    if (got <= 0) at_end_ = true;
    // Resizing can move the buffer's bytes, so the view is taken anew before anything looks
    // through it.
    window_ = buffer_;
  }
  return true;
}

bool KeyScriptReader::fail(uint64_t at_offset, const std::string& message) {
  fault_ = {line_, static_cast<int>(at_offset - line_start_) + 1, true, message};
  failed_ = stopped_ = true;
  return false;
}

bool KeyScriptReader::key(int code, ScriptedKey& out) {
  // {wait 1}{wait 0.5}a puts the a 1500000 microseconds after the key before it; without a wait
  // both keys share one time.
  last_at_ += wait_;
  wait_ = 0;
  out = {code, last_at_};
  return true;
}

bool KeyScriptReader::next(ScriptedKey& out) {
  while (!stopped_) {
    if (!have(1)) break;
    char c = at(0);
    // A carriage return without a line feed after it is no line break: it falls through to the end
    // of the loop as key 13.
    if (c == '\n' || (c == '\r' && have(2) && at(1) == '\n')) {
      pos_ += c == '\r' ? 2 : 1;
      line_++;
      line_start_ = offset();
      continue;
    }
    if (c == '\\') {
      if (!have(2)) return fail(offset(), "a backslash ends the script");
      char e = at(1);
      static const char kFrom[] = "nbdet\\{";
      static const int kTo[] = {13, 8, 127, 27, 9, '\\', '{'};
      if (e == 'x') {
        int hi = have(3) ? hex_value(at(2)) : -1;
        int lo = have(4) ? hex_value(at(3)) : -1;
        if (hi < 0 || lo < 0) return fail(offset(), "\\x needs two hex digits");
        pos_ += 4;
        return key(hi * 16 + lo, out);
      }
      // The place in kFrom picks the code in kTo: d stands at 2, so \d gives 127.
      const char* found = e == '\0' ? nullptr : std::char_traits<char>::find(kFrom, 7, e);
      if (found == nullptr) {
        return fail(offset(), std::string("unknown escape \\") + e +
                                  " (the escapes are \\n \\b \\d \\e \\t \\\\ \\{ \\xHH)");
      }
      pos_ += 2;
      return key(kTo[found - kFrom], out);
    }
    if (c == '{') {
      // A wait closes on the line it opens.
      size_t close = 1;
      while (have(close + 1) && at(close) != '}' && at(close) != '\n') close++;
      if (!have(close + 1) || at(close) != '}') {
        return fail(offset(), "a { opens no {wait S} (a { key is written \\{)");
      }
      std::string inside(window_.substr(pos_ + 1, close - 1));
      if (inside.compare(0, 5, "wait ") != 0) {
        return fail(offset(), "unknown {" + inside + "}: only {wait S} (a { key is written \\{)");
      }
      std::string number = inside.substr(5);
      char* end = nullptr;
      double seconds = std::strtod(number.c_str(), &end);
      // strtod alone would take signs, exponents and inf, so only digits and points pass; 1.2.3
      // passes here but leaves end at its second point.
      bool plain = !number.empty() && number.find_first_not_of("0123456789.") == std::string::npos;
      if (!plain || *end != '\0' || !(seconds >= 0) || seconds > 1e9) {
        // The fault points at S, six bytes past the opening brace.
        return fail(offset() + 6, "{wait S} needs S in seconds, a decimal number such as 2 or 0.5");
      }
      // Keys arrive at most kMaxScriptMicros after the start, so that no sum of waits
      // overflows and no key arrives before the one it follows.
      int64_t micros = std::llround(seconds * 1e6);
      if (micros > kMaxScriptMicros - last_at_ - wait_) {
        return fail(offset(), "the waits add up to more than 1000000000 seconds");
      }
      wait_ += micros;
      pos_ += close + 1;
      continue;
    }
    // A UTF-8 character is one key, the character's; any other byte is a key of its own.
    unsigned char lead = static_cast<unsigned char>(c);
    size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t ch = 0;
    // When the sequence is broken or cut off, only its first byte becomes a key, and the byte
    // after it is judged afresh.
    if (length > 0 && have(length) && utf8_decode(&window_[pos_], length, ch) == length) {
      pos_ += length;
      return key(kUnicodeKey | static_cast<int>(ch), out);
    }
    pos_++;
    return key(lead, out);
  }
  stopped_ = true;
  return false;
}

bool parse_key_script(const std::string& script, std::vector<ScriptedKey>& keys,
                      Diagnostic& fault) {
  keys.clear();
  KeyScriptReader reader(script);
  for (ScriptedKey k; reader.next(k);) keys.push_back(k);
  if (reader.failed()) fault = reader.fault();
  return !reader.failed();
}

}  // namespace lectern
