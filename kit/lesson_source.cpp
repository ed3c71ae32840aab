// lesson_source.cpp: parsing and writing lesson source, scrambling and reading stored lines.
#include "kit/lesson_source.h"

#include <cstdio>

#include "runner/lesson_files.h"
#include "runner/limits.h"
#include "runner/text_stream.h"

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

std::vector<LessonLine> parse_lesson_source(std::string_view source) {
  std::vector<LessonLine> lines;
  size_t start = 0;
  int number = 0;
  while (start < source.size()) {
    number++;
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
    LessonLine line{{}, number, {}};
    size_t i = 0;
    while (i < raw.size()) {
      line.columns.push_back(static_cast<int>(i) + 1);
      if (is_hex_escape(raw, i)) {
        line.text.push_back(static_cast<char>(hex_value(raw[i + 2]) * 16 + hex_value(raw[i + 3])));
        i += 4;
      } else {
        line.text.push_back(raw[i]);
        i++;
      }
    }
    if (has_newline) {
      line.columns.push_back(static_cast<int>(end - start) + 1);
      line.text.push_back('\n');
    }
    line.columns.push_back(static_cast<int>(end - start) + 1);
    lines.push_back(std::move(line));
    start = next;
  }
  return lines;
}

static std::string byte_name(unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

void check_storable(const LessonLine& line, std::vector<Diagnostic>& out) {
  const std::string& t = line.text;
  if (t.size() > static_cast<size_t>(kMaxLessonLine)) {
    out.push_back({line.line, line.columns[kMaxLessonLine], true,
                   "line too long: " + std::to_string(t.size()) +
                       " bytes, newline included (at most " + std::to_string(kMaxLessonLine) +
                       ")"});
  }
  for (size_t i = 0; i < t.size(); i++) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c == '\n') continue;
    const char* why = nullptr;
    unsigned char s = static_cast<unsigned char>(255 - c - i);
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
      out.push_back({line.line, line.columns[i], true,
                     "character " + byte_name(c) + " at position " + std::to_string(i) +
                         " cannot be stored: " + why});
    }
  }
}

std::string scramble_lines(const std::vector<LessonLine>& lines) {
  std::string out;
  for (const LessonLine& line : lines) {
    for (size_t i = 0; i < line.text.size(); i++) {
      unsigned char c = static_cast<unsigned char>(line.text[i]);
      out.push_back(c == '\n' ? '\n' : static_cast<char>(255 - c - i));
    }
    out.push_back('\0');
  }
  return out;
}

std::vector<LessonLine> read_stored_lines(std::string_view stored) {
  std::vector<LessonLine> lines;
  TextStream stream;
  stream_open_memory(stream, reinterpret_cast<const unsigned char*>(stored.data()), stored.size());
  // A stored line can be as long as the file; the buffer grows until the longest fits.
  std::vector<char> buffer(1024);
  for (int number = 1;; number++) {
    TextStream mark = stream;
    long n = read_lesson_line(buffer.data(), static_cast<int>(buffer.size()), stream);
    if (n < 0) break;
    if (n >= static_cast<long>(buffer.size())) {
      buffer.resize(static_cast<size_t>(n) + 1);
      stream = mark;
      number--;
      continue;
    }
    LessonLine line{std::string(buffer.data(), static_cast<size_t>(n)), number, {}};
    for (long i = 0; i <= n; i++) line.columns.push_back(static_cast<int>(i) + 1);
    lines.push_back(std::move(line));
  }
  stream_close(stream);
  return lines;
}

std::string write_lesson_source(const std::vector<LessonLine>& lines) {
  std::string out;
  for (const LessonLine& line : lines) {
    std::string_view t = line.text;
    bool has_newline = !t.empty() && t.back() == '\n';
    if (has_newline) t.remove_suffix(1);
    for (size_t i = 0; i < t.size(); i++) {
      unsigned char c = static_cast<unsigned char>(t[i]);
      bool last = i + 1 == t.size();
      // Escape what would not read back: bytes a text editor mangles, a CR the line break
      // would swallow, and a backslash that would read as an escape or as the final marker.
      bool escape =
          c >= 0x7F || (c < 0x20 && c != '\t') || (c == '\\' && (last || is_hex_escape(t, i)));
      if (escape) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", c);
        out += buf;
      } else {
        out.push_back(static_cast<char>(c));
      }
    }
    if (!has_newline) out.push_back('\\');
    out.push_back('\n');
  }
  return out;
}

bool Conversion::ok() const {
  for (const Diagnostic& d : diagnostics) {
    if (d.is_error) return false;
  }
  return true;
}

Conversion pack_lesson(std::string_view source) {
  Conversion result;
  std::vector<LessonLine> lines = parse_lesson_source(source);
  for (const LessonLine& line : lines) check_storable(line, result.diagnostics);
  if (result.ok()) result.output = scramble_lines(lines);
  return result;
}

Conversion unpack_lesson(std::string_view stored) {
  Conversion result;
  std::vector<LessonLine> lines = read_stored_lines(stored);
  for (LessonLine& line : lines) {
    size_t nul = line.text.find('\0');
    if (nul != std::string::npos) {
      result.diagnostics.push_back(
          {line.line, static_cast<int>(nul) + 1, false,
           "the line holds a NUL character; the player shows it only up to there, and the rest "
           "is dropped"});
      line.text.resize(nul);
      line.columns.resize(nul + 1);
    }
    // What the player reads but pack refuses (too long, or a CR that a CR LF newline kept
    // apart) is written all the same, and said.
    std::vector<Diagnostic> refused;
    check_storable(line, refused);
    for (Diagnostic& d : refused) {
      d.is_error = false;
      d.message += "; the player reads it, but pack refuses it";
      result.diagnostics.push_back(d);
    }
  }
  result.output = write_lesson_source(lines);
  return result;
}

std::string format_diagnostic(std::string_view file, const Diagnostic& d) {
  return std::string(file) + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) +
         (d.is_error ? ": error: " : ": warning: ") + d.message;
}

}  // namespace lectern
