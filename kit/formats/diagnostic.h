// diagnostic.h: a finding about one place in a file, and its compiler-style line.
#pragma once

#include <string>
#include <string_view>

namespace lectern {

// A finding about one place in a file; line and column count from 1.
struct Diagnostic {
  int line;
  int column;
  bool is_error;  // an error, or only a warning
  std::string message;
};

// "FILE:LINE:COLUMN: error: MESSAGE" (or "warning:").
std::string format_diagnostic(std::string_view file, const Diagnostic& d);

}  // namespace lectern
