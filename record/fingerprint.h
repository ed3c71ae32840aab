// fingerprint.h: the fingerprint that names one version of a course in bookmarks, play
// records and the page's saved places.
#pragma once

#include <string>
#include <string_view>

namespace lectern {

// The fingerprint of a course's packed block (its stored files, the author's marks among
// them when it has any): 16 lower-case hexadecimal digits, FNV-1a of 64 bits.
std::string course_fingerprint(std::string_view block);

}  // namespace lectern
