// lesson_files.cpp: looking up, opening and reading lesson files.
#include "lessons/lesson_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "base/fatal.h"
#include "base/messages.h"
#include "base/observer.h"
#include "base/shown_text.h"

namespace lectern {

const char* lesson_lookup_name(const char* name) {
  if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return name + 2;
  return name;
}

bool refused_name(const char* name) {
  return name[0] == '\0' || std::strchr(name, '/') != nullptr ||
         std::strchr(name, '\\') != nullptr || std::strcmp(name, ".") == 0 ||
         std::strcmp(name, "..") == 0;
}

// Opens `name` in the directory without blocking (a FIFO must not hang the player) and
// keeps it only when it is a regular file.
static int open_regular(int dir_fd, const char* name) {
  int fd = openat(dir_fd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool DirectoryFiles::open(const char* name, TextStream& stream) {
  name = lesson_lookup_name(name);
  if (refused_name(name)) return false;
  int fd = open_regular(dir_fd_, name);
  if (fd < 0) {
    // Courses copied from the PC have upper-case names: look the name up without case.
    int list_fd = openat(dir_fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list_fd < 0) return false;
    DIR* dir = fdopendir(list_fd);
    if (dir == nullptr) {
      close(list_fd);
      return false;
    }
    while (struct dirent* entry = readdir(dir)) {
      if (strcasecmp(entry->d_name, name) == 0) {
        fd = open_regular(dir_fd_, entry->d_name);
        if (fd >= 0) break;
      }
    }
    closedir(dir);
    if (fd < 0) return false;
  }
  stream_open_fd(stream, fd);
  return true;
}

bool MemoryFiles::add(const char* name, const unsigned char* data, size_t size) {
  if (count_ >= kMaxFiles || std::strlen(name) >= sizeof entries_[0].name) return false;
  MemoryFile& e = entries_[count_++];
  std::strcpy(e.name, name);
  e.data = data;
  e.size = size;
  return true;
}

// The file that `name` names among the first `count` of `files`, or nullptr.
static const MemoryFile* find_memory_file(const MemoryFile* files, int count, const char* name) {
  name = lesson_lookup_name(name);
  if (refused_name(name)) return nullptr;
  for (int i = 0; i < count; i++) {
    if (std::strcmp(files[i].name, name) == 0) return &files[i];
  }
  for (int i = 0; i < count; i++) {
    if (strcasecmp(files[i].name, name) == 0) return &files[i];
  }
  return nullptr;
}

bool open_memory_file(const MemoryFile* files, int count, const char* name, TextStream& stream) {
  const MemoryFile* found = find_memory_file(files, count, name);
  if (found == nullptr) return false;
  stream_open_memory(stream, found->data, found->size);
  return true;
}

bool MemoryFiles::open(const char* name, TextStream& stream) {
  return open_memory_file(entries_, count_, name, stream);
}

void open_lesson(PlayerState& ps) {
  size_t n = std::strlen(ps.lesson_name);
  if (n + 3 > sizeof ps.lesson_name) n = sizeof ps.lesson_name - 3;
  std::memcpy(ps.lesson_name + n, ".x", 3);
  if (!ps.files->open(ps.lesson_name, ps.lesson_file)) {
    char shown[kShownTextSize];
    shown_text(shown, sizeof shown, ps.lesson_name);
    fault(kMsgCantOpenFile, shown);
  }
  ps.lesson_lines_read = 0;
  if (ps.observer != nullptr) ps.observer->lesson_entered(ps.lesson_name);
}

void switch_lesson(PlayerState& ps, const char* base_name) {
  if (base_name != ps.lesson_name) {
    std::strncpy(ps.lesson_name, base_name, sizeof ps.lesson_name - 3);
    ps.lesson_name[sizeof ps.lesson_name - 3] = '\0';
  }
  stream_close(ps.lesson_file);
  open_lesson(ps);
}

// The character of stored byte b at `position`: newline bytes stand for themselves.
static inline char unscramble(unsigned char b, unsigned char position) {
  return static_cast<char>(b == 0x0A ? 0x0A : scramble_byte(b, position));
}

// The reader of a course with a character set: byte by byte, for the escaped pairs.
static long read_escaped_line(char* buffer, int size, TextStream& stream) {
  long i = 0;
  for (;;) {
    int b = stream_get(stream);
    if (b < 0) return -1;
    if (b == 0x00) break;
    char c = unscramble(static_cast<unsigned char>(b), static_cast<unsigned char>(i));
    if (b == kStoredEscape) {
      int next = stream_get(stream);
      if (next < 0) return -1;
      if (next == 0x00) break;  // a damaged pair: the line ends where its NUL stands
      c = static_cast<char>(next == 0x0A ? 0x0A : next + 0x60);
    }
    if (i < size - 1) buffer[i] = c;
    i++;
  }
  buffer[i < size ? i : size - 1] = '\0';
  return i;
}

long read_lesson_line(char* buffer, int size, TextStream& stream, bool escapes) {
  if (escapes) return read_escaped_line(buffer, size, stream);
  long i = 0;
  for (;;) {
    // What is already buffered goes in one tight pass up to the line's NUL; the stream
    // itself reads the rest (refills, carriage returns, the end mark) a byte at a time.
    const unsigned char* run;
    bool ended_line;
    size_t n = stream_plain_run(stream, 0x00, &run, &ended_line);
    if (n > 0 || ended_line) {
      long room = size - 1 - i;
      size_t kept = room <= 0 ? 0 : (n < static_cast<size_t>(room) ? n : static_cast<size_t>(room));
      // Positions count in 8 bits, as the scrambling does; it lets the loop vectorize.
      unsigned char position = static_cast<unsigned char>(i);
      char* out = buffer + i;
      for (size_t k = 0; k < kept; k++, position++) {
        out[k] = unscramble(run[k], position);
      }
      i += static_cast<long>(n);
      stream_skip(stream, ended_line ? n + 1 : n);
      if (ended_line) {
        buffer[i < size ? i : size - 1] = '\0';
        return i;
      }
      continue;
    }
    int b = stream_get(stream);
    if (b < 0) return -1;
    if (b == 0x00) {
      buffer[i < size ? i : size - 1] = '\0';
      return i;
    }
    if (i < size - 1) {
      buffer[i] = unscramble(static_cast<unsigned char>(b), static_cast<unsigned char>(i));
    }
    i++;
  }
}

}  // namespace lectern
