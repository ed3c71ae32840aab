// output_buffer.h: the kit's standard output, which remembers why a write failed.
#pragma once

#include <streambuf>

namespace lectern {

// A stream buffer that writes to a descriptor in blocks. The first failed write is kept
// (error()), and everything after it is dropped, so a full disk or a closed descriptor is
// reported once, with its reason, at the end.
class OutputBuffer : public std::streambuf {
 public:
  explicit OutputBuffer(int fd);
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  // The errno of the first failed write, or 0.
  int error() const { return error_; }
  bool failed() const { return failed_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool drain();  // writes out what is buffered; false once a write has failed
  int fd_;
  bool failed_ = false;
  int error_ = 0;
  char buffer_[8192];
};

}  // namespace lectern
