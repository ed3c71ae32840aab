// fuzz_keys.cpp: the terminal key decoder, on raw bytes and on well-formed key sequences.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "screen/key_decoder.h"

namespace {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

// Feeds `bytes`, calling expire() where the script has a 0xFF; returns the keys decoded.
std::string decode(lectern::KeyDecoder& decoder, const std::string& bytes) {
  std::string keys;
  for (char ch : bytes) {
    unsigned char b = static_cast<unsigned char>(ch);
    int key = b == 0xFF ? decoder.expire() : decoder.feed(b);
    if (b == 0xFF) require(!decoder.pending(), "nothing held back after expire");
    for (int k : {key, decoder.held_key()}) {
      if (k < 0) continue;
      require(k <= 127, "keys are 7-bit");
      keys += static_cast<char>(k);
    }
  }
  return keys;
}

// A stream of typed keys made from the input: each byte below 128 (not ESC) is a key typed
// as itself; the others stand for a key whose sequence must vanish whole, a non-ASCII byte
// that must be ignored, a lone Esc that becomes 27 once the wait for more runs out, or Esc
// and Enter sent together.
void typed_stream(const uint8_t* data, size_t size, std::string& bytes, std::string& expected) {
  static const char* const kParams[] = {"", "1", "1;5", "200", "201", "15;2", "?1", "2;3;4"};
  for (size_t i = 0; i < size; i++) {
    uint8_t b = data[i];
    if (b < 0x80 && b != 27) {
      bytes += static_cast<char>(b);
      expected += static_cast<char>(b);
    } else if (b == 27) {
      bytes += "\x1b\r";  // Esc and Enter in one read: both keys, never a chord
      expected += "\x1b\r";
    } else if (b >= 0xF8) {
      bytes += "\x1b\xff";  // Esc, then nothing more in time
      expected += '\x1b';
    } else if (b < 0xC0) {  // CSI: ESC [ parameters final
      bytes += "\x1b[";
      bytes += kParams[b & 7];
      bytes += "ABCDHF~~PQRSuz@~"[(b >> 3) & 15];
    } else if (b < 0xD0) {  // SS3: ESC O final
      bytes += "\x1bO";
      bytes += "PQRSABCDHFMjklmn"[b & 15];
    } else if (b < 0xD8) {  // the Linux console's F1 to F5
      bytes += "\x1b[[";
      bytes += "ABCDEABC"[b & 7];
    } else {
      bytes += static_cast<char>(b);  // a byte of 128 or more, dropped
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Any bytes at all: 7-bit keys, nothing held back after expire, and a clean start again:
  // plain text after an expire comes through unchanged.
  lectern::KeyDecoder raw;
  decode(raw, std::string(reinterpret_cast<const char*>(data), size));
  raw.expire();
  require(decode(raw, "ok\r\x7f") == "ok\r\x7f", "plain keys after any input come through");

  std::string bytes;
  std::string expected;
  typed_stream(data, size, bytes, expected);
  lectern::KeyDecoder typed;
  require(decode(typed, bytes) == expected, "sequences vanish whole, typed keys stay in order");
  return 0;
}
