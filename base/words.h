// words.h: the blank-separated words of a line of text.
#pragma once

#include <string_view>
#include <vector>

namespace lectern {

// The words of `text` between runs of the characters of `blanks`, as views into it.
std::vector<std::string_view> blank_separated_words(std::string_view text, std::string_view blanks);

}  // namespace lectern
