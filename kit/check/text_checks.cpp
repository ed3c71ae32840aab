// text_checks.cpp: the checks of the screen text of lesson lines, messages and slots shown.
#include "kit/check/text_checks.h"

#include <cstring>
#include <string>

#include "base/messages.h"
#include "kit/check/check_slips.h"
#include "kit/formats/text_forms.h"
#include "lessons/tokens.h"

namespace lectern {

void check_text(Findings& found, const TextRef& ref, int from, bool message) {
  const char* s = ref.text();
  int swallowed = message ? swallowed_commands_at(s, from) : -1;
  if (swallowed >= 0) {
    std::string tail = s + swallowed;
    while (!tail.empty() && is_blank(static_cast<unsigned char>(tail.back()))) tail.pop_back();
    found.add(ref, swallowed, false,
              "the text runs to the end of the line, so these commands are shown, not run: " +
                  shown(tail) + " (put them on a command line of their own)");
  }
  // A caret takes the character after it, so the search goes on past that one.
  for (const char* p = std::strchr(s + from, '^'); p != nullptr; p = std::strchr(p + 2, '^')) {
    if (p[1] == '\0' || p[1] == '\n') {
      found.add(ref, static_cast<int>(p - s), true,
                std::string(kMsgIncorrectControl) + ": a caret ends the text");
      return;
    }
  }
}

void check_width(Findings& found, const TextRef& ref) {
  const LineView& t = ref.line;
  // Every byte moves the cursor at most one column right, so a line of no more bytes
  // than columns always fits, and most lines need no walk.
  size_t shown = t.size > 0 && t.text[t.size - 1] == '\n' ? t.size - 1 : t.size;
  if (shown <= static_cast<size_t>(kScreenCols)) return;
  int col = 0;
  for (size_t i = 0; i < t.size; i++) {
    unsigned char c = static_cast<unsigned char>(t.text[i]);
    size_t at = i;
    if (c == '\n') {
      col = 0;
      continue;
    }
    if (c == '^' && i + 1 < t.size) {
      unsigned char next = static_cast<unsigned char>(t.text[++i]);
      c = next == '@' ? 127 : (next == '^' ? '^' : static_cast<unsigned char>(next & 0x1F));
    }
    if (c == 13) {
      col = 0;
    } else if (c == 8) {
      if (col > 0) col--;
    } else if (c != 10 && c != 7) {
      if (col == kScreenCols) {
        found.add(ref, static_cast<int>(at), false,
                  "the text is wider than the " + std::to_string(kScreenCols) +
                      " columns of the screen: from here it wraps onto the next row, mid-word");
        return;
      }
      col++;
    }
  }
}

void check_text_line(Findings& found, const TextRef& ref) {
  int comma = indented_command_at(ref.line.text);
  if (comma >= 0) {
    found.add(ref, comma, false,
              "a text line, shown comma and all: a command line starts with its comma, with no "
              "blank before it");
  }
  check_text(found, ref, 0, false);
  check_width(found, ref);
}

}  // namespace lectern
