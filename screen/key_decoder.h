// key_decoder.h: turns the bytes a terminal sends into the player's 7-bit keys.
#pragma once

#include <cstdint>

#include "base/charset.h"

namespace lectern {

// A pure byte-fed decoder. Plain ASCII bytes are keys as they come (Enter is 13, the erase
// key 127 or 8). Escape sequences of cursor, function and editing keys are dropped whole:
// CSI (ESC [ params final), SS3 (ESC O final) and the Linux console's ESC [ [ letter; the
// bracketed-paste markers are CSI sequences too, so a paste arrives as its characters.
// ESC followed at once by any other byte is an Alt chord and is dropped; a lone ESC
// becomes the key 27 only when nothing follows it for a while, which the owner signals by
// calling expire(). Bytes of 128 and more are ignored everywhere, except that with a
// course's character set a UTF-8 character typed outside a sequence is the key of its byte
// in the set (and ignored when the set has none).
class KeyDecoder {
 public:
  // The course's character set, or null (the 7-bit keys alone).
  void set_charset(const Charset* set) { charset_ = set; }
  // Takes one byte; returns the key it completes, or -1 when none.
  int feed(uint8_t byte);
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
  uint32_t utf8_value_ = 0;  // of the character being typed
  int utf8_left_ = 0;        // its bytes still to come
};

}  // namespace lectern
