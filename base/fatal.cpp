// fatal.cpp: formatting and throwing the fatal error.
#include "base/fatal.h"

#include <cstdarg>
#include <cstdio>

namespace lectern {

void fatal_error(int status, const char* format, ...) {
  FatalError error{};
  error.status = status;
  va_list args;
  va_start(args, format);
  std::vsnprintf(error.message, sizeof error.message, format, args);
  va_end(args);
  throw error;
}

}  // namespace lectern
