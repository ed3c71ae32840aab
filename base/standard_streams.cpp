// standard_streams.cpp: holding the standard descriptors, and reporting lost output.
#include "base/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace lectern {

void hold_standard_descriptors() {
  for (int fd = 1; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) >= 0) continue;
    // open returns the lowest free descriptor, so this is fd itself unless standard input is
    // closed too: then it is 0, which is copied to fd and released again.
    int held = open("/dev/null", O_RDONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

void report_output_failure(const char* program, int error) {
  std::fprintf(stderr, "%s: standard output: %s\n", program,
               error != 0 ? std::strerror(error) : "write error");
}

}  // namespace lectern
