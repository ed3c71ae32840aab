// pack_unpack.cpp: pack and unpack, one line at a time through one line's storage.
#include "kit/formats/pack_unpack.h"

namespace lectern {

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
    if (!refused) append_stored_line(result.output, line);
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

}  // namespace lectern
