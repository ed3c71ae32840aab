// diagnostic.cpp: writing a diagnostic as FILE:LINE:COLUMN: error: MESSAGE.
#include "kit/formats/diagnostic.h"

#include "kit/formats/text_forms.h"

namespace lectern {

std::string format_diagnostic(std::string_view file, const Diagnostic& d) {
  // A file name comes from a directory listing as often as from the author: shown safe.
  return shown(file) + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) +
         (d.is_error ? ": error: " : ": warning: ") + d.message;
}

}  // namespace lectern
