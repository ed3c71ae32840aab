// lsp_text.cpp: an open document's lines, and positions between bytes and the client's units.
#include "kit/lsp/lsp_text.h"

namespace lectern {

namespace {

// The length in bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t sequence_length(unsigned char lead) {
  // Leads of 0xF8 and up fall through to the next line, which gives them 1; a continuation byte
  // (0x80 to 0xBF) gets its 1 from the last return.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The sequence at `i` of `line`, cut short at its end or at a byte that cannot continue it.
size_t char_length(std::string_view line, size_t i) {
  size_t n = sequence_length(static_cast<unsigned char>(line[i]));
  // Starting at 1 keeps each loop that steps by this result moving, even over malformed bytes. `i`
  // must lie inside the line.
  size_t k = 1;
  while (k < n && i + k < line.size() && (static_cast<unsigned char>(line[i + k]) & 0xC0) == 0x80) {
    k++;
  }
  return k;
}

}  // namespace

std::vector<size_t> line_starts(std::string_view text) {
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == '\n') starts.push_back(i + 1);
  }
  return starts;
}

std::string_view line_text(std::string_view text, const std::vector<size_t>& starts, int line) {
  if (line < 0 || static_cast<size_t>(line) >= starts.size()) return {};
  size_t from = starts[static_cast<size_t>(line)];
  size_t to = static_cast<size_t>(line) + 1 < starts.size() ? starts[static_cast<size_t>(line) + 1]
                                                            : text.size();
  std::string_view s = text.substr(from, to - from);
  if (!s.empty() && s.back() == '\n') s.remove_suffix(1);
  if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  return s;
}

int units_of_byte(std::string_view line, size_t byte, PositionUnits units) {
  if (byte > line.size()) byte = line.size();
  if (units == PositionUnits::kUtf8) return static_cast<int>(byte);
  int n = 0;
  for (size_t i = 0; i < byte;) {
    size_t k = char_length(line, i);
    // A four-byte sequence is a surrogate pair in UTF-16, hence two units. A `byte` inside a
    // character counts that whole character.
    n += k == 4 ? 2 : 1;
    i += k;
  }
  return n;
}

size_t byte_of_units(std::string_view line, int units, PositionUnits units_kind) {
  if (units <= 0) return 0;
  if (units_kind == PositionUnits::kUtf8) {
    // The line's end is a valid result; another offset that falls on a continuation byte is walked
    // back below.
    size_t b = static_cast<size_t>(units) < line.size() ? static_cast<size_t>(units) : line.size();
    while (b > 0 && b < line.size() && (static_cast<unsigned char>(line[b]) & 0xC0) == 0x80) b--;
    return b;
  }
  int n = 0;
  size_t i = 0;
  while (i < line.size()) {
    size_t k = char_length(line, i);
    int w = k == 4 ? 2 : 1;
    // Offset 1 inside a surrogate pair stops here with n = 0 and w = 2, so it maps to the pair's
    // first byte.
    if (n + w > units) break;
    n += w;
    i += k;
  }
  return i;
}

size_t byte_of_column(std::string_view line, int column, bool by_character) {
  size_t i = 0;
  for (int c = 1; c < column && i < line.size(); c++) {
    i += by_character ? char_length(line, i) : 1;
  }
  return i;
}

void replace_range(std::string& text, int line, int character, int end_line, int end_character,
                   std::string_view with, PositionUnits units) {
  std::vector<size_t> starts = line_starts(text);
  auto offset = [&](int l, int ch) {
    if (l < 0) return size_t{0};
    if (static_cast<size_t>(l) >= starts.size()) return text.size();
    // The offset is clamped to the line without its newline, so a range that removes a line break
    // has to end on a later line.
    return starts[static_cast<size_t>(l)] + byte_of_units(line_text(text, starts, l), ch, units);
  };
  size_t from = offset(line, character);
  size_t to = offset(end_line, end_character);
  // A reversed range becomes an insertion at its start. Both offsets are taken before the replace,
  // which makes `starts` stale.
  if (to < from) to = from;
  text.replace(from, to - from, with);
}

}  // namespace lectern
