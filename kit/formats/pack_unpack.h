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
  bool ok() const;
};

// Source bytes to stored lesson bytes; refuses lines that cannot be stored.
Conversion pack_lesson(std::string_view source);

// Stored lesson bytes to source; lines the player would refuse as too long are kept, and
// warned about.
Conversion unpack_lesson(std::string_view stored);

// The same two into `result`, replacing what it held and reusing its storage, for
// converting many files in turn.
void pack_lesson(std::string_view source, Conversion& result);
void unpack_lesson(std::string_view stored, Conversion& result);

}  // namespace lectern
