// source_notation.cpp: reading and writing lesson source, line by line.
#include "kit/formats/source_notation.h"

#include <algorithm>
#include <cstring>

#include "kit/formats/byte_words.h"

namespace lectern {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// True when `s` at `i` holds "\x" and two hex digits.
static bool is_hex_escape(std::string_view s, size_t i) {
  return i + 3 < s.size() && s[i] == '\\' && s[i + 1] == 'x' && hex_value(s[i + 2]) >= 0 &&
         hex_value(s[i + 3]) >= 0;
}

size_t count_byte(std::string_view s, char c) {
  size_t n = 0;
  for (const char* p = s.data();
       (p = static_cast<const char*>(
            std::memchr(p, c, static_cast<size_t>(s.data() + s.size() - p)))) != nullptr;
       p++) {
    n++;
  }
  return n;
}

bool ends_with_marker(std::string_view raw, size_t& from) {
  if (raw.empty() || raw.back() != '}') return false;
  size_t open = raw.find_last_of("\\}", raw.size() - 2);
  if (open == std::string_view::npos || raw[open] != '\\' || open + 1 >= raw.size() - 1 ||
      raw[open + 1] != '{') {
    return false;
  }
  from = open;
  return true;
}

size_t parse_source_line(std::string_view source, size_t start, int number, LessonLine& line) {
  size_t end = source.find('\n', start);
  size_t next = end == std::string_view::npos ? source.size() : end + 1;
  if (end == std::string_view::npos) end = source.size();
  std::string_view raw = source.substr(start, end - start);
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  line.marks.clear();
  line.marked = false;
  if (size_t from = 0; ends_with_marker(raw, from)) {
    line.marked = true;
    line.marks.assign(raw.substr(from + 2, raw.size() - from - 3));
    raw = raw.substr(0, from > 0 && raw[from - 1] == ' ' ? from - 1 : from);
  }
  bool has_newline = true;
  if (!raw.empty() && raw.back() == '\\') {
    raw.remove_suffix(1);
    has_newline = false;
  }
  const int end_column = static_cast<int>(end - start) + 1;
  line.line = number;
  line.text.clear();
  line.columns.clear();
  line.text.reserve(raw.size() + 1);
  // The stretches between backslashes are copied whole; columns are written out only once
  // an escape has moved the bytes from their source positions.
  size_t i = 0;
  while (i < raw.size()) {
    size_t stop = std::min(raw.find('\\', i), raw.size());
    if (!line.columns.empty()) {
      for (size_t k = i; k < stop; k++) line.columns.push_back(static_cast<int>(k) + 1);
    }
    line.text.append(raw.data() + i, stop - i);
    i = stop;
    if (i == raw.size()) break;
    if (is_hex_escape(raw, i)) {
      if (line.columns.empty()) {
        line.columns.reserve(raw.size() + 2);
        for (size_t k = 0; k < i; k++) line.columns.push_back(static_cast<int>(k) + 1);
      }
      line.columns.push_back(static_cast<int>(i) + 1);
      line.text.push_back(static_cast<char>(hex_value(raw[i + 2]) * 16 + hex_value(raw[i + 3])));
      i += 4;
    } else {
      if (!line.columns.empty()) line.columns.push_back(static_cast<int>(i) + 1);
      line.text.push_back('\\');
      i++;
    }
  }
  if (line.columns.empty()) {
    line.tail_from = raw.size();
    line.tail_column = end_column;
  } else {
    if (has_newline) line.columns.push_back(end_column);
    line.columns.push_back(end_column);
  }
  if (has_newline) line.text.push_back('\n');
  return next;
}

bool read_line_marks(const LessonLine& line, std::vector<Mark>& marks,
                     std::vector<Diagnostic>& diagnostics) {
  std::string_view words = line.marks;
  bool any = false;
  for (size_t k = 0; k < words.size();) {
    size_t from = words.find_first_not_of(' ', k);
    if (from == std::string_view::npos) break;
    size_t to = std::min(words.find(' ', from), words.size());
    std::string_view word = words.substr(from, to - from);
    k = to;
    MarkKind kind{};
    if (!mark_kind_named(word, kind)) {
      diagnostics.push_back({line.line, line.column(line.text.size()), true,
                             "\\{" + std::string(word) +
                                 "}: a mark is wrong, unscored or way-out (a text that ends "
                                 "so is written with \\x5C for its backslash)"});
      return false;
    }
    marks.push_back({kind, "", line.line, line.line});
    any = true;
  }
  if (!any) {
    diagnostics.push_back({line.line, line.column(line.text.size()), true,
                           "\\{}: a marker names no mark (wrong, unscored or way-out)"});
  }
  return any;
}

std::vector<LessonLine> parse_lesson_source(std::string_view source) {
  std::vector<LessonLine> lines;
  lines.reserve(count_byte(source, '\n') + 1);
  int number = 0;
  for (size_t start = 0; start < source.size();) {
    start = parse_source_line(source, start, ++number, lines.emplace_back());
  }
  return lines;
}

// True for the bytes that are written as they are wherever they stand; a backslash
// depends on what follows it.
static bool is_plain_source_byte(unsigned char c) {
  return (c >= 0x20 && c < 0x7F && c != '\\') || c == '\t';
}

// Whether none of the eight bytes of `w` is a control code, a high byte, DEL or a
// backslash (a tab, too, fails here, and is looked at byte by byte).
static bool word_is_plain(uint64_t w) {
  if ((w & kHigh) != 0 || has_byte_below(w, 0x20)) return false;
  return !has_byte_below(w ^ (kOnes * 0x7F), 1) && !has_byte_below(w ^ (kOnes * '\\'), 1);
}

// Where the plain bytes that begin at `i` end: eight at a time while whole words are plain.
static size_t plain_run_end(std::string_view t, size_t i) {
  const size_t n = t.size();
  for (;;) {
    for (uint64_t w; i + 8 <= n; i += 8) {
      std::memcpy(&w, t.data() + i, 8);
      if (!word_is_plain(w)) break;
    }
    const size_t stop = std::min(n, i + 8);
    while (i < stop && is_plain_source_byte(static_cast<unsigned char>(t[i]))) i++;
    if (i < stop || i == n) return i;
  }
}

void append_source_line(std::string& out, const LessonLine& line, const Charset* set) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string_view t = line.text;
  bool has_newline = !t.empty() && t.back() == '\n';
  if (has_newline) t.remove_suffix(1);
  // A text that ends as a marker would read as one: its backslash is escaped.
  size_t marker = std::string_view::npos;
  if (size_t from = 0; has_newline && ends_with_marker(t, from)) marker = from;
  size_t i = 0;
  while (i < t.size()) {
    size_t run = plain_run_end(t, i);
    out.append(t.data() + i, run - i);
    i = run;
    if (i == t.size()) break;
    unsigned char c = static_cast<unsigned char>(t[i]);
    bool last = i + 1 == t.size();
    // Escape what would not read back: bytes a text editor mangles, a CR the line break
    // would swallow, and a backslash that would read as an escape or as the final marker.
    bool escape = c >= 0x7F || (c < 0x20 && c != '\t') ||
                  (c == '\\' && (last || i == marker || is_hex_escape(t, i)));
    uint32_t ch = c >= 0x80 && set != nullptr ? charset_char(set, c) : 0;
    if (ch != 0) {
      char form[4];
      out.append(form, utf8_encode(ch, form));
    } else if (escape) {
      const char code[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
      out.append(code, 4);
    } else {
      out.push_back(static_cast<char>(c));
    }
    i++;
  }
  if (!has_newline) out.push_back('\\');
  if (!line.marks.empty()) {
    out += " \\{";
    out += line.marks;
    out.push_back('}');
  }
  out.push_back('\n');
}

std::string write_lesson_source(const std::vector<LessonLine>& lines) {
  size_t total = 0;
  for (const LessonLine& line : lines) total += line.text.size() + 2;
  std::string out;
  out.reserve(total);
  for (const LessonLine& line : lines) append_source_line(out, line);
  return out;
}

}  // namespace lectern
