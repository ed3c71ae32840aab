// key_decoder.cpp: the terminal key decoder's states.
#include "screen/key_decoder.h"

#include "base/limits.h"

namespace lectern {

static constexpr uint8_t kEsc = 27;

int KeyDecoder::feed_utf8(uint8_t byte) {
  int32_t c = utf8_.feed(byte);
  if (c < 0) return -1;
  int b = charset_byte(charset_, static_cast<uint32_t>(c));
  return b >= 0x80 ? b : -1;  // outside the set
}

// Whether `byte` after an ESC is a key of its own rather than the second half of a chord:
// Enter, Backspace and the interrupt, which a learner must never lose.
static bool never_a_chord(uint8_t byte) {
  return byte == kKeyReturn || byte == '\n' || byte == kKeyBackspace || byte == kKeyDelete ||
         byte == kKeyInterrupt;
}

int KeyDecoder::feed(uint8_t byte) {
  if (byte >= 0x80) {
    // UTF-8 and 8-bit controls are not the player's keys, but a course's set has letters.
    if (charset_ == nullptr || state_ != kGround) return -1;
    return feed_utf8(byte);
  }
  utf8_.reset();  // a character cut off by a plain byte is dropped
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
      } else if (never_a_chord(byte)) {
        state_ = kGround;
        held_ = byte;
        return 27;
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
