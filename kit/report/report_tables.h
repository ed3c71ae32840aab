// report_tables.h: a class report's numbers as CSV files for a spreadsheet, and as JSON.
#pragma once

#include <string>
#include <vector>

#include "kit/report/class_numbers.h"

namespace lectern {

// A CSV field as a spreadsheet reads it back: quoted when it holds a comma, a quote or a
// line end, and each piece of it that a comma, semicolon or tab can split off and that
// begins as a formula does led by an apostrophe, so that it shows as text and runs nothing.
std::string csv_field(const std::string& s);

// The four tables, each a header row and then one row a line:
//   questions.csv: rank,lesson,line,question,asked,right first,right later,never,no answer
//   answers.csv:   lesson,line,answer,learners,close to,how close
//   learners.csv:  file,name,version,completed,score,right first,asked,time played,
//                  time counted,stopped in,first wrong
//   lessons.csv:   order,lesson,reached,stopped here,median time,total time
// Times are seconds with one decimal.
std::string questions_csv(const ClassNumbers& numbers);
std::string answers_csv(const ClassNumbers& numbers);
std::string learners_csv(const ClassNumbers& numbers);
std::string lessons_csv(const ClassNumbers& numbers);

// The same numbers, and the records that count in none, as one JSON object.
std::string report_json(const ClassNumbers& numbers);

// The wrong answers of `q`, most learners first, then as typed.
std::vector<std::pair<std::string, const WrongAnswer*>> sorted_wrong(const QuestionNumbers& q);

// Each learner's counted time in `lesson`, median; and all of them added up.
int64_t lesson_median(const LessonNumbers& lesson);
int64_t lesson_total(const LessonNumbers& lesson);

}  // namespace lectern
