// words.cpp: the blank-separated words of a line of text.
#include "base/words.h"

namespace lectern {

// Alternates two searches, for the next non-blank and then the blank ending that word, so blank
// runs yield no empty words; the results dangle once the characters behind `text` are gone.
std::vector<std::string_view> blank_separated_words(std::string_view text,
                                                    std::string_view blanks) {
  std::vector<std::string_view> words;
  for (size_t k = 0; k < text.size();) {
    size_t from = text.find_first_not_of(blanks, k);
    if (from == std::string_view::npos) break;
    size_t to = text.find_first_of(blanks, from);
    // A last word with no blank after it ends with the text: "ab cd" split at spaces gives from 3,
    // to 5.
    if (to == std::string_view::npos) to = text.size();
    words.push_back(text.substr(from, to - from));
    k = to;
  }
  return words;
}

}  // namespace lectern
