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

// How much the walk knows of a part of the state that a lesson switch carries. kEntry is
// what the lesson was entered with, when the walk of a lesson is not told: the walk takes
// it as unknown, and notes that the lesson reads it, so that the lesson is walked again
// with what each way into it carries.
enum class Known { kUnknown, kEntry, kKnown };

enum class MapState { kUnknown, kOn, kOff, kEntry };

struct Slot {
  TextRef ref;                   // the text stored, when it is known
  Known held = Known::kUnknown;  // without a text: kKnown is the blank of start-up
  bool run = false;              // run as commands in this lesson
  bool shown = false;            // shown as text in this lesson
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
// slots, the question, the answer mode and the sequence entries; and what a lesson switch
// carries to the next lesson (all of it but the question).
struct LessonState {
  Slot slots[kMessageSlots];
  Question question;
  MapState map = MapState::kUnknown;
  TextRef map_ref;  // the "map" or "mo" that set it, when known
  int map_at = 0;
  // The sequence entries stored, first first, and how many have run. Known: every entry
  // the player holds; otherwise those stored in sight.
  std::vector<TextRef> sequence;
  int sequence_next = 0;
  Known sequence_known = Known::kUnknown;
  // The answer timeout: known armed (to lesson `timeout_to`, -1 when not in the course)
  // or not.
  Known timeout_known = Known::kUnknown;
  bool timeout_on = false;
  int timeout_to = -1;
  int entered_from = -1;  // the lesson whose switch this state came in by, for messages
};

}  // namespace lectern
