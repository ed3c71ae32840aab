// text_stream.cpp: the text-mode byte stream.
#include "base/text_stream.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace lectern {

// Resets every field but the buffer, whose bytes are never read before they are filled:
// a lesson switch need not clear it.
static void stream_reset(TextStream& s, int fd, const unsigned char* data, size_t size) {
  s.fd = fd;
  s.memory = data;
  s.memory_size = size;
  s.memory_pos = 0;
  s.is_open = true;
  s.ended = false;
  s.pending = -1;
  s.buffer_len = 0;
  s.buffer_pos = 0;
}

void stream_open_fd(TextStream& stream, int fd) {
  stream_reset(stream, fd, nullptr, 0);
}

void stream_open_memory(TextStream& stream, const unsigned char* data, size_t size) {
  stream_reset(stream, -1, data, size);
}

// The next raw byte of the file, or -1 at its end or on a read failure.
static int raw_get(TextStream& s) {
  if (s.memory != nullptr) {
    if (s.memory_pos >= s.memory_size) return -1;
    return s.memory[s.memory_pos++];
  }
  if (s.buffer_pos >= s.buffer_len) {
    if (s.fd < 0) return -1;
    ssize_t n;
    do {
      n = read(s.fd, s.buffer, sizeof s.buffer);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return -1;
    s.buffer_len = static_cast<int>(n);
    s.buffer_pos = 0;
  }
  return s.buffer[s.buffer_pos++];
}

bool stream_unread(const TextStream& s) {
  return s.is_open && !s.ended && s.pending < 0 && s.memory_pos == 0 && s.buffer_len == 0;
}

int stream_get(TextStream& s) {
  if (!s.is_open || s.ended) return -1;
  int b;
  if (s.pending >= 0) {
    b = s.pending;
    s.pending = -1;
  } else {
    b = raw_get(s);
  }
  if (b == 0x0D) {
    int next = raw_get(s);
    if (next == 0x0A) return 0x0A;
    s.pending = next;  // -1 keeps the end for the next read
    if (next < 0) s.pending = -1;
    return 0x0D;
  }
  if (b < 0 || b == 0x1A) {
    s.ended = true;
    s.buffer_pos = s.buffer_len = 0;  // no plain run is offered after the end
    s.memory_pos = s.memory_size = 0;
    return -1;
  }
  return b;
}

size_t stream_plain_run(TextStream& s, unsigned char stop, const unsigned char** bytes,
                        bool* stopped) {
  *stopped = false;
  if (!s.is_open || s.ended || s.pending >= 0) return 0;
  const bool in_memory = s.memory != nullptr;
  const unsigned char* run = in_memory ? s.memory + s.memory_pos : s.buffer + s.buffer_pos;
  size_t n =
      in_memory ? s.memory_size - s.memory_pos : static_cast<size_t>(s.buffer_len - s.buffer_pos);
  // The stop byte first: it bounds the search for the two bytes the stream translates.
  if (const void* hit = std::memchr(run, stop, n)) {
    n = static_cast<size_t>(static_cast<const unsigned char*>(hit) - run);
    *stopped = true;
  }
  for (unsigned char special :
       {static_cast<unsigned char>(0x0D), static_cast<unsigned char>(0x1A)}) {
    if (const void* hit = std::memchr(run, special, n)) {
      n = static_cast<size_t>(static_cast<const unsigned char*>(hit) - run);
      *stopped = false;
    }
  }
  *bytes = run;
  return n;
}

void stream_skip(TextStream& s, size_t n) {
  if (s.memory != nullptr) {
    s.memory_pos += n;
  } else {
    s.buffer_pos += static_cast<int>(n);
  }
}

void stream_close(TextStream& s) {
  if (s.is_open && s.fd >= 0) close(s.fd);
  s.is_open = false;
  s.buffer_pos = s.buffer_len = 0;
  s.fd = -1;
  s.memory = nullptr;
  s.memory_pos = s.memory_size = 0;
}

}  // namespace lectern
