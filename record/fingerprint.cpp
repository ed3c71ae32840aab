// fingerprint.cpp: a course's fingerprint, FNV-1a over its packed block.
#include "record/fingerprint.h"

#include <cstdint>

#include "base/checksums.h"

namespace lectern {

std::string course_fingerprint(std::string_view block) {
  static const char kHexDigits[] = "0123456789abcdef";
  const uint64_t fingerprint = fnv1a_64(block);
  std::string hex;
  for (int shift = 60; shift >= 0; shift -= 4) hex += kHexDigits[fingerprint >> shift & 15];
  return hex;
}

}  // namespace lectern
