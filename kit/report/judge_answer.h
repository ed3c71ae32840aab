// judge_answer.h: the one rule of the class report for whether an answer is right.
#pragma once

#include <cstdint>
#include <string>

namespace lectern {

// An answer as the play judged it: the branch entry it matched (an index of the branch
// table, or kAnswerWrong, or kAnswerExpected), and for an entry the lesson line that
// stored it, so that a rule can tell one entry of a question from another.
struct JudgedAnswer {
  int entry;
  std::string entry_file;  // the lesson file that stored the entry ("capitals.x"), or ""
  int32_t entry_line = 0;
};

// Whether `answer` counts as right in the class report. Today's rule, the one the score of
// a play record counts by: an answer that matched a branch entry or the expected answer is
// right. Every count of the report that says right or wrong goes through here alone.
bool judge_answer(const JudgedAnswer& answer);

}  // namespace lectern
