// byte_words.h: tests on the eight bytes of a 64-bit word at once, for the lesson formats' fast
// paths.
#pragma once

#include <cstdint>

namespace lectern {

constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
// Whether some byte of `w` is below n (n at most 0x80, `w` without high bytes); a zero
// byte is one below 1.
inline bool has_byte_below(uint64_t w, uint64_t n) {
  return ((w - kOnes * n) & ~w & kHigh) != 0;
}

}  // namespace lectern
