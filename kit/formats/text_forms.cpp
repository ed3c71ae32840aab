// text_forms.cpp: lesson text written safe for the kit's files and for its messages.
#include "kit/formats/text_forms.h"

#include <cstdio>

#include "base/charset.h"
#include "base/shown_text.h"

namespace lectern {

std::string escaped_text(std::string_view text, std::string_view also) {
  std::string out;
  for (char ch : text) {
    // Where char is signed, 0xE9 would be negative, fail c >= 32 and print as more than two hex
    // digits; unsigned it gives \xE9.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\\' || also.find(ch) != std::string_view::npos) {
      out += '\\';
      out += ch;
    } else if (c >= 32 && c < 127) {
      out += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string shown(std::string_view text) {
  // The longest form, \xhh, takes four characters per byte, so three bytes get room for 13; the
  // resize then cuts to the length shown_text returns.
  std::string out(4 * text.size() + 1, '\0');
  out.resize(shown_text(out.data(), out.size(), text.data(), text.size()));
  return out;
}

std::string shown_utf8(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    uint32_t c = b;
    size_t n = b < 0x80 ? 1 : utf8_decode(text.data() + i, text.size() - i, c);
    if (n == 0 || c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      // A C1 control is two bytes long: U+0085 is C2 85 and comes out as \xC2\x85. Where decoding
      // fails, only one byte is escaped, so a valid character right after it is still recognised.
      for (size_t k = 0; k < (n == 0 ? 1 : n); k++) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[i + k]));
        out += hex;
      }
      i += n == 0 ? 1 : n;
      continue;
    }
    out.append(text, i, n);
    i += n;
  }
  return out;
}

bool is_utf8(std::string_view text) {
  uint32_t c = 0;
  for (size_t i = 0, n = 0; i < text.size(); i += n) {
    n = utf8_decode(text.data() + i, text.size() - i, c);
    // Leaving here also keeps the loop from standing still on a zero step; empty text never enters
    // it and counts as UTF-8.
    if (n == 0) return false;
  }
  return true;
}

std::string markup_text(const std::string& s) {
  std::string out;
  // One pass over the input, so the & of an added reference is not escaped again. An apostrophe
  // stays as it is, so attribute values need double quotes.
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace lectern
