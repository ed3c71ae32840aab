// files.h: where the player's files come from, as an interface the lesson floor implements.
#pragma once

#include "base/text_stream.h"

namespace lectern {

// Where the player's files come from: a directory, or named buffers in memory.
class LessonFiles {
 public:
  virtual ~LessonFiles() = default;
  // Opens the file called `name` for reading into `stream`; false when there is none that
  // can be read as a lesson (missing, unreadable, not a regular file, or a refused name).
  virtual bool open(const char* name, TextStream& stream) = 0;
};

}  // namespace lectern
