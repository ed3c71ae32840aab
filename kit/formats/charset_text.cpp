// charset_text.cpp: lesson text between UTF-8 and the bytes of a course's character set.
#include "kit/formats/charset_text.h"

#include <cstdio>

#include "kit/formats/text_forms.h"

namespace lectern {

namespace {

// `text` with each byte from 0x80 up that `set` assigns as that character in UTF-8, and the
// runs between them as `form` writes them.
template <typename Form>
std::string with_set_letters(std::string_view text, const Charset* set, Form form) {
  std::string out;
  size_t from = 0;
  for (size_t i = 0; i <= text.size(); i++) {
    unsigned char b = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    uint32_t c = b >= 0x80 ? charset_char(set, b) : 0;
    if (c == 0 && i < text.size()) continue;
    out += form(text.substr(from, i - from));
    if (c != 0) {
      char letter[4];
      out.append(letter, utf8_encode(c, letter));
    }
    from = i + 1;
  }
  return out;
}

}  // namespace

std::string shown_in_set(std::string_view text, const Charset* set) {
  if (set == nullptr) return shown(text);
  return with_set_letters(text, set, [](std::string_view run) { return shown(run); });
}

std::string escaped_in_set(std::string_view text, const Charset* set, std::string_view also) {
  if (set == nullptr) return escaped_text(text, also);
  return with_set_letters(text, set,
                          [also](std::string_view run) { return escaped_text(run, also); });
}

std::string character_name(uint32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  // Controls and lone marks are named by their code alone: they would not show.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || is_combining_mark(c)) return code;
  char form[5];
  form[utf8_encode(c, form)] = '\0';
  return std::string("\"") + form + "\" (" + code + ")";
}

void source_to_charset(std::string_view utf8, const Charset* set, std::string& out,
                       std::vector<Diagnostic>& errors) {
  out.clear();
  out.reserve(utf8.size());
  size_t i = 0;
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  int line = 1, column = 1;
  const std::string set_name = set != nullptr ? set->name : "ASCII";
  while (i < utf8.size()) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    uint32_t c = b;
    size_t n = b < 0x80 ? 1 : utf8_decode(utf8.data() + i, utf8.size() - i, c);
    if (n == 0) {
      char what[80];
      std::snprintf(what, sizeof what, "byte 0x%02X is not UTF-8, which lesson sources are in", b);
      errors.push_back({line, column, true, what});
      out.push_back('?');
      i++;
      column++;
      continue;
    }
    i += n;
    if (c == '\n') {
      out.push_back('\n');
      line++;
      column = 1;
      continue;
    }
    // NFC: the marks that follow a letter compose with it as far as the sets have letters.
    for (uint32_t mark = 0; i < utf8.size();) {
      size_t m = utf8_decode(utf8.data() + i, utf8.size() - i, mark);
      uint32_t composed = m > 0 && is_combining_mark(mark) ? compose_pair(c, mark) : 0;
      if (composed == 0) break;
      c = composed;
      i += m;
    }
    int byte = charset_byte(set, c);
    if (byte < 0 || (byte >= 0x80 && set == nullptr)) {
      errors.push_back({line, column, true,
                        "the character " + character_name(c) + " is not in the course's " +
                            (set != nullptr ? "character set " + set_name
                                            : "7-bit ASCII (charset.lsn names a set)")});
      byte = '?';
    }
    out.push_back(static_cast<char>(byte));
    column++;
  }
}

std::string charset_to_utf8(std::string_view text, const Charset* set) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (char ch : text) {
    unsigned char b = static_cast<unsigned char>(ch);
    uint32_t c = b >= 0x80 && set != nullptr ? charset_char(set, b) : 0;
    if (c == 0) {
      out.push_back(ch);
      continue;
    }
    char form[4];
    out.append(form, utf8_encode(c, form));
  }
  return out;
}

std::string high_byte_warning(std::string_view text, size_t at, size_t& length) {
  uint32_t c = 0;
  length = utf8_decode(text.data() + at, text.size() - at, c);
  std::string what;
  if (length > 1) {
    // By its code alone: what check writes of a course naming no set stays ASCII.
    char code[40];
    std::snprintf(code, sizeof code, "the character U+%04X (UTF-8", static_cast<unsigned>(c));
    what = code;
    for (size_t k = at; k < at + length; k++) {
      std::snprintf(code, sizeof code, " %02X", static_cast<unsigned char>(text[k]));
      what += code;
    }
    what += ")";
  } else {
    length = 1;
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(text[at]));
    what = std::string("the byte ") + hex;
  }
  // The player keeps 7 bits of each byte.
  std::string shown;
  for (size_t k = at; k < at + length; k++) {
    char low = static_cast<char>(text[k] & 0x7F);
    shown += low >= 0x20 && low < 0x7F ? low : '?';
  }
  return what + " shows as \"" + shown +
         "\" in a course that names no character set; name one with lectern-kit config new "
         "--charset NAME (windows-1252, iso-8859-2, windows-1251 or iso-8859-7)";
}

}  // namespace lectern
