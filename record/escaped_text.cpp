// escaped_text.cpp: text escaped for the kit's files and play records, and read back.
#include "record/escaped_text.h"

#include <cstdio>

namespace lectern {

// Turns bytes into printable escapes and reads them back, each way in one pass that appends to a
// string. unescaped_text takes its \xHH digits through hex_digit, and nothing is kept between
// calls.
std::string escaped_text(std::string_view text, std::string_view also) {
  std::string out;
  for (char ch : text) {
    // Unsigned, so byte 0xE9 falls outside the printable range and prints as \xE9.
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

// The value of hex digit `c`, or -1.
static int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool unescaped_text(std::string_view escaped, std::string& out) {
  out.clear();
  for (size_t i = 0; i < escaped.size(); i++) {
    char c = escaped[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash with nothing after it fails; out keeps what was read so far.
    if (++i >= escaped.size()) return false;
    c = escaped[i];
    if (c == 'n') {
      out += '\n';
    } else if (c == 'x') {
      // A cut pair such as \x4 gives -1 here; \x41 gives 4 * 16 + 1 = 65.
      int high = i + 1 < escaped.size() ? hex_digit(escaped[i + 1]) : -1;
      int low = i + 2 < escaped.size() ? hex_digit(escaped[i + 2]) : -1;
      if (high < 0 || low < 0) return false;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      // Any other character after a backslash stands for itself.
      out += c;
    }
  }
  return true;
}

}  // namespace lectern
