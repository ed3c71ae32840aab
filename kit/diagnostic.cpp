// diagnostic.cpp: writing a diagnostic as FILE:LINE:COLUMN: error: MESSAGE.
#include "kit/diagnostic.h"

namespace lectern {

std::string format_diagnostic(std::string_view file, const Diagnostic& d) {
  return std::string(file) + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) +
         (d.is_error ? ": error: " : ": warning: ") + d.message;
}

}  // namespace lectern
