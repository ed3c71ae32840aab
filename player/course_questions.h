// course_questions.h: the lines of a packed course that ask a question, found once for
// the score's rule (whether the course has any question to score).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lectern {

// Whether the command line `line` (its first character the command mark) asks a question
// ("ga" or "gs"), its commands read as the player reads them up to the first that takes
// the rest of the line as text ("pm", "smn").
bool line_asks_question(const char* line);

// Every line of the stored lessons of the packed course `block` (`size` bytes, as the page
// holds it) that asks a question: the lesson's base name ("capitals") and the line, from 1.
// A block that is no whole packed course yields what was read of it.
std::vector<std::pair<std::string, int32_t>> course_question_lines(const unsigned char* block,
                                                                   size_t size);

}  // namespace lectern
