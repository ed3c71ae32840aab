// walk_state.h: the state the check walks a lesson with: places of text, slots, the question.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/limits.h"
#include "kit/formats/lesson_lines.h"

namespace lectern {

// Where a text being checked lies: a lesson line from `offset` on. Stored lines are such
// tails of the command lines that stored them.
struct TextRef {
  int lesson = -1;
  LineView line;
  size_t offset = 0;

  bool valid() const { return line.text != nullptr; }
  const char* text() const { return line.text + offset; }
  TextRef at(int i) const { return {lesson, line, offset + static_cast<size_t>(i)}; }
  int column(int i) const { return line.column(offset + static_cast<size_t>(i)); }
};

enum class MapState { kUnknown, kOn, kOff };

struct Slot {
  TextRef ref;
  bool run = false;    // run as commands in this lesson
  bool shown = false;  // shown as text in this lesson
};

struct Branch {
  std::string answer;
  TextRef ref;
  int quote;     // index of the answer string in ref
  int commands;  // where its commands begin in ref (the separator), or -1
};

// What is known of the question being set up, from one "r", "g", "ga" or "gs" to the next.
struct Question {
  std::vector<Branch> branches;
  bool overflow_warned = false;
  bool unknown_run = false;  // text not known here has run since the question began
  std::string expected;
  bool expected_set = false;
  TextRef expected_ref;
  int expected_at = 0;
};

// What a stored text that runs later than where it stands is checked apart from: the
// slots, the question, the answer mode and the sequence entries.
struct LessonState {
  Slot slots[kMessageSlots];
  Question question;
  MapState map = MapState::kUnknown;
  std::vector<TextRef> sequence;  // sequence entries stored in sight, first first
};

}  // namespace lectern
