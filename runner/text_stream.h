// text_stream.h: the text-mode byte stream through which every player file is read.
#pragma once

#include <cstddef>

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
  unsigned char buffer[32768];
};

// Opens `stream` on a descriptor it now owns.
void stream_open_fd(TextStream& stream, int fd);
// Opens `stream` on bytes that outlive it.
void stream_open_memory(TextStream& stream, const unsigned char* data, size_t size);
// stream_get for every byte that is not plainly waiting in the buffer: refills, carriage
// returns, the end of data.
int stream_get_slow(TextStream& stream);
// The next byte (0 to 255), or -1 at the end of data.
inline int stream_get(TextStream& stream) {
  // Nearly every byte is already buffered (or in memory) and is neither a carriage return
  // nor the end mark; a closed or ended stream keeps no bytes for this path.
  if (stream.pending < 0) {
    if (stream.buffer_pos < stream.buffer_len) {
      unsigned char b = stream.buffer[stream.buffer_pos];
      if (b != 0x0D && b != 0x1A) {
        stream.buffer_pos++;
        return b;
      }
    } else if (stream.memory_pos < stream.memory_size) {
      unsigned char b = stream.memory[stream.memory_pos];
      if (b != 0x0D && b != 0x1A) {
        stream.memory_pos++;
        return b;
      }
    }
  }
  return stream_get_slow(stream);
}
// Closes the stream (and its descriptor); closing a closed stream does nothing.
void stream_close(TextStream& stream);

}  // namespace lectern
