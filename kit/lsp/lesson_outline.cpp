// lesson_outline.cpp: the commands, lessons, slots and questions a lesson source names.
#include "kit/lsp/lesson_outline.h"

#include <string>

#include "base/limits.h"
#include "commands/dispatch.h"

namespace lectern {

namespace {

bool blank(char c) {
  return c == ' ' || c == '\t';
}

struct Scanner {
  std::string_view line;
  int number;
  std::vector<OutlineItem>& items;

  size_t skip_blanks(size_t i) const {
    while (i < line.size() && blank(line[i])) i++;
    return i;
  }
  size_t token_end(size_t i) const {
    while (i < line.size() && !blank(line[i])) i++;
    return i;
  }
  void add(OutlineKind kind, size_t start, size_t end, int slot, bool stored) {
    items.push_back(
        {kind, number, start, end, std::string(line.substr(start, end - start)), slot, stored});
  }

  // The slot item of the number token at `i`, if one stands there; returns where the scan
  // goes on (past it, or `i` when none).
  size_t slot_at(size_t i, OutlineKind kind, bool stored) {
    size_t at = skip_blanks(i);
    size_t end = token_end(at);
    int n = slot_number(line.substr(at, end - at));
    // Returning `i` unmoved, not `at`, lets the caller see that no slot stood here by comparing
    // with what it passed in.
    if (n < 0) return i;
    add(kind, at, end, n, stored);
    return end;
  }

  // Reads the command text that starts at `from` (its first character skipped, as the
  // dispatcher skips the comma or a stored text's separator).
  void commands(size_t from, bool stored, int depth) {
    // Stored texts can hold stored texts, each read by one more recursion; this bounds the stack
    // for a line that nests without end.
    if (depth > 8) return;
    size_t i = from + 1;
    while (true) {
      i = skip_blanks(i);
      if (i >= line.size()) return;
      size_t end = token_end(i);
      std::string word(line.substr(i, end - i));
      // A token that is no command, such as an argument the branches below leave unread, is
      // stepped over and the scan goes on after it.
      if (word.size() >= static_cast<size_t>(kTextSize) ||
          lookup_command(word.c_str()) == nullptr) {
        i = end;
        continue;
      }
      add(OutlineKind::kKeyword, i, end, -1, stored);
      size_t keyword_at = i;
      i = end;
      if (word == "g" || word == "ton") {
        if (word == "ton") {
          size_t at = skip_blanks(i);
          if (at < line.size() && line[at] == '[') i = token_end(at);
        }
        size_t at = skip_blanks(i);
        if (at >= line.size()) return;
        i = token_end(at);
        add(OutlineKind::kLessonName, at, i, -1, stored);
      } else if (word == "smn") {
        size_t after = slot_at(i, OutlineKind::kSlotStore, stored);
        if (after == i) return;
        // In ",smn [3] ex [4]" the slot token ends at byte 8; the call skips the blank there and
        // reads on from "ex" at byte 9. The recursion takes the rest of the line, hence the
        // return.
        commands(after, true, depth + 1);
        return;
      } else if (word == "seq") {
        commands(i, true, depth + 1);
        return;
      } else if (word == "i") {
        size_t quote = skip_blanks(i);
        if (quote >= line.size() || line[quote] != '"') return;
        size_t close = quote + 1;
        // A caret takes the next byte with it, so an escaped quote does not close the answer.
        while (close < line.size() && line[close] != '"')
          close += line[close] == '^' ? size_t{2} : size_t{1};
        if (close >= line.size()) return;
        add(OutlineKind::kEntry, quote, close + 1, -1, stored);
        commands(close + 1, true, depth + 1);
        return;
      } else if (word == "ex") {
        i = slot_at(i, OutlineKind::kSlotUse, stored);
      } else if (word == "pm" || word == "ga" || word == "gs") {
        size_t at = skip_blanks(i);
        if (at < line.size() && line[at] == '(') i = token_end(at);
        // The question item covers the same bytes as the keyword item added above and comes after
        // it; item_at in the server relies on that order.
        if (word != "pm") add(OutlineKind::kQuestion, keyword_at, end, -1, stored);
        size_t after = slot_at(i, OutlineKind::kSlotUse, stored);
        if (word == "pm" && after == i) return;  // the rest of the line is its text
        i = after;
      } else if (word == "r") {
        return;
      }
    }
  }
};

}  // namespace

int slot_number(std::string_view token) {
  // "[12" and "[12]" give 12; "[", "[-1]", "[12x" and "[12]x" give -1.
  if (token.size() < 2 || token[0] != '[') return -1;
  size_t i = 1;
  bool negative = i < token.size() && token[i] == '-';
  if (negative) i++;
  int n = 0;
  size_t digits = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; i++, digits++) {
    // Digits past the sixth significant one are read but not added, so n cannot overflow:
    // "[1234567]" gives 123456.
    if (n < 100000) n = n * 10 + (token[i] - '0');
  }
  if (digits == 0 || negative) return -1;
  if (i < token.size() && !(token[i] == ']' && i + 1 == token.size())) return -1;
  return n;
}

std::vector<OutlineItem> outline_source(std::string_view source) {
  std::vector<OutlineItem> items;
  int number = 0;
  // `<=` lets an empty source, or one that ends in a newline, still yield its empty last line; the
  // break below ends the loop there.
  for (size_t start = 0; start <= source.size(); number++) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line[0] == ',') Scanner{line, number, items}.commands(0, false, 0);
    if (end == source.size()) break;
    start = end + 1;
  }
  return items;
}

}  // namespace lectern
