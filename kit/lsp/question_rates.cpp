// question_rates.cpp: a class report's questions.csv, read by its header names.
#include "kit/lsp/question_rates.h"

#include <vector>

namespace lectern {

namespace {

// The cells of one CSV record from `at`, quotes and doubled quotes read; `at` moves past it.
std::vector<std::string> record(std::string_view csv, size_t& at) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (; at < csv.size(); at++) {
    char c = csv[at];
    if (quoted) {
      // Tested before the closing quote, so that the cell "a ""b""" reads as a "b".
      if (c == '"' && at + 1 < csv.size() && csv[at + 1] == '"') {
        cells.back() += '"';
        at++;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else if (c == '\n') {
      // The break skips the loop's own step, so the newline is passed here; otherwise the caller's
      // loop would read the same place forever.
      at++;
      break;
    } else if (c != '\r') {
      cells.back() += c;
    }
  }
  return cells;
}

}  // namespace

std::map<int, QuestionRate> read_question_rates(std::string_view csv, const std::string& lesson) {
  std::map<int, QuestionRate> out;
  size_t at = 0;
  std::vector<std::string> head = record(csv, at);
  auto column = [&](std::initializer_list<const char*> names) {
    // Earlier names win wherever their columns stand: "answered" is taken before "learners".
    for (const char* name : names) {
      for (size_t i = 0; i < head.size(); i++) {
        if (head[i] == name) return static_cast<int>(i);
      }
    }
    return -1;
  };
  int lesson_col = column({"lesson"}), line_col = column({"line"});
  int right_col = column({"right_first"});
  int answered_col = column({"answered", "learners"});
  if (lesson_col < 0 || line_col < 0 || right_col < 0) return out;
  while (at < csv.size()) {
    std::vector<std::string> row = record(csv, at);
    auto cell = [&](int i) {
      // A missing column (-1) or a row too short for it reads as "".
      return i >= 0 && static_cast<size_t>(i) < row.size() ? row[static_cast<size_t>(i)] : "";
    };
    std::string name = cell(lesson_col);
    if (name != lesson && name != lesson + ".lesson") continue;
    const std::string line = cell(line_col);
    // Nine digits at most, up to 999999999, fit an int, so std::stoi below cannot throw.
    if (line.empty() || line.size() > 9 ||
        line.find_first_not_of("0123456789") != std::string::npos)
      continue;
    // A later row for the same line replaces the earlier one; "07" and "7" are the same line.
    out[std::stoi(line)] = {cell(right_col), cell(answered_col)};
  }
  return out;
}

}  // namespace lectern
