// standard_streams.h: standard output and error that cannot be lost without a word.
#pragma once

namespace lectern {

// Opens /dev/null read-only on descriptor 1 or 2 when it is closed, so that no file the
// program opens later takes its place and receives its output; a write there then fails
// with EBADF, as on the closed descriptor, and is reported as such. Call first in main.
void hold_standard_descriptors();

// Writes "PROGRAM: standard output: REASON" and a newline to standard error, for a write
// to standard output that failed with `error` (an errno value, or 0 when unknown).
void report_output_failure(const char* program, int error);

}  // namespace lectern
