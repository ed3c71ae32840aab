// check_marks.h: the author's marks (marks.lsn) against the lessons they name.
#pragma once

#include "kit/check/findings.h"
#include "kit/course/course.h"

namespace lectern {

// Adds to `result` an error for each mark of the course's marks.lsn that names no lesson,
// or a line that stores no branch entry (wrong, way-out) or asks no question (unscored),
// and for a marks.lsn that is no list of marks; and a note when a course that asks
// questions has no marks.lsn, so that its author knows how its score is counted.
void check_marks(const Course& course, CheckResult& result);

}  // namespace lectern
