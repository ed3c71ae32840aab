// check_charset.h: the checker's findings about characters beyond ASCII and charset.lsn.
#pragma once

#include "kit/check/findings.h"
#include "kit/course/course.h"

namespace lectern {

// Adds to `result` what the course's character set brings: a charset.lsn that cannot be
// read (an error); in a course with a set, a lesson named beyond ASCII (an error); in a
// course naming none, each line (not a comment) that holds a byte from 0x80 up (a warning
// that names the character, says how the player shows it, and how to name a set).
void check_course_charset(const Course& course, CheckResult& result);

}  // namespace lectern
