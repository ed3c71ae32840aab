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

// What upper-casing under "map" does to the answers a capitals answer string `answer` is
// meant to match, when it never matches them; "" when nothing. In Greek (iso-8859-7), a
// word of two syllables or more written in capitals without its tonos: the tonos typed
// stays on the capital (ή becomes Ή). In a German course, SS in a set that holds ß: ß has
// no capital and stays as typed (größe becomes GRÖßE).
std::string capitals_pitfall(const std::string& answer, const CourseCharset& charset);

}  // namespace lectern
