// escaped_text.h: the escaped form of text in the kit's files and in play records.
#pragma once

#include <string>
#include <string_view>

namespace lectern {

// `text` written as the kit writes text in its own files and traces: a line feed as \n, a
// backslash as \\, each character of `also` after a backslash, and every other byte that is
// not printable ASCII as \xHH.
std::string escaped_text(std::string_view text, std::string_view also = "");

// `escaped` (escaped_text's form) back into its bytes in `out`; false when it is not that
// form (a backslash at its end, \x without two hex digits).
bool unescaped_text(std::string_view escaped, std::string& out);

}  // namespace lectern
