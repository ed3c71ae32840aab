// command_docs.cpp: the command table of docs/lesson-language.md, built in and read.
#include "kit/lsp/command_docs.h"

namespace lectern {

namespace {

// The page's bytes, written by the build from docs/lesson-language.md.
const unsigned char kPage[] = {
#include "lesson_language_page.inc"
};

std::string trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// The cells of a table row "| a | b | c |".
std::vector<std::string> cells(std::string_view row) {
  std::vector<std::string> out;
  if (row.size() < 2 || row.front() != '|') return out;
  row.remove_prefix(1);
  while (!row.empty()) {
    size_t bar = row.find('|');
    // Text after the last bar is dropped, so "| a | b |" gives two cells but "| a | b" gives one,
    // "a".
    if (bar == std::string_view::npos) break;
    out.push_back(trimmed(row.substr(0, bar)));
    row.remove_prefix(bar + 1);
  }
  return out;
}

}  // namespace

std::string_view lesson_language_page() {
  return {reinterpret_cast<const char*>(kPage), sizeof kPage};
}

std::vector<CommandDoc> read_command_table(std::string_view page) {
  std::vector<CommandDoc> docs;
  bool in_table = false;
  while (!page.empty()) {
    size_t end = page.find('\n');
    std::string_view line = page.substr(0, end);
    page = end == std::string_view::npos ? std::string_view() : page.substr(end + 1);
    std::vector<std::string> row = cells(line);
    if (!in_table) {
      in_table = row.size() == 3 && row[0] == "Keyword" && row[1] == "Arguments";
      continue;
    }
    if (row.size() != 3) {
      // Before a row has been kept, a line of another shape is passed over; after one has, it ends
      // the table, so later tables of the page are not read.
      if (!docs.empty()) break;
      continue;
    }
    const std::string& k = row[0];
    // The rule row has three cells too and falls out here for want of backquotes. The size test
    // also refuses a bare pair of backquotes, which would give an empty keyword.
    if (k.size() < 3 || k.front() != '`' || k.back() != '`') continue;  // the rule line
    docs.push_back({k.substr(1, k.size() - 2), row[1], row[2]});
  }
  return docs;
}

const std::vector<CommandDoc>& command_docs() {
  // Built at the first call and kept until the program ends, so the pointers find_command_doc
  // returns into it stay valid.
  static const std::vector<CommandDoc> docs = read_command_table(lesson_language_page());
  return docs;
}

const CommandDoc* find_command_doc(std::string_view keyword) {
  for (const CommandDoc& d : command_docs()) {
    if (d.keyword == keyword) return &d;
  }
  return nullptr;
}

}  // namespace lectern
