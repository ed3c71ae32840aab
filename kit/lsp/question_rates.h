// question_rates.h: how many learners answered each question right first, from a class
// report's questions.csv.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace lectern {

// One question's row of the report, as its cells are written.
struct QuestionRate {
  std::string right_first;  // learners who answered it right at the first try
  std::string answered;     // learners who answered it, "" when the report does not say
};

// The rows of `csv` for the lesson `lesson`, by source line. Columns are found by their
// header names (lesson, line, right_first, and answered or learners when there is one), so
// that the report may add or reorder columns; a file without those gives nothing.
std::map<int, QuestionRate> read_question_rates(std::string_view csv, const std::string& lesson);

}  // namespace lectern
