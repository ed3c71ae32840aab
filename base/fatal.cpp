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

void fault(const char* format, ...) {
  FatalError error{};
  error.status = kStatusFault;
  // The message stands between two newlines, the last kept however long the text.
  constexpr int kRoom = kFaultMessageSize - 2;
  error.message[0] = '\n';
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(error.message + 1, kRoom, format, args);
  va_end(args);
  if (n < 0) n = 0;
  if (n > kRoom - 1) n = kRoom - 1;
  error.message[1 + n] = '\n';
  error.message[2 + n] = '\0';
  throw error;
}

}  // namespace lectern
