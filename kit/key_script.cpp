// key_script.cpp: parsing key scripts.
#include "kit/key_script.h"

#include <cmath>
#include <cstdlib>

namespace lectern {

// Turns a script into timed keys in one pass from left to right. Each round of the loop takes one
// line break, escape, wait or plain byte and moves past it. Waits add up until the next key takes
// them into its arrival time, and the first malformed piece stops the pass, leaving the keys read
// before it.
static int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parse_key_script(const std::string& script, std::vector<ScriptedKey>& keys,
                      Diagnostic& fault) {
  keys.clear();
  int64_t last_at = 0;  // when the key before arrived
  int64_t wait = 0;     // waits since then, added up
  int line = 1;
  size_t line_start = 0;
  auto fail = [&](size_t at, const std::string& message) {
    fault = {line, static_cast<int>(at - line_start) + 1, true, message};
    return false;
  };
  // Keys with no wait between them share one time: "a{wait 2}bc" gives a at 0, and b and c at
  // 2000000.
  auto key = [&](int code) {
    last_at += wait;
    wait = 0;
    keys.push_back({code, last_at});
  };
  for (size_t i = 0; i < script.size();) {
    char c = script[i];
    if (c == '\n' || (c == '\r' && i + 1 < script.size() && script[i + 1] == '\n')) {
      i += c == '\r' ? 2 : 1;
      line++;
      line_start = i;
      continue;
    }
    if (c == '\\') {
      if (i + 1 >= script.size()) return fail(i, "a backslash ends the script");
      char e = script[i + 1];
      // The two tables run in parallel, so an escape added to one needs its code at the same index
      // in the other.
      static const char kFrom[] = "nbdet\\{";
      static const int kTo[] = {13, 8, 127, 27, 9, '\\', '{'};
      if (e == 'x') {
        int hi = i + 2 < script.size() ? hex_digit(script[i + 2]) : -1;
        int lo = i + 3 < script.size() ? hex_digit(script[i + 3]) : -1;
        if (hi < 0 || lo < 0) return fail(i, "\\x needs two hex digits");
        key(hi * 16 + lo);
        i += 4;
        continue;
      }
      const char* found = e == '\0' ? nullptr : std::char_traits<char>::find(kFrom, 7, e);
      if (found == nullptr) {
        return fail(i, std::string("unknown escape \\") + e +
                           " (the escapes are \\n \\b \\d \\e \\t \\\\ \\{ \\xHH)");
      }
      key(kTo[found - kFrom]);
      i += 2;
      continue;
    }
    if (c == '{') {
      size_t close = script.find('}', i);
      size_t newline = script.find('\n', i);
      // With no newline left, newline is npos, above any index, so only a } on the same line
      // closes the brace.
      if (close == std::string::npos || close > newline) {
        return fail(i, "a { opens no {wait S} (a { key is written \\{)");
      }
      std::string inside = script.substr(i + 1, close - i - 1);
      if (inside.compare(0, 5, "wait ") != 0) {
        return fail(i, "unknown {" + inside + "}: only {wait S} (a { key is written \\{)");
      }
      std::string number = inside.substr(5);
      char* end = nullptr;
      double seconds = std::strtod(number.c_str(), &end);
      // strtod alone would also take signs, spaces, exponents, hex and "inf"; the end check below
      // still refuses "1.2.3".
      bool plain = !number.empty() && number.find_first_not_of("0123456789.") == std::string::npos;
      if (!plain || *end != '\0' || !(seconds >= 0) || seconds > 1e9) {
        // "{wait " is six characters long, so the column points at the number.
        return fail(i + 6, "{wait S} needs S in seconds, a decimal number such as 2 or 0.5");
      }
      wait += static_cast<int64_t>(std::llround(seconds * 1e6));
      i = close + 1;
      continue;
    }
    // The cast keeps bytes from 0x80 up as codes 128 to 255, not negative ones.
    key(static_cast<unsigned char>(c));
    i++;
  }
  return true;
}

}  // namespace lectern
