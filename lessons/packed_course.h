// packed_course.h: a course's stored files as one packed block, as the browser's page holds
// them: written by lectern-kit web, read by the browser build.
#pragma once

#include <cstddef>

#include "lessons/lesson_files.h"

namespace lectern {

static_assert(kNameSize <= 0x10000, "a name's length takes two bytes");

// The bytes one file takes in a packed block: its name's length (2 bytes, little-endian),
// the name, its size (4 bytes, little-endian) and its bytes.
constexpr size_t packed_file_size(size_t name_length, size_t size) {
  return 2 + name_length + 4 + size;
}

// Writes the file `name` (`name_length` bytes, fewer than kNameSize) holding `size` bytes
// (at most 0xFFFFFFFF) of `data` at `out`, which has room for packed_file_size of them.
void write_packed_file(char* out, const char* name, size_t name_length, const char* data,
                       size_t size);

// Reads the file that starts at `pos` of the `size` bytes of `block` into `file`, whose
// bytes then point into the block, and moves `pos` past it; false when no whole file with
// a name shorter than kNameSize starts there.
bool read_packed_file(const unsigned char* block, size_t size, size_t& pos, MemoryFile& file);

}  // namespace lectern
