// output_buffer.cpp: a block-buffered descriptor stream that keeps its first failure.
#include "kit/cli/output_buffer.h"

#include <unistd.h>

#include <cerrno>

namespace lectern {

// Collects output in a fixed buffer and writes it to the descriptor when the buffer fills or the
// stream is flushed. The first failed write is remembered, and nothing is written after it.
OutputBuffer::OutputBuffer(int fd) : fd_(fd) {
  setp(buffer_, buffer_ + sizeof buffer_);
}

bool OutputBuffer::drain() {
  const char* p = pbase();
  const char* end = pptr();
  while (!failed_ && p < end) {
    ssize_t n = write(fd_, p, static_cast<size_t>(end - p));
    // A signal interrupted the call before any byte was written, so the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      error_ = n < 0 ? errno : 0;
      break;
    }
    p += n;
  }
  // Empties the buffer even after a failure, dropping what was left.
  setp(buffer_, buffer_ + sizeof buffer_);
  return !failed_;
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int OutputBuffer::sync() {
  return drain() ? 0 : -1;
}

}  // namespace lectern
