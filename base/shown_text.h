// shown_text.h: lesson text made harmless for a terminal, for the messages that carry it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/limits.h"

namespace lectern {

// The `length` that means "up to the text's NUL".
constexpr size_t kWholeText = SIZE_MAX;

// Copies `text` (its first `length` bytes, or up to its NUL) into `out` in a form that a
// terminal can only show, never obey: a byte below 32, and 127, becomes ^X with X the byte
// XOR 64 (ESC is ^[, NUL ^@, DEL ^?); a byte from 128 up becomes \xHH in lower-case hex;
// every other byte stays as it is. `out` has room for `size` bytes (at least 1) and always
// ends with a NUL; a form that does not fit whole is left out with all that follows it.
// Returns the number of bytes written before the NUL. Every message that shows a lesson's
// text (a token, a lesson name) passes it through here.
size_t shown_text(char* out, size_t size, const char* text, size_t length = kWholeText);

}  // namespace lectern
