// fingerprint.cpp: a course's fingerprint, FNV-1a over its packed block.
#include "record/fingerprint.h"

#include <cstdint>

namespace lectern {

std::string course_fingerprint(std::string_view block) {
  static const char kHexDigits[] = "0123456789abcdef";
  uint64_t fingerprint = 14695981039346656037ull;
  for (char c : block) {
    fingerprint = (fingerprint ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  std::string hex;
  for (int shift = 60; shift >= 0; shift -= 4) hex += kHexDigits[fingerprint >> shift & 15];
  return hex;
}

}  // namespace lectern
