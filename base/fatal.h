// fatal.h: the one fatal path; a fault unwinds to the top as a FatalError.
#pragma once

#include "base/limits.h"

namespace lectern {

// What ended the player: the message for standard output and the exit status.
struct FatalError {
  int status;
  char message[kFaultMessageSize];
};

// Ends the player: formats the message and throws it up to the top, which restores the
// console, writes the message to standard output and exits with `status`.
[[noreturn]] void fatal_error(int status, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Ends the player with a fault (status 1): `format`, one of the messages of messages.h,
// with its argument if it takes one, on a line of its own.
[[noreturn]] void fault(const char* format, ...);

}  // namespace lectern
