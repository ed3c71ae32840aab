// lesson_source.cpp: parsing and writing lesson source, scrambling and reading stored lines.
#include "kit/lesson_source.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/limits.h"
#include "base/text_stream.h"
#include "lessons/lesson_files.h"

namespace lectern {

static int hex_value(char c) {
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

// How many times `c` occurs in `s`: a size to reserve for one line per occurrence.
static size_t count_byte(std::string_view s, char c) {
  size_t n = 0;
  for (const char* p = s.data();
       (p = static_cast<const char*>(
            std::memchr(p, c, static_cast<size_t>(s.data() + s.size() - p)))) != nullptr;
       p++) {
    n++;
  }
  return n;
}

// Reads the source line that begins at `start` into `line`, reusing its storage, and
// returns where the next one begins.
static size_t parse_source_line(std::string_view source, size_t start, int number,
                                LessonLine& line) {
  size_t end = source.find('\n', start);
  size_t next = end == std::string_view::npos ? source.size() : end + 1;
  if (end == std::string_view::npos) end = source.size();
  std::string_view raw = source.substr(start, end - start);
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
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

std::vector<LessonLine> parse_lesson_source(std::string_view source) {
  std::vector<LessonLine> lines;
  lines.reserve(count_byte(source, '\n') + 1);
  int number = 0;
  for (size_t start = 0; start < source.size();) {
    start = parse_source_line(source, start, ++number, lines.emplace_back());
  }
  return lines;
}

static std::string byte_name(unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

// Byte-wise tests on eight bytes at a time.
constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
// Whether some byte of `w` is below n (n at most 0x80, `w` without high bytes); a zero
// byte is one below 1.
static bool has_byte_below(uint64_t w, uint64_t n) {
  return ((w - kOnes * n) & ~w & kHigh) != 0;
}

// Whether any byte of `t` needs a closer look. A character below 0x80 at a position below
// 101 scrambles to at least 255 - 0x7F - 100 = 0x1C, so in the lines of nearly every
// lesson only a NUL or a high byte can fail; a longer line is looked at byte by byte.
static bool may_be_unstorable(const std::string& t) {
  const size_t n = t.size();
  if (n > 101) return true;
  size_t i = 0;
  for (uint64_t w; i + 8 <= n; i += 8) {
    std::memcpy(&w, t.data() + i, 8);
    if ((w & kHigh) != 0 || has_byte_below(w, 1)) return true;
  }
  for (; i < n; i++) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c == 0 || c >= 0x80) return true;
  }
  return false;
}

void check_storable(const LessonLine& line, std::vector<Diagnostic>& out) {
  const std::string& t = line.text;
  if (t.size() > static_cast<size_t>(kMaxLessonLine)) {
    out.push_back({line.line, line.column(kMaxLessonLine), true,
                   "line too long: " + std::to_string(t.size()) +
                       " bytes, newline included (at most " + std::to_string(kMaxLessonLine) +
                       ")"});
  }
  if (!may_be_unstorable(t)) return;
  for (size_t i = 0; i < t.size(); i++) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c == '\n') continue;
    const char* why = nullptr;
    unsigned char s = scramble_byte(c, static_cast<unsigned char>(i));
    if (c == 0) {
      why = "a line cannot hold a NUL character";
    } else if (s == 0x00) {
      why = "it would be stored as 0x00, which ends the line";
    } else if (s == 0x0A) {
      why = "it would be stored as 0x0A, which reads as a newline";
    } else if (s == 0x1A) {
      why = "it would be stored as 0x1A, which ends the file";
    } else if (s == 0x0D && i + 1 < t.size() && t[i + 1] == '\n') {
      why = "it would be stored as 0x0D, which merges with the newline after it";
    }
    if (why != nullptr) {
      out.push_back({line.line, line.column(i), true,
                     "character " + byte_name(c) + " at position " + std::to_string(i) +
                         " cannot be stored: " + why});
    }
  }
}

// Appends the stored form of `line` to `out`: each character scrambled by its position,
// newline bytes raw, and the closing NUL.
static void append_scrambled(std::string& out, const LessonLine& line) {
  const size_t n = line.text.size();
  const size_t at = out.size();
  out.resize(at + n + 1);  // the closing NUL comes with it
  const unsigned char* t = reinterpret_cast<const unsigned char*>(line.text.data());
  char* o = out.data() + at;
  unsigned char pos = 0;
  for (size_t i = 0; i < n; i++, pos++) {
    unsigned char c = t[i];
    unsigned char s = scramble_byte(c, pos);
    o[i] = static_cast<char>(c == '\n' ? c : s);
  }
}

std::string scramble_lines(const std::vector<LessonLine>& lines) {
  size_t total = 0;
  for (const LessonLine& line : lines) total += line.text.size() + 1;
  std::string out;
  out.reserve(total);
  for (const LessonLine& line : lines) append_scrambled(out, line);
  return out;
}

namespace {

// Stored lines one at a time, read exactly as the player reads them (the text-mode stream
// and its line reader); each is numbered from 1, its columns its positions + 1.
class StoredLineReader {
 public:
  explicit StoredLineReader(std::string_view stored) : stored_(stored), buffer_(4096, '\0') {
    open();
  }
  ~StoredLineReader() { stream_close(stream_); }
  StoredLineReader(const StoredLineReader&) = delete;
  StoredLineReader& operator=(const StoredLineReader&) = delete;

  // The next line into `line`, reusing its storage; false at the end (a partial last line
  // is dropped, as the player drops it).
  bool next(LessonLine& line) {
    long n = read();
    if (n >= static_cast<long>(buffer_.size())) {
      // A line longer than the buffer: the file is read again from its start, with room
      // for the whole of it, which no line outgrows.
      buffer_.assign(stored_.size() + 1, '\0');
      stream_close(stream_);
      open();
      for (int k = 0; k < number_; k++) read();
      n = read();
    }
    if (n < 0) return false;
    line.text.assign(buffer_.data(), static_cast<size_t>(n));
    line.line = ++number_;
    line.columns.clear();
    line.tail_from = static_cast<size_t>(-1);
    return true;
  }

 private:
  void open() {
    stream_open_memory(stream_, reinterpret_cast<const unsigned char*>(stored_.data()),
                       stored_.size());
  }
  long read() {
    return read_lesson_line(buffer_.data(), static_cast<int>(buffer_.size()), stream_);
  }

  std::string_view stored_;
  TextStream stream_;
  std::string buffer_;
  int number_ = 0;
};

}  // namespace

std::vector<LessonLine> read_stored_lines(std::string_view stored) {
  std::vector<LessonLine> lines;
  // A NUL closes each line, up to the 0x1A that ends the data.
  lines.reserve(count_byte(stored.substr(0, stored.find('\x1A')), '\0'));
  StoredLineReader reader(stored);
  LessonLine line;
  while (reader.next(line)) lines.push_back(line);
  return lines;
}

LessonLines& LessonLines::operator=(const std::vector<LessonLine>& lines) {
  bytes_.clear();
  columns_.clear();
  lines_.clear();
  for (const LessonLine& line : lines) add(line);
  return *this;
}

void LessonLines::add(const LessonLine& line) {
  Entry e{bytes_.size(),    line.text.size(), line.line,
          line.tail_column, line.tail_from,   std::string::npos};
  bytes_.append(line.text);
  bytes_.push_back('\0');
  if (!line.columns.empty()) {
    e.columns_at = columns_.size();
    columns_.insert(columns_.end(), line.columns.begin(), line.columns.end());
  }
  lines_.push_back(e);
}

LineView LessonLines::operator[](size_t i) const {
  const Entry& e = lines_[i];
  return {bytes_.data() + e.at,
          e.size,
          e.line,
          e.columns_at == std::string::npos ? nullptr : columns_.data() + e.columns_at,
          e.tail_from,
          e.tail_column};
}

LessonLines LessonLines::from_source(std::string_view source, std::vector<Diagnostic>& unstorable) {
  LessonLines out;
  out.lines_.reserve(count_byte(source, '\n') + 1);
  // A line's text and its NUL take no more than its source and one byte more.
  out.bytes_.reserve(source.size() + out.lines_.capacity());
  LessonLine line;
  int number = 0;
  for (size_t start = 0; start < source.size();) {
    start = parse_source_line(source, start, ++number, line);
    check_storable(line, unstorable);
    out.add(line);
  }
  return out;
}

LessonLines LessonLines::from_stored(std::string_view stored) {
  LessonLines out;
  out.lines_.reserve(count_byte(stored.substr(0, stored.find('\x1A')), '\0'));
  // Each line is read straight into the buffer: a line and its NUL are no longer than
  // its stored bytes and their NUL, so the buffer never cuts one short.
  out.bytes_.assign(stored.size() + 1, '\0');
  TextStream stream;
  stream_open_memory(stream, reinterpret_cast<const unsigned char*>(stored.data()), stored.size());
  size_t used = 0;
  for (int number = 1;; number++) {
    size_t room = std::min(out.bytes_.size() - used, static_cast<size_t>(INT_MAX));
    long n = read_lesson_line(out.bytes_.data() + used, static_cast<int>(room), stream);
    if (n < 0) break;
    out.lines_.push_back(
        {used, static_cast<size_t>(n), number, 0, std::string::npos, std::string::npos});
    used += static_cast<size_t>(n) + 1;
  }
  stream_close(stream);
  out.bytes_.resize(used);
  return out;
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

// Appends `line` in the source notation to `out`.
static void append_source_line(std::string& out, const LessonLine& line) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string_view t = line.text;
  bool has_newline = !t.empty() && t.back() == '\n';
  if (has_newline) t.remove_suffix(1);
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
    bool escape =
        c >= 0x7F || (c < 0x20 && c != '\t') || (c == '\\' && (last || is_hex_escape(t, i)));
    if (escape) {
      const char code[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
      out.append(code, 4);
    } else {
      out.push_back(static_cast<char>(c));
    }
    i++;
  }
  if (!has_newline) out.push_back('\\');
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

bool Conversion::ok() const {
  for (const Diagnostic& d : diagnostics) {
    if (d.is_error) return false;
  }
  return true;
}

// Lines are converted one at a time into the output, through one line's storage.

void pack_lesson(std::string_view source, Conversion& result) {
  result.output.clear();
  result.diagnostics.clear();
  result.output.reserve(source.size() + source.size() / 8 + 16);
  LessonLine line;
  int number = 0;
  bool refused = false;
  for (size_t start = 0; start < source.size();) {
    start = parse_source_line(source, start, ++number, line);
    size_t before = result.diagnostics.size();
    check_storable(line, result.diagnostics);
    refused = refused || result.diagnostics.size() > before;  // all that it finds are errors
    if (!refused) append_scrambled(result.output, line);
  }
  if (refused) result.output.clear();
}

Conversion pack_lesson(std::string_view source) {
  Conversion result;
  pack_lesson(source, result);
  return result;
}

void unpack_lesson(std::string_view stored, Conversion& result) {
  result.output.clear();
  result.diagnostics.clear();
  result.output.reserve(stored.size() + stored.size() / 8 + 16);
  StoredLineReader reader(stored);
  LessonLine line;
  std::vector<Diagnostic> refused;
  while (reader.next(line)) {
    size_t nul = line.text.find('\0');
    if (nul != std::string::npos) {
      result.diagnostics.push_back(
          {line.line, static_cast<int>(nul) + 1, false,
           "the line holds a NUL character; the player shows it only up to there, and the rest "
           "is dropped"});
      line.text.resize(nul);
    }
    // What the player reads but pack refuses (too long, or a CR that a CR LF newline kept
    // apart) is written all the same, and said.
    refused.clear();
    check_storable(line, refused);
    for (Diagnostic& d : refused) {
      d.is_error = false;
      d.message += "; the player reads it, but pack refuses it";
      result.diagnostics.push_back(d);
    }
    append_source_line(result.output, line);
  }
}

Conversion unpack_lesson(std::string_view stored) {
  Conversion result;
  unpack_lesson(stored, result);
  return result;
}

std::string format_diagnostic(std::string_view file, const Diagnostic& d) {
  return std::string(file) + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) +
         (d.is_error ? ": error: " : ": warning: ") + d.message;
}

}  // namespace lectern
