// key_decoder.h: turns the bytes a terminal sends into the player's 7-bit keys.
#pragma once

#include <cstdint>

#include "base/charset.h"

namespace lectern {

// A pure byte-fed decoder. Plain ASCII bytes are keys as they come (Enter is 13, the erase
// key 127 or 8). Escape sequences of cursor, function and editing keys are dropped whole:
// CSI (ESC [ params final), SS3 (ESC O final) and the Linux console's ESC [ [ letter; the
// bracketed-paste markers are CSI sequences too, so a paste arrives as its characters.
// ESC followed at once by Enter (13 or 10), Backspace (8 or 127) or the interrupt (3) is
// the Esc key and then that key, for those are never part of a chord (a terminal sends
// ESC CR when Esc and Enter come close together); ESC followed at once by any other byte
// is an Alt chord and is dropped. A lone ESC becomes the key 27 only when nothing follows
// it for a while, which the owner signals by calling expire(). Bytes of 128 and more are
// ignored everywhere, except that with a course's character set a UTF-8 character typed
// outside a sequence is the key of its byte in the set (and ignored when the set has none,
// or when it is no character: an overlong form, a surrogate), read by Utf8Reader as key
// scripts are.
class KeyDecoder {
 public:
  // The course's character set, or null (the 7-bit keys alone).
  void set_charset(const Charset* set) { charset_ = set; }
  // Takes one byte; returns the key it completes, or -1 when none. When the byte makes two
  // keys (Esc, then Enter), the second is held: take it at once with held_key().
  int feed(uint8_t byte);
  // The key the last feed() held after the one it returned, or -1; it is given once.
  int held_key() {
    int key = held_;
    held_ = -1;
    return key;
  }
  // True while bytes are held back: after an ESC or inside a sequence, waiting to know
  // whether more follow.
  bool pending() const { return state_ != kGround; }
  // Nothing more came in time: a lone ESC becomes 27 (returned), a cut-off sequence is
  // dropped (-1).
  int expire();

 private:
  enum State { kGround, kEscape, kCsiStart, kCsi, kLinuxKey, kSs3 };
  int feed_utf8(uint8_t byte);
  State state_ = kGround;
  const Charset* charset_ = nullptr;
  Utf8Reader utf8_;  // the character being typed
  int held_ = -1;    // a second key of the last byte
};

}  // namespace lectern
