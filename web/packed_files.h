// packed_files.h: a course's stored files, handed to the browser build as one packed block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/files.h"
#include "base/limits.h"
#include "lessons/lesson_files.h"

namespace lectern {

// The files of one packed block (packed_course.h), which lectern-kit web writes. Names are
// looked up as in a course directory: exactly, then without regard to case; a leading
// drive letter is ignored and a name holding "/" or "\" is never opened.
class PackedFiles : public LessonFiles {
 public:
  // Takes the block, which must outlive every stream opened on it; false when it is not a
  // whole packed block or holds more than kMaxPackedFiles files.
  bool load(const unsigned char* block, size_t size);
  bool open(const char* name, TextStream& stream) override;

 private:
  MemoryFile entries_[kMaxPackedFiles] = {};
  int count_ = 0;
};

}  // namespace lectern
