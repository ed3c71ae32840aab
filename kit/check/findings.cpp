// findings.cpp: reporting what a check finds, once per place and message, in file order.
#include "kit/check/findings.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "kit/formats/text_forms.h"

namespace lectern {

void Findings::add(const std::string& file, const Diagnostic& d) {
  if (d.is_error) errors++;
  if (collecting) return;
  result.diagnostics.push_back({file, d});
}

void Findings::add(const TextRef& ref, int at, bool is_error, const std::string& message) {
  add(course.lessons[static_cast<size_t>(ref.lesson)].path,
      {ref.line.line, ref.column(at), is_error, message + context});
}

void settle_findings(const Course& course, CheckResult& result) {
  // One report per place and message, in file order.
  std::map<std::string, int> rank;
  for (size_t i = 0; i < course.lessons.size(); i++) {
    rank.emplace(course.lessons[i].path, static_cast<int>(i) + 1);
  }
  auto file_rank = [&](const std::string& file) {
    auto found = rank.find(file);
    return found == rank.end() ? 0 : found->second;
  };
  std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(),
                   [&](const CourseDiagnostic& a, const CourseDiagnostic& b) {
                     return std::make_tuple(file_rank(a.file), a.d.line, a.d.column) <
                            std::make_tuple(file_rank(b.file), b.d.line, b.d.column);
                   });
  std::vector<CourseDiagnostic> unique;
  std::set<std::tuple<std::string, int, int, std::string>> seen;
  for (const CourseDiagnostic& d : result.diagnostics) {
    // The same fault met through two uses of a stored text is reported once.
    std::string base = d.d.message.substr(0, d.d.message.find(" (in message slot"));
    if (!seen.insert({d.file, d.d.line, d.d.column, base}).second) continue;
    unique.push_back(d);
    (d.d.is_error ? result.errors : result.warnings)++;
  }
  result.diagnostics = unique;
}

std::string format_course_diagnostic(const CourseDiagnostic& d) {
  if (d.d.line <= 0) {
    return shown(d.file) + (d.d.is_error ? ": error: " : ": warning: ") + d.d.message;
  }
  return format_diagnostic(d.file, d.d);
}

}  // namespace lectern
