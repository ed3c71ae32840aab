// fatal.h: the one fatal path; a fault unwinds to the top as a FatalError.
#pragma once

#include "base/shown_text.h"

namespace lectern {

// What ended the player: the message for standard output and the exit status.
struct FatalError {
  int status;
  char message[kShownTextSize + 64];  // a message and the lesson text it shows
};

// Ends the player: formats the message and throws it up to the top, which restores the
// console, writes the message to standard output and exits with `status`.
[[noreturn]] void fatal_error(int status, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace lectern
