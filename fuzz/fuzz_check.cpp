// fuzz_check.cpp: lectern-kit check on random courses, against what the player does with them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/messages.h"
#include "fuzz/player_input.h"
#include "kit/check/checker.h"
#include "kit/course/course.h"
#include "kit/formats/stored_format.h"

namespace {

void require(bool ok, const char* what, const char* message) {
  if (ok) return;
  std::fprintf(stderr, "broken promise: %s (the player said \"%s\")\n", what, message);
  std::abort();
}

// Faults that a lesson's own text shows, whatever the learner types. The checker is to find
// each of them before a learner meets it.
bool shown_by_the_text(const char* message) {
  static const char* const kFaults[] = {
      lectern::kMsgInvalidCommand,        lectern::kMsgNoFileName,
      lectern::kMsgIncorrectControl,      lectern::kMsgNoAnswerString,
      lectern::kMsgNoMessageNumber,       lectern::kMsgMessageNumberTooLarge,
      lectern::kMsgMessageNumberNegative, lectern::kMsgNoNumberOfSpaces,
      lectern::kMsgNoCursorPosition,      lectern::kMsgNoDelayValue,
      lectern::kMsgNoTimeoutValue,        lectern::kMsgNoSequenceValue,
      lectern::kMsgLineTooLong,
  };
  if (message[0] != '\n') return false;
  for (const char* f : kFaults) {
    // A message with an argument matches up to it; one without, to its newline.
    size_t n = std::strcspn(f, "%");
    if (std::strncmp(message + 1, f, n) == 0 && (f[n] == '%' || message[1 + n] == '\n')) {
      return true;
    }
  }
  return false;
}

// Faults that the lessons show together, along the switches from one to the next: a
// switch to a lesson that is not in the course, and, before the learner has typed a key
// (which decides the branches that run), a sequence entry past the player's room or a
// return past the entries stored.
bool shown_by_the_course(const char* message, const std::vector<std::string>& names,
                         size_t keys_read) {
  std::string m = message;
  std::string open = std::string("\n") + lectern::kMsgCantOpenFile;
  open.resize(open.find('%'));
  if (m.compare(0, open.size(), open) == 0) {
    std::string name = m.substr(open.size(), m.size() - open.size() - 1);
    return std::find(names.begin(), names.end(), name) == names.end();
  }
  if (keys_read > 0) return false;
  return m == std::string("\n") + lectern::kMsgTooManyReturns + "\n" ||
         m == std::string("\n") + lectern::kMsgTooManySequences + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lectern::fuzz::FuzzCourse run(std::string_view(reinterpret_cast<const char*>(data), size));

  // The same lessons as the kit loads a directory of stored lessons.
  lectern::Course course;
  course.has_config = true;
  course.config_path = "config.lsn";
  course.screen_rows = run.config.empty() ? 0 : static_cast<unsigned char>(run.config[0]);
  course.entries.push_back("config.lsn");
  for (size_t i = 0; i < run.names.size(); i++) {
    if (course.find_file(run.names[i]) != "") continue;  // a later file of the same name
    lectern::Lesson lesson;
    lesson.file = run.names[i];
    lesson.name = lesson.file.substr(0, lesson.file.size() - 2);
    lesson.path = lesson.file;
    lesson.readable = true;
    lesson.lines = lectern::read_stored_lines(run.stored[i]);
    course.entries.push_back(lesson.file);
    course.lessons.push_back(std::move(lesson));
  }
  lectern::CheckResult result = lectern::check_course(course, true);

  int errors = 0;
  int warnings = 0;
  for (const lectern::CourseDiagnostic& d : result.diagnostics) {
    require(d.d.line >= 0 && d.d.column >= 0, "diagnostics point at a place", "");
    (d.d.is_error ? errors : warnings)++;
  }
  require(errors == result.errors && warnings == result.warnings, "the summary counts agree", "");
  for (const lectern::CourseEdge& e : result.edges) {
    require(e.from >= 0 && e.from < static_cast<int>(course.lessons.size()) && e.to >= -1 &&
                e.to < static_cast<int>(course.lessons.size()),
            "edges join lessons of the course", "");
  }

  lectern::FatalError outcome = run.run();
  if (outcome.status == lectern::kStatusFault &&
      (shown_by_the_text(outcome.message) ||
       shown_by_the_course(outcome.message, run.names, run.key_count - run.console.keys_left()))) {
    require(result.errors + result.warnings > 0, "the checker finds a fault the text shows",
            outcome.message);
  }
  return 0;
}
