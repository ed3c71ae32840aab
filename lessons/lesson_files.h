// lesson_files.h: lesson names to files, opening and switching lessons, reading lesson lines.
#pragma once

#include <cstddef>

#include "base/files.h"
#include "base/player_state.h"

namespace lectern {

// Files in a directory. A name is looked up exactly, then without regard to case; a
// leading drive letter and colon is ignored; a name holding "/" or "\" is never opened.
class DirectoryFiles : public LessonFiles {
 public:
  // `dir_fd` is a directory descriptor (AT_FDCWD for the current directory), not owned.
  explicit DirectoryFiles(int dir_fd) : dir_fd_(dir_fd) {}
  bool open(const char* name, TextStream& stream) override;

 private:
  int dir_fd_;
};

// A file held in memory: its name and its bytes, which must outlive every stream opened
// on them.
struct MemoryFile {
  char name[kNameSize];
  const unsigned char* data;
  size_t size;
};

// Opens into `stream` the file among the first `count` of `files` that a lesson name
// names, looked up as in a directory: a leading drive letter ignored, refused names never
// found, the exact name first, then without regard to case; false when there is none.
bool open_memory_file(const MemoryFile* files, int count, const char* name, TextStream& stream);

// Files held in memory, for tests and fuzzing.
class MemoryFiles : public LessonFiles {
 public:
  static constexpr int kMaxFiles = 8;
  // Adds a file; the bytes must outlive every stream opened on them. False when full.
  bool add(const char* name, const unsigned char* data, size_t size);
  bool open(const char* name, TextStream& stream) override;

 private:
  MemoryFile entries_[kMaxFiles] = {};
  int count_ = 0;
};

// True for a name that is never opened: empty, "." or "..", or holding "/" or "\".
bool refused_name(const char* name);

// Strips a leading drive letter and colon; the part of `name` that is looked up.
const char* lesson_lookup_name(const char* name);

// Appends ".x" to lesson_name and opens it as lesson_file; ends the player with
// "can't open file" when it cannot be opened.
void open_lesson(PlayerState& ps);

// Replaces the current lesson with `base_name`: closes the current file, opens the new one.
void switch_lesson(PlayerState& ps, const char* base_name);

// The scrambling of lesson lines, which is its own inverse: the stored byte of character c
// at `position` (counted in 8 bits) of its line, and the character of a stored byte there.
// Newline bytes are never scrambled.
constexpr unsigned char scramble_byte(unsigned char c, unsigned char position) {
  return static_cast<unsigned char>(255 - c - position);
}

// In a course that names a character set, a character whose scrambled byte a stored line
// cannot hold (0x00, 0x0A, 0x1A, 0x0D before a newline, or this byte itself) is stored as
// this byte followed by the character minus 0x60, which for every such character lies
// between 0x20 and 0x9F; the pair counts as one position. A course naming no set never
// holds it in this sense: there the byte is scrambled as any other.
constexpr unsigned char kStoredEscape = 0x01;
constexpr bool needs_stored_escape(unsigned char c, unsigned char position, bool before_newline) {
  unsigned char s = scramble_byte(c, position);
  return c >= 0x80 && (s == 0x00 || s == 0x0A || s == 0x1A || s == kStoredEscape ||
                       (s == 0x0D && before_newline));
}

// Reads one stored line from `stream` and unscrambles it into `buffer` (capacity `size`,
// NUL-terminated). Returns the line's full length in bytes, which may exceed size - 1 when
// the excess was dropped, or -1 at the end of data (a partial line is dropped). With
// `escapes` (a course that names a character set) the pairs of kStoredEscape are read too.
long read_lesson_line(char* buffer, int size, TextStream& stream, bool escapes = false);

}  // namespace lectern
