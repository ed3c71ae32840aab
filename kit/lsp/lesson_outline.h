// lesson_outline.h: what a lesson source names, line by line: commands, lessons, slots and
// questions, with where each is written, for the language server's navigation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lectern {

enum class OutlineKind {
  kKeyword,     // a command keyword
  kLessonName,  // the lesson of a "g" or of a "ton"
  kSlotStore,   // "smn [N]": the slot number stored
  kSlotUse,     // "ex [N]", "pm [N]", or the wrong-answer slot of "ga"/"gs"
  kQuestion,    // "ga" or "gs"
  kEntry,       // the answer string of an "i"
};

// One thing a source line names, at bytes [start, end) of the line (from 0).
struct OutlineItem {
  OutlineKind kind;
  int line;  // from 0
  size_t start, end;
  std::string text;     // the keyword, the lesson name, the answer string as written
  int slot = -1;        // for the slot items
  bool stored = false;  // written in a stored text (an "i", "smn" or "seq")
};

// The items of the lesson source `source`, line by line and left to right. Command lines
// are cut into blank-separated tokens as the player cuts them; the stored texts of "i",
// "smn" and "seq" are read as the command lines they become.
std::vector<OutlineItem> outline_source(std::string_view source);

// The slot of a number argument token "[N" or "[N]", or -1 when `token` is not one.
int slot_number(std::string_view token);

}  // namespace lectern
