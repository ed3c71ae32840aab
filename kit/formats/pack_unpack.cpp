// pack_unpack.cpp: pack and unpack, one line at a time through one line's storage.
#include "kit/formats/pack_unpack.h"

#include <strings.h>

#include "kit/formats/charset_text.h"

namespace lectern {

bool Conversion::ok() const {
  for (const Diagnostic& d : diagnostics) {
    if (d.is_error) return false;
  }
  return true;
}

// Lines are converted one at a time into the output, through one line's storage.

void pack_lesson(std::string_view source, Conversion& result, const Charset* set) {
  result.output.clear();
  result.diagnostics.clear();
  result.marks.clear();
  std::string converted;
  if (set != nullptr) {
    // One byte a character from here on: columns count characters.
    source_to_charset(source, set, converted, result.diagnostics);
    source = converted;
  }
  bool refused = !result.diagnostics.empty();
  result.output.reserve(source.size() + source.size() / 8 + 16);
  LessonLine line;
  int number = 0;
  for (size_t start = 0; start < source.size();) {
    start = parse_source_line(source, start, ++number, line);
    size_t before = result.diagnostics.size();
    check_storable(line, result.diagnostics, set);
    if (line.marked) read_line_marks(line, result.marks, result.diagnostics);
    refused = refused || result.diagnostics.size() > before;  // all that it finds are errors
    if (!refused) append_stored_line(result.output, line, set);
  }
  if (refused) result.output.clear();
}

Conversion pack_lesson(std::string_view source, const Charset* set) {
  Conversion result;
  pack_lesson(source, result, set);
  return result;
}

void unpack_lesson(std::string_view stored, Conversion& result, const Charset* set,
                   const Marks* marks, std::string_view lesson) {
  result.output.clear();
  result.diagnostics.clear();
  result.marks.clear();
  result.output.reserve(stored.size() + stored.size() / 8 + 16);
  StoredLineReader reader(stored, set);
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
    check_storable(line, refused, set);
    for (Diagnostic& d : refused) {
      d.is_error = false;
      d.message += "; the player reads it, but pack refuses it";
      result.diagnostics.push_back(d);
    }
    line.marks.clear();
    if (marks != nullptr) {
      for (const Mark& m : marks->marks) {
        if (m.line != line.line || m.lesson.size() != lesson.size() ||
            strncasecmp(m.lesson.data(), lesson.data(), lesson.size()) != 0) {
          continue;
        }
        if (!line.marks.empty()) line.marks += ' ';
        line.marks += mark_kind_name(m.kind);
      }
    }
    append_source_line(result.output, line, set);
  }
}

Conversion unpack_lesson(std::string_view stored, const Charset* set, const Marks* marks,
                         std::string_view lesson) {
  Conversion result;
  unpack_lesson(stored, result, set, marks, lesson);
  return result;
}

}  // namespace lectern
