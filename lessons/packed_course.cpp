// packed_course.cpp: one file of a packed course, written and read.
#include "lessons/packed_course.h"

#include <cstring>

namespace lectern {

// Stores the low `bytes` bytes of v, lowest first: 300 in two bytes becomes 0x2C 0x01. Higher bits
// are dropped, so the caller keeps v within its field.
static void put_le(char* out, size_t v, int bytes) {
  for (int i = 0; i < bytes; i++) out[i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

void write_packed_file(char* out, const char* name, size_t name_length, const char* data,
                       size_t size) {
  put_le(out, name_length, 2);
  std::memcpy(out + 2, name, name_length);
  put_le(out + 2 + name_length, size, 4);
  // memcpy must not be given a null pointer even for zero bytes, and an empty file may have one.
  if (size > 0) std::memcpy(out + 6 + name_length, data, size);
}

bool read_packed_file(const unsigned char* block, size_t size, size_t& pos, MemoryFile& file) {
  if (pos > size || size - pos < 2) return false;
  size_t name_length = block[pos] | size_t{block[pos + 1]} << 8;
  size_t at = pos + 2;
  if (name_length >= kNameSize || size - at < name_length + 4) return false;
  std::memcpy(file.name, block + at, name_length);
  file.name[name_length] = '\0';
  at += name_length;
  file.size = block[at] | size_t{block[at + 1]} << 8 | size_t{block[at + 2]} << 16 |
              size_t{block[at + 3]} << 24;
  at += 4;
  // Subtracting keeps a huge stored size from wrapping the sum; pos moves only once everything
  // fits.
  if (size - at < file.size) return false;
  file.data = block + at;
  pos = at + file.size;
  return true;
}

}  // namespace lectern
