// report_page.h: a class report as one static page: no script, no fetch, light and dark.
#pragma once

#include <string>

#include "kit/report/class_numbers.h"

namespace lectern {

// The page index.html of `numbers`: the class in a line, the questions ranked by how many
// learners were wrong at the first answer, the wrong answers as typed, the funnel over the
// lessons, the time per lesson, the distributions of scores and times, and the learners
// under one anchor per sort. Each chart is inline SVG with its numbers as a table beside
// it (the columns of the CSV file the table's data-csv names). A report of one record is
// the learner's own: its title says whose, and the learners are not sorted.
std::string report_page(const ClassNumbers& numbers);

// The SHA-256 of `data` in base64, as a Content-Security-Policy hash source takes it.
std::string sha256_base64(const std::string& data);

}  // namespace lectern
