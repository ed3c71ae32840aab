// course_block.h: a course's stored files packed as the browser's page holds them, and the
// fingerprint that names that version of the course in bookmarks and play records.
#pragma once

#include <ostream>
#include <string>

#include "kit/course/course.h"

namespace lectern {

// Packs config.lsn and every stored lesson of `course` the player could open into `block`
// (each name and its bytes, with their lengths). False, with the reason on `err`, when a
// file cannot be read or the course holds more than the page holds.
bool pack_course_block(const Course& course, const std::string& course_dir, std::string& block,
                       std::ostream& err);

// The fingerprint of a packed course: 16 hexadecimal digits (FNV-1a, 64 bits).
std::string block_fingerprint(const std::string& block);

}  // namespace lectern
