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
// for a malformed or cut-off sequence (of which one byte is to be skipped). It reads with
// Utf8Reader, as the terminal's keys are read.
size_t utf8_decode(const char* s, size_t n, uint32_t& c);

// UTF-8 read a byte at a time: the one reading of UTF-8 that the terminal's keys, key
// scripts and the kit's text share. Only the shortest form of a character is one: an
// overlong form, a surrogate (U+D800 to U+DFFF) or a code beyond U+10FFFF is refused at
// the first byte that shows it, never taken as some other character.
class Utf8Reader {
 public:
  static constexpr int32_t kMore = -1;  // the character goes on
  static constexpr int32_t kBad = -2;   // no character: what was read of it is dropped

  // Takes one byte: the character it completes (an ASCII byte is one), kMore, or kBad.
  // After kBad, a lead byte that broke off a character has begun the next one; an ASCII
  // byte that broke one off is gone with it (a caller that keeps it resets first).
  int32_t feed(uint8_t byte);
  // Drops a character begun (a plain key cut it off).
  void reset() { left_ = 0; }
  // Whether a character is begun and not yet complete.
  bool inside() const { return left_ > 0; }

 private:
  int32_t begin(uint8_t byte);
  uint32_t value_ = 0;
  int left_ = 0;        // continuation bytes still to come
  uint8_t low_ = 0x80;  // the range the next continuation byte must lie in
  uint8_t high_ = 0xBF;
};

// What charset.lsn holds: lines "charset NAME" and "language CODE", in any order, blank
// lines and "#" comments allowed. Reads `n` bytes of `text`; on success sets `set` and
// `language` (a NUL-terminated tag of letters, digits and hyphens, "" when not given) and
// returns null; otherwise returns what is wrong.
const char* parse_charset_file(const char* text, size_t n, const Charset*& set,
                               char (&language)[kLanguageSize]);

}  // namespace lectern
