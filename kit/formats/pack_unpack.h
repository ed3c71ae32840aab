// pack_unpack.h: pack and unpack, lesson sources to stored lessons and back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/formats/diagnostic.h"
#include "kit/formats/lesson_lines.h"
#include "kit/formats/source_notation.h"
#include "kit/formats/stored_format.h"

namespace lectern {

// What pack and unpack make of one file's bytes: the output, or nothing when any
// diagnostic is an error.
struct Conversion {
  std::string output;
  std::vector<Diagnostic> diagnostics;
  // pack: the marks the source's lines end with, by line (their lesson left ""); the
  // stored lesson has no room for them, and they go to the course's marks.lsn.
  std::vector<Mark> marks;
  bool ok() const;
};

// Source bytes to stored lesson bytes; refuses lines that cannot be stored. With a course's
// character set the source is UTF-8, and a character outside the set is an error.
Conversion pack_lesson(std::string_view source, const Charset* set = nullptr);

// Stored lesson bytes to source; lines the player would refuse as too long are kept, and
// warned about. With a character set the source is written in UTF-8. The marks of `marks`
// whose lesson is `lesson` (compared without regard to case) end the lines they name.
Conversion unpack_lesson(std::string_view stored, const Charset* set = nullptr,
                         const Marks* marks = nullptr, std::string_view lesson = {});

// The same two into `result`, replacing what it held and reusing its storage, for
// converting many files in turn.
void pack_lesson(std::string_view source, Conversion& result, const Charset* set = nullptr);
void unpack_lesson(std::string_view stored, Conversion& result, const Charset* set = nullptr,
                   const Marks* marks = nullptr, std::string_view lesson = {});

}  // namespace lectern
