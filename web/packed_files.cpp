// packed_files.cpp: looking up a course's files in their packed block.
#include "web/packed_files.h"

#include "lessons/packed_course.h"

namespace lectern {

bool PackedFiles::load(const unsigned char* block, size_t size) {
  count_ = 0;
  for (size_t pos = 0; pos < size; count_++) {
    if (count_ >= kMaxPackedFiles || !read_packed_file(block, size, pos, entries_[count_])) {
      return false;
    }
  }
  return true;
}

bool PackedFiles::open(const char* name, TextStream& stream) {
  return open_memory_file(entries_, count_, name, stream);
}

}  // namespace lectern
