// course_block.h: a course's stored files packed as the browser's page holds them, and the
// fingerprint that names that version of the course in bookmarks and play records.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "kit/course/course.h"
#include "lessons/lesson_files.h"

namespace lectern {

// Packs config.lsn and every stored lesson of `course` the player could open into `block`
// (each name and its bytes, with their lengths). False, with the reason on `err`, when a
// file cannot be read or the course holds more than the page holds.
bool pack_course_block(const Course& course, const std::string& course_dir, std::string& block,
                       std::ostream& err);

// The fingerprint of a packed course: 16 hexadecimal digits (FNV-1a, 64 bits).
std::string block_fingerprint(const std::string& block);

// The fingerprint of the course in the folder `dir`: block_fingerprint of the block that
// pack_course_block makes of it; "" when the course cannot be listed or packed.
std::string folder_fingerprint(const std::string& dir);

// The files of a packed block, opened as the page opens them: a replay of a play record
// plays the very files its fingerprint names, not the sources that may stand beside them.
class BlockFiles : public LessonFiles {
 public:
  // Takes `block`, which must outlive every stream opened on it; false when it is not a
  // whole packed block.
  bool load(const std::string& block);
  bool open(const char* name, TextStream& stream) override;

 private:
  std::vector<MemoryFile> files_;
};

}  // namespace lectern
