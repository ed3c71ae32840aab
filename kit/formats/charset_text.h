// charset_text.h: lesson text between UTF-8 and the bytes of a course's character set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/charset.h"
#include "kit/formats/diagnostic.h"

namespace lectern {

// Converts UTF-8 lesson source into the bytes of `set`, one byte a character, read in NFC
// (a letter and its combining marks are one letter); a leading byte-order mark is dropped.
// A character the set lacks, or a byte that is not UTF-8, is an error at its LINE:COL
// (counted in characters) naming it and the set, and is carried as '?'. ASCII, and so the
// "\xHH" escapes, pass unchanged.
void source_to_charset(std::string_view utf8, const Charset* set, std::string& out,
                       std::vector<Diagnostic>& errors);

// The bytes of lesson text in `set` as UTF-8: a byte of the set's own characters as that
// character, any other byte unchanged.
std::string charset_to_utf8(std::string_view text, const Charset* set);

// Lesson text as the kit's messages show it (shown(), key_script.h), but with the
// characters of `set` in UTF-8: only its control codes and unassigned bytes stay \xhh.
std::string shown_in_set(std::string_view text, const Charset* set);

// `text` escaped as escaped_text() escapes it (each character of `also` after a backslash),
// but with the characters of `set` in UTF-8: a French learner's typed answer in a trace.
std::string escaped_in_set(std::string_view text, const Charset* set, std::string_view also);

// A character as messages name it: "é" (U+00E9), or only U+0085 for one that cannot be shown.
std::string character_name(uint32_t c);

// The warning of `check` for the character at `at` of `text` (a byte from 0x80 up) in a
// course that names no set: the UTF-8 character there (or the byte), how the player shows
// it, and how to name a set; `length` is set to the bytes it covers.
std::string high_byte_warning(std::string_view text, size_t at, size_t& length);

}  // namespace lectern
