// command_docs.h: each command's arguments and description, read from the table of
// docs/lesson-language.md that the build carries in: the words are written once, there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lectern {

struct CommandDoc {
  std::string keyword;
  std::string arguments;    // as the table writes them, "" for none
  std::string description;  // one paragraph
};

// The rows of the command table of the lesson language's page, in its order.
const std::vector<CommandDoc>& command_docs();

// The rows of the command table found in the Markdown page `page`: the table whose head
// is "| Keyword | Arguments | What it does |".
std::vector<CommandDoc> read_command_table(std::string_view page);

// The row of `keyword`, or nullptr.
const CommandDoc* find_command_doc(std::string_view keyword);

// The page itself, as built in.
std::string_view lesson_language_page();

}  // namespace lectern
