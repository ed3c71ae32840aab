// nearest_lesson.h: the lesson an author probably meant by a name that opens none.
#pragma once

#include <string>

#include "kit/course/course.h"

namespace lectern {

// The lesson of `course` whose name is nearest to `name`, a slip of a letter or two away
// (a quarter of its letters), or "": for "did you mean".
std::string nearest_lesson(const Course& course, const std::string& name);

}  // namespace lectern
