// check_rows.h: the lowest screen row a course can write to, against the rows it asks for.
#pragma once

#include <climits>

#include "kit/check/findings.h"
#include "kit/course/course.h"

namespace lectern {

// The lowest row that the course's text, messages and answers can reach, or -1 when that
// cannot be known from its text (text at a place that depends on the lesson before, a
// sequence of answers, a stored text that moves the text position). Answers are taken to
// reach as far as a whole line entry of typed keys. The walk may stop at the first row at
// or below `enough` that the course writes to, and return that row.
int lowest_row_written(const Course& course, int enough = INT_MAX);

// Adds to `result` a warning when config.lsn asks for more rows than an 80 x 24 terminal
// has, although the course writes no lower than its last row.
void check_rows(const Course& course, CheckResult& result);

}  // namespace lectern
