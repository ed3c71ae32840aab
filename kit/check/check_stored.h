// check_stored.h: the stored lessons a course played from its folder needs beside its sources.
#pragma once

#include "kit/check/findings.h"
#include "kit/course/course.h"

namespace lectern {

// The stored lessons beside the sources of a course that the player plays from its folder
// (one that holds config.lsn or stored lessons): each source needs its .x, no older than
// itself. Adds a warning to `result` for each that is missing or older.
void check_stored_lessons(const Course& course, CheckResult& result);

}  // namespace lectern
