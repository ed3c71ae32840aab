// lesson_files.cpp: looking up, opening and reading lesson files.
#include "runner/lesson_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "runner/fatal.h"

namespace lectern {

const char* lesson_lookup_name(const char* name) {
  if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return name + 2;
  return name;
}

static bool refused_name(const char* name) {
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
  Entry& e = entries_[count_++];
  std::strcpy(e.name, name);
  e.data = data;
  e.size = size;
  return true;
}

bool MemoryFiles::open(const char* name, TextStream& stream) {
  name = lesson_lookup_name(name);
  if (refused_name(name)) return false;
  for (int i = 0; i < count_; i++) {
    if (strcasecmp(entries_[i].name, name) == 0) {
      stream_open_memory(stream, entries_[i].data, entries_[i].size);
      return true;
    }
  }
  return false;
}

void open_lesson(PlayerState& ps) {
  size_t n = std::strlen(ps.lesson_name);
  if (n + 3 > sizeof ps.lesson_name) n = sizeof ps.lesson_name - 3;
  std::memcpy(ps.lesson_name + n, ".x", 3);
  if (!ps.files->open(ps.lesson_name, ps.lesson_file)) {
    fatal_error(kStatusFault, "\ncan't open file %s\n", ps.lesson_name);
  }
}

void switch_lesson(PlayerState& ps, const char* base_name) {
  if (base_name != ps.lesson_name) {
    std::strncpy(ps.lesson_name, base_name, sizeof ps.lesson_name - 3);
    ps.lesson_name[sizeof ps.lesson_name - 3] = '\0';
  }
  stream_close(ps.lesson_file);
  open_lesson(ps);
}

long read_lesson_line(char* buffer, int size, TextStream& stream) {
  long i = 0;
  for (;;) {
    // The bytes already buffered (or in memory) are unscrambled in one tight pass, up to
    // the first one that the stream itself must look at (a carriage return or the end mark).
    if (stream.pending < 0) {
      const bool in_memory = stream.memory != nullptr;
      const unsigned char* in = in_memory ? stream.memory : stream.buffer;
      size_t pos = in_memory ? stream.memory_pos : static_cast<size_t>(stream.buffer_pos);
      const size_t len = in_memory ? stream.memory_size : static_cast<size_t>(stream.buffer_len);
      // The stretch up to the first NUL, carriage return or end mark, found with memchr.
      const unsigned char* run = in + pos;
      size_t n = len - pos;
      static constexpr unsigned char kStops[] = {0x00, 0x0D, 0x1A};
      for (unsigned char stop : kStops) {
        if (const void* hit = std::memchr(run, stop, n)) {
          n = static_cast<size_t>(static_cast<const unsigned char*>(hit) - run);
        }
      }
      long room = size - 1 - i;
      size_t kept = room <= 0 ? 0 : (n < static_cast<size_t>(room) ? n : static_cast<size_t>(room));
      // Positions count in 8 bits, as the scrambling does; it lets the loop vectorize.
      unsigned char position = static_cast<unsigned char>(i);
      char* out = buffer + i;
      for (size_t k = 0; k < kept; k++, position++) {
        unsigned char b = run[k];
        unsigned char c = static_cast<unsigned char>(255 - b - position);
        out[k] = static_cast<char>(b == 0x0A ? 0x0A : c);
      }
      i += static_cast<long>(n);
      pos += n;
      bool line_ended = pos < len && in[pos] == 0x00;
      if (line_ended) pos++;
      if (in_memory) {
        stream.memory_pos = pos;
      } else {
        stream.buffer_pos = static_cast<int>(pos);
      }
      if (line_ended) {
        buffer[i < size ? i : size - 1] = '\0';
        return i;
      }
    }
    int b = stream_get(stream);
    if (b < 0) return -1;
    if (b == 0x00) {
      buffer[i < size ? i : size - 1] = '\0';
      return i;
    }
    int c = (b == 0x0A) ? 0x0A : (255 - b - static_cast<int>(i & 0xFF)) & 0xFF;
    if (i < size - 1) buffer[i] = static_cast<char>(c);
    i++;
  }
}

}  // namespace lectern
