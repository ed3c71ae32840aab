// check_marks.cpp: each of the author's marks names a branch entry or a question.
#include "kit/check/check_marks.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/words.h"
#include "kit/course/course_folder.h"
#include "record/score.h"

namespace lectern {

// The blank-separated words of command line `text` after its first character.
static std::vector<std::string_view> words_of(std::string_view text) {
  if (text.empty() || text[0] != ',') return {};
  return blank_separated_words(text.substr(1), " \t\n\r");
}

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

// Whether `a` and `b` hold the same marks, in any order.
static bool same_marks(std::vector<Mark> a, std::vector<Mark> b) {
  auto order = [](const Mark& x, const Mark& y) {
    return x.line != y.line ? x.line < y.line : x.kind < y.kind;
  };
  std::sort(a.begin(), a.end(), order);
  std::sort(b.begin(), b.end(), order);
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Mark& x, const Mark& y) {
    return x.line == y.line && x.kind == y.kind;
  });
}

// An error at `at` (a file and its line) when `m`, of `lesson`, names no branch entry
// (wrong, way-out) or no question (unscored).
static void check_mark_names(const Lesson& lesson, const Mark& m, const std::string& file, int at,
                             CheckResult& result) {
  std::vector<std::string_view> words;
  for (size_t i = 0; i < lesson.lines.size(); i++) {
    if (lesson.lines[i].line == m.line) {
      words = words_of(std::string_view(lesson.lines[i].text, lesson.lines[i].size));
    }
  }
  const bool question = m.kind == MarkKind::kUnscored;
  if (question ? asks(words) : stores_entry(words)) return;
  const std::string what = question ? "asks no question" : "stores no branch entry";
  result.diagnostics.push_back(
      {file,
       {at, 1, true,
        file == lesson.path ? std::string("\\{") + mark_kind_name(m.kind) + "}: the line " + what
                            : "line " + std::to_string(m.line) + " of " + m.lesson + " " + what}});
}

void check_marks(const Course& course, CheckResult& result) {
  const std::string path = course.dir + kMarksFileName;
  const bool has_file = std::find(course.entries.begin(), course.entries.end(), kMarksFileName) !=
                        course.entries.end();
  bool in_sources = false;
  for (const Lesson& lesson : course.lessons) {
    for (const Mark& m : lesson.lines.marks()) {
      in_sources = true;
      check_mark_names(lesson, m, lesson.path, m.line, result);
    }
  }
  if (!has_file && !in_sources) {
    for (const Lesson& lesson : course.lessons) {
      for (size_t i = 0; i < lesson.lines.size(); i++) {
        if (!asks(words_of(std::string_view(lesson.lines[i].text, lesson.lines[i].size)))) continue;
        result.notes.push_back(
            "the course asks questions and has no marks (in its sources or " +
            std::string(kMarksFileName) +
            "): every question counts in the score, and every answer it lists is right "
            "(docs/classroom.md says how to mark remedies, unscored questions and ways out)");
        return;
      }
    }
    return;
  }
  if (!has_file) return;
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
  const bool by_pack = text.compare(0, sizeof kMarksWrittenByPack - 1, kMarksWrittenByPack) == 0;
  for (const Mark& m : marks.marks) {
    int k = course.find_lesson(m.lesson);
    if (k < 0) {
      result.diagnostics.push_back({path, {m.source_line, 1, true, "no lesson " + m.lesson}});
      continue;
    }
    const Lesson& lesson = course.lessons[static_cast<size_t>(k)];
    // A source's own marks are checked where they stand, and marks.lsn against them below.
    if (!lesson.is_source || lesson.lines.marks().empty()) {
      check_mark_names(lesson, m, path, m.source_line, result);
    }
  }
  // A source's marks are the ones pack writes: marks.lsn must say the same of its lesson
  // (a marks.lsn written by hand may stand for sources without marks).
  for (const Lesson& lesson : course.lessons) {
    if (!lesson.is_source || (!by_pack && lesson.lines.marks().empty())) continue;
    std::vector<Mark> listed;
    for (const Mark& m : marks.marks) {
      if (strcasecmp(m.lesson.c_str(), lesson.name.c_str()) == 0) listed.push_back(m);
    }
    if (!same_marks(listed, lesson.lines.marks())) {
      result.diagnostics.push_back({path,
                                    {0, 0, true,
                                     "its marks of " + lesson.name + " are not those of " +
                                         lesson.path + " (lectern-kit pack writes them again)"}});
    }
  }
}

}  // namespace lectern
