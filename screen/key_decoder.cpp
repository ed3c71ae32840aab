// key_decoder.cpp: the terminal key decoder's states.
#include "screen/key_decoder.h"

namespace lectern {

static constexpr uint8_t kEsc = 27;

int KeyDecoder::feed_utf8(uint8_t byte) {
  if ((byte & 0xC0) == 0x80) {
    if (utf8_left_ == 0) return -1;  // a continuation without its start
    utf8_value_ = (utf8_value_ << 6) | (byte & 0x3F);
    if (--utf8_left_ > 0) return -1;
    int b = charset_byte(charset_, utf8_value_);
    return b >= 0x80 ? b : -1;  // outside the set, or an ASCII key spelled long
  }
  utf8_left_ = byte >= 0xC2 && byte <= 0xDF   ? 1
               : byte >= 0xE0 && byte <= 0xEF ? 2
               : byte >= 0xF0 && byte <= 0xF4 ? 3
                                              : 0;
  utf8_value_ = byte & (0x3F >> utf8_left_);
  return -1;
}

int KeyDecoder::feed(uint8_t byte) {
  if (byte >= 0x80) {
    // UTF-8 and 8-bit controls are not the player's keys, but a course's set has letters.
    if (charset_ == nullptr || state_ != kGround) return -1;
    return feed_utf8(byte);
  }
  utf8_left_ = 0;  // a character cut off by a plain byte is dropped
  switch (state_) {
    case kGround:
      if (byte == kEsc) {
        state_ = kEscape;
        return -1;
      }
      return byte;
    case kEscape:
      if (byte == '[') {
        state_ = kCsiStart;
      } else if (byte == 'O') {
        state_ = kSs3;
      } else if (byte == kEsc) {
        return 27;  // Esc pressed twice: the first was a key; the second waits its turn
      } else {
        state_ = kGround;  // Alt chord
      }
      return -1;
    case kCsiStart:
      if (byte == '[') {
        state_ = kLinuxKey;  // the Linux console's F1 to F5: ESC [ [ A to E
        return -1;
      }
      state_ = kCsi;
      [[fallthrough]];
    case kCsi:
    case kSs3:
      if (byte >= 0x40 && byte <= 0x7E) {
        state_ = kGround;  // the final byte ends the sequence
        return -1;
      }
      if (byte >= 0x20) return -1;  // parameters and intermediates
      break;                        // a control breaks off the sequence and counts on its own
    case kLinuxKey:
      if (byte >= 0x20) {
        state_ = kGround;
        return -1;
      }
      break;
  }
  state_ = kGround;
  return feed(byte);
}

int KeyDecoder::expire() {
  State was = state_;
  state_ = kGround;
  return was == kEscape ? 27 : -1;
}

}  // namespace lectern
