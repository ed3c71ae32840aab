// text_stream.h: the text-mode byte stream through which every player file is read.
#pragma once

#include <cstddef>

#include "base/limits.h"

namespace lectern {

// An open file read byte by byte: CR LF is delivered as LF, 0x1A ends the data, a read
// failure counts as the end. Reads from a descriptor through a fixed buffer, or from memory.
struct TextStream {
  int fd;                       // the open file, or -1 for memory or a closed stream
  const unsigned char* memory;  // the bytes of a stream opened on memory
  size_t memory_size;
  size_t memory_pos;
  bool is_open;
  bool ended;   // end of data seen: every later read reports it again
  int pending;  // a byte read ahead after a carriage return, or -1
  int buffer_len;
  int buffer_pos;
  unsigned char buffer[kStreamBufferSize];
};

// Opens `stream` on a descriptor it now owns.
void stream_open_fd(TextStream& stream, int fd);
// Opens `stream` on bytes that outlive it.
void stream_open_memory(TextStream& stream, const unsigned char* data, size_t size);
// The next byte (0 to 255), or -1 at the end of data.
int stream_get(TextStream& stream);
// The bytes that the next reads would deliver as they are, taken from what is already
// buffered (or in memory): up to the first `stop` byte, a carriage return or the end mark,
// whichever comes first. Points `bytes` at them and returns how many; `stopped` tells
// whether the `stop` byte itself follows them. Reads nothing from the file.
size_t stream_plain_run(TextStream& stream, unsigned char stop, const unsigned char** bytes,
                        bool* stopped);
// Takes `n` bytes, at most as many as stream_plain_run offered (and its stop byte), as read.
void stream_skip(TextStream& stream, size_t n);
// True when the stream is open and nothing has been read from it yet.
bool stream_unread(const TextStream& stream);
// Closes the stream (and its descriptor); closing a closed stream does nothing.
void stream_close(TextStream& stream);

}  // namespace lectern
