// packed_files.cpp: looking up a course's files in their packed block.
#include "web/packed_files.h"

#include <cstring>

namespace lectern {

bool PackedFiles::load(const unsigned char* block, size_t size) {
  count_ = 0;
  size_t pos = 0;
  while (pos < size) {
    if (count_ >= kMaxPackedFiles || size - pos < 2) return false;
    size_t name_length = block[pos] | size_t{block[pos + 1]} << 8;
    pos += 2;
    if (name_length >= kNameSize || size - pos < name_length + 4) return false;
    MemoryFile& e = entries_[count_];
    std::memcpy(e.name, block + pos, name_length);
    e.name[name_length] = '\0';
    pos += name_length;
    e.size = block[pos] | size_t{block[pos + 1]} << 8 | size_t{block[pos + 2]} << 16 |
             size_t{block[pos + 3]} << 24;
    pos += 4;
    if (size - pos < e.size) return false;
    e.data = block + pos;
    pos += e.size;
    count_++;
  }
  return true;
}

bool PackedFiles::open(const char* name, TextStream& stream) {
  return open_memory_file(entries_, count_, name, stream);
}

}  // namespace lectern
