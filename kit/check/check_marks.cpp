// check_marks.cpp: each of the author's marks names a branch entry or a question.
#include "kit/check/check_marks.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "kit/course/course_folder.h"
#include "record/score.h"

namespace lectern {

// The blank-separated words of command line `text` after its first character.
static std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  if (text.empty() || text[0] != ',') return words;
  for (size_t k = 1; k < text.size();) {
    size_t from = text.find_first_not_of(" \t\n\r", k);
    if (from == std::string_view::npos) break;
    size_t to = text.find_first_of(" \t\n\r", from);
    if (to == std::string_view::npos) to = text.size();
    words.push_back(text.substr(from, to - from));
    k = to;
  }
  return words;
}

// Whether the command line stores a branch entry ("i" and an answer string) or asks a
// question ("ga", "gs").
static bool stores_entry(const std::vector<std::string_view>& words) {
  for (size_t k = 0; k + 1 < words.size(); k++) {
    if (words[k] == "i" && words[k + 1][0] == '"') return true;
  }
  return false;
}
static bool asks(const std::vector<std::string_view>& words) {
  return std::any_of(words.begin(), words.end(),
                     [](std::string_view w) { return w == "ga" || w == "gs"; });
}

void check_marks(const Course& course, CheckResult& result) {
  const std::string path = course.dir + kMarksFileName;
  if (std::find(course.entries.begin(), course.entries.end(), kMarksFileName) ==
      course.entries.end()) {
    for (const Lesson& lesson : course.lessons) {
      for (size_t i = 0; i < lesson.lines.size(); i++) {
        if (!asks(words_of(std::string_view(lesson.lines[i].text, lesson.lines[i].size)))) continue;
        result.notes.push_back(
            "the course asks questions and has no " + std::string(kMarksFileName) +
            ": every question counts in the score, and every answer it lists is right "
            "(docs/classroom.md says how to mark remedies, unscored questions and ways out)");
        return;
      }
    }
    return;
  }
  CourseFolder folder;
  std::string text, error;
  if (!folder.open(course.dir.empty() ? "." : course.dir, error) ||
      !folder.read_file(kMarksFileName, text, error)) {
    result.diagnostics.push_back({path, {0, 0, true, "cannot read: " + error}});
    return;
  }
  Marks marks;
  std::string problem;
  if (!read_marks(text, marks, problem)) {
    int line = static_cast<int>(std::strtol(problem.c_str() + 5, nullptr, 10));  // "line N: "
    result.diagnostics.push_back({path, {line, 1, true, problem.substr(problem.find(": ") + 2)}});
    return;
  }
  for (const Mark& m : marks.marks) {
    int k = course.find_lesson(m.lesson);
    if (k < 0) {
      result.diagnostics.push_back({path, {m.source_line, 1, true, "no lesson " + m.lesson}});
      continue;
    }
    const Lesson& lesson = course.lessons[static_cast<size_t>(k)];
    std::vector<std::string_view> words;
    for (size_t i = 0; i < lesson.lines.size(); i++) {
      if (lesson.lines[i].line == m.line) {
        words = words_of(std::string_view(lesson.lines[i].text, lesson.lines[i].size));
      }
    }
    const bool question = m.kind == MarkKind::kUnscored;
    if (question ? !asks(words) : !stores_entry(words)) {
      result.diagnostics.push_back(
          {path,
           {m.source_line, 1, true,
            "line " + std::to_string(m.line) + " of " + m.lesson +
                (question ? " asks no question" : " stores no branch entry")}});
    }
  }
}

}  // namespace lectern
