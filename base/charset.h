// charset.h: the 8-bit character sets a course may name, and UTF-8 to and from them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/limits.h"

namespace lectern {

// One 8-bit character set: bytes below 0x80 are ASCII, each byte above stands for one
// character of its table, or for none (a control code, or a byte the set leaves unassigned).
struct Charset {
  const char* name;      // as a course names it: "windows-1252"
  const uint16_t* high;  // the characters of 0x80 to 0xFF, 0 for none
};

constexpr int kCharsetCount = 4;
// The file beside config.lsn that names a course's set and language; a course without it
// is a 7-bit course.
constexpr char kCharsetFileName[] = "charset.lsn";

// A key that stands for a Unicode character (its code in the low bits) rather than a byte:
// what a key script's UTF-8 characters become; a console takes it as the character's byte
// in the course's set, and ignores it when the set has none.
constexpr int kUnicodeKey = 0x1000000;

// The sets, by index (0 to kCharsetCount - 1), and by name without regard to case ("cp1252"
// and "latin2"-style aliases too); null for an unknown name.
const Charset* charset_at(int index);
const Charset* find_charset(const char* name);

// The character of `byte` in `set` (ASCII for bytes below 0x80); 0 when the byte stands for
// none. A null set is the 7-bit rule: the byte's low 7 bits.
uint32_t charset_char(const Charset* set, uint8_t byte);
// The byte of character `c` in `set`, or -1 when the set has none (NUL has none).
int charset_byte(const Charset* set, uint32_t c);
// `byte` raised to its capital when it is a lower-case letter of `set` whose capital is in
// the set too (a to z in every set); other bytes unchanged.
uint8_t charset_upper(const Charset* set, uint8_t byte);

// The letter that `letter` followed by the combining `mark` composes to (NFC), for the
// letters of the sets; 0 when none.
uint32_t compose_pair(uint32_t letter, uint32_t mark);
// Whether `c` is a combining mark (U+0300 to U+036F).
constexpr bool is_combining_mark(uint32_t c) {
  return c >= 0x300 && c <= 0x36F;
}
// The one ASCII character that stands for `c` where a terminal shows ASCII alone: `c` itself
// below 0x7F, the base letter of an accented letter, else '?'.
char ascii_form(uint32_t c);

// Writes `c` as UTF-8 into `out` (room for 4) and returns its length; a code beyond Unicode
// or a surrogate is written as U+FFFD.
size_t utf8_encode(uint32_t c, char* out);
// Reads one UTF-8 character from the `n` bytes at `s` into `c`; returns its length, or 0
// for a malformed or cut-off sequence (of which one byte is to be skipped).
size_t utf8_decode(const char* s, size_t n, uint32_t& c);

// What charset.lsn holds: lines "charset NAME" and "language CODE", in any order, blank
// lines and "#" comments allowed. Reads `n` bytes of `text`; on success sets `set` and
// `language` (a NUL-terminated tag of letters, digits and hyphens, "" when not given) and
// returns null; otherwise returns what is wrong.
const char* parse_charset_file(const char* text, size_t n, const Charset*& set,
                               char (&language)[kLanguageSize]);

}  // namespace lectern
