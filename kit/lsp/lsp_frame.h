// lsp_frame.h: the Content-Length framing of the language server's messages, read and written.
#pragma once

#include <cstddef>
#include <string>

namespace lectern {

// What FrameReader::next found in the bytes fed so far.
enum class FrameStatus {
  kMessage,   // a whole message body is in `body`
  kNeedMore,  // nothing whole yet: feed more
  kBad,       // a header that cannot be read; it has been dropped, `error` says why
};

// Cuts a byte stream into message bodies: "Content-Length: N" (other header lines are
// passed over), an empty line, then N bytes. A header past its bound, without a length or
// with a length past kMaxLspMessage is dropped with kBad, and reading goes on after it, so
// that a bad frame never stops the server or makes it wait for bytes that never come.
class FrameReader {
 public:
  void feed(const char* data, size_t size);
  FrameStatus next(std::string& body, std::string& error);
  // Bytes held that are not yet a whole message.
  size_t pending() const { return buffer_.size() - start_; }

 private:
  std::string buffer_;
  size_t start_ = 0;          // where the unread bytes begin
  size_t skipping_ = 0;       // bytes of an oversized body still to drop
  bool resyncing_ = false;    // dropping bytes until the next "Content-Length"
  bool told_resync_ = false;  // the drop has been reported once already
};

// The message `body` with its header.
std::string frame_message(const std::string& body);

}  // namespace lectern
