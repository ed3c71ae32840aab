// test_editors.cpp: the editor grammars know the keywords of the command table, no more.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "commands/dispatch.h"
#include "kit/course/file_io.h"

namespace lectern {
namespace {

// The words of the first "(?:a|b|...)" or "\%(a\|b\|...\)" alternation after `marker`.
std::set<std::string> alternation_after(const std::string& text, const std::string& marker,
                                        const std::string& open, const std::string& bar,
                                        const std::string& close) {
  // Stays empty when the marker or either delimiter is not found, so a reworded grammar fails the
  // comparison with the table instead of passing unnoticed.
  std::set<std::string> words;
  size_t at = text.find(marker);
  if (at == std::string::npos) return words;
  size_t from = text.find(open, at + marker.size());
  // If open was not found, from is npos and this search gives npos too, so one check afterwards
  // covers both before any substr.
  size_t to = text.find(close, from);
  if (from == std::string::npos || to == std::string::npos) return words;
  std::string list = text.substr(from + open.size(), to - from - open.size());
  for (size_t p = 0;;) {
    size_t q = list.find(bar, p);
    // The word goes in before the end test because no bar follows the last one: "a|bc" gives "a"
    // at p = 0, then "bc" at p = 2.
    words.insert(list.substr(p, q == std::string::npos ? std::string::npos : q - p));
    if (q == std::string::npos) break;
    p = q + bar.size();
  }
  return words;
}

TEST(Editors, KeywordsAreThoseOfTheCommandTable) {
  std::set<std::string> table;
  for (const CommandEntry& e : kCommandTable) table.insert(e.keyword);
  const std::string dir = std::string(LECTERN_SOURCE_DIR) + "/editors/";
  std::string vim, textmate, error;
  ASSERT_TRUE(read_whole_file(dir + "vim/syntax/lesson.vim", vim, error)) << error;
  ASSERT_TRUE(read_whole_file(dir + "textmate/lesson.tmLanguage.json", textmate, error)) << error;
  // The marker includes the lookbehind, which has a \%( group of its own; a shorter marker would
  // make the search stop at that group instead of the keywords.
  EXPECT_EQ(alternation_after(vim, "syn match lessonKeyword /\\%(^,\\|\\s\\)\\@<=", "\\%(", "\\|",
                              "\\)\\%("),
            table);
  EXPECT_EQ(alternation_after(textmate, "\"keyword.control.lesson\",", "(?:", "|", ")"), table);
}

}  // namespace
}  // namespace lectern
