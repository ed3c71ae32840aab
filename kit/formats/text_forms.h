// text_forms.h: the escaped and the shown forms of text, as the kit writes it out.
#pragma once

#include <string>
#include <string_view>

namespace lectern {

// `text` written as the kit writes text in its own files and traces: a line feed as \n, a
// backslash as \\, each character of `also` after a backslash, and every other byte that is
// not printable ASCII as \xHH.
std::string escaped_text(std::string_view text, std::string_view also = "");

// Lesson text (a lesson name, a token) in the form the player's closing messages show it:
// a control byte as ^X, a byte from 128 up as \xhh (shown_text).
std::string shown(std::string_view text);

// UTF-8 text from outside a course (a learner's name in a play record) as typed, with
// every control character (C0, DEL, C1) and every byte that is not UTF-8 as \xHH, so that
// nothing in it can act on the terminal that shows it.
std::string shown_utf8(std::string_view text);

// Whether `text` is all UTF-8: no overlong form, surrogate, code beyond Unicode or stray byte.
bool is_utf8(std::string_view text);

// `s` with &, <, > and " as their character references, for the text and attribute values
// of an HTML page or an XML file.
std::string markup_text(const std::string& s);

}  // namespace lectern
