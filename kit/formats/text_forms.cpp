// text_forms.cpp: lesson text written safe for the kit's files and for its messages.
#include "kit/formats/text_forms.h"

#include <cstdio>

#include "base/shown_text.h"

namespace lectern {

std::string escaped_text(std::string_view text, std::string_view also) {
  std::string out;
  for (char ch : text) {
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
  std::string out(4 * text.size() + 1, '\0');
  out.resize(shown_text(out.data(), out.size(), text.data(), text.size()));
  return out;
}

std::string markup_text(const std::string& s) {
  std::string out;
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
