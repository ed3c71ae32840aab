// check_command.cpp: lectern-kit check and lectern-kit graph.
#include <sys/wait.h>

#include <cstdlib>
#include <utility>

#include "kit/check/checker.h"
#include "kit/check/graph.h"
#include "kit/cli/course_names.h"
#include "kit/cli/subcommands.h"
#include "kit/course/child_process.h"
#include "kit/course/course.h"
#include "kit/course/file_io.h"
#include "kit/play/key_script.h"

namespace lectern {

static const char kCheckHelp[] =
    "Usage: lectern-kit check [--strict] [DIR | FILE...]\n"
    "Checks a course (the lessons of DIR, default the current directory) or the given\n"
    "lessons (.lesson sources or .x stored lessons) for every fault that their text shows:\n"
    "each is reported as FILE:LINE:COLUMN: error: MESSAGE (or warning:), then a summary.\n"
    "The status is 1 when an error was found; with --strict, also when a warning was.\n";

static const char kGraphHelp[] =
    "Usage: lectern-kit graph [DIR] [--svg FILE]\n"
    "Writes the course in DIR (default the current directory) as a Graphviz DOT graph: a\n"
    "node per lesson, an edge per lesson switch (g, labelled with the answer of its branch;\n"
    "dashed for a timeout), missing lessons in red. --svg renders it into FILE with\n"
    "Graphviz's dot program instead.\n";

// Every count but 1 takes an "s", so 0 gives "0 errors" and 1 gives "1 error". Only words whose
// plural is a plain "s" fit.
static std::string plural(int n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// lectern-kit check, on its arguments read.
static int check_work(const KitArgs& parsed, std::ostream& out, std::ostream& err) {
  // Works in three steps: decide between one whole course and a list of lesson files, check each
  // loaded course, then print one summary over them all. Findings go to `out`, while usage and
  // read errors go to `err`.
  const bool strict = parsed.has("--strict");
  std::vector<std::string> paths = parsed.operands;
  if (paths.empty()) paths.push_back(".");
  std::vector<Course> courses;
  // Only a lone operand may name an installed course. It is resolved before the directory test
  // below, so that such a name is then checked as a whole course.
  if (paths.size() == 1) paths[0] = folder_or_installed(paths[0]);
  // `whole` decides more than how the lessons are loaded: passed on to check_course, it also asks
  // for the checks on "first" and on reachability, which mean nothing for a few lessons picked by
  // hand.
  bool whole = paths.size() == 1 && is_directory(paths[0]);
  if (whole) {
    Course course;
    std::string error;
    if (!load_course_dir(paths[0], course, error)) {
      err << paths[0] << ": error: cannot read: " << error << "\n";
      return kKitStatusFailed;
    }
    // A directory with neither a config nor lessons counts as one error. The summary is written
    // out here because this path returns before the loop that adds up the totals.
    if (!course.has_config && course.lessons.empty()) {
      out << shown(paths[0]) << ": error: " << kNoCourseHere << "\n"
          << "checked 0 lessons: 1 error, 0 warnings\n";
      return kKitStatusFailed;
    }
    courses.push_back(std::move(course));
  } else {
    // Every operand is examined before anything is loaded, so one bad name ends the command
    // without partial findings. A directory is met here only beside other operands, since a lone
    // one was taken above.
    for (const std::string& p : paths) {
      if (is_directory(p)) {
        return usage_error(err, "check",
                           p + " is a directory: check takes one directory, or lesson files");
      }
      if (!is_source_name(p) && !is_stored_name(p)) {
        return usage_error(err, "check", p + " is neither a directory nor a .lesson or .x file");
      }
    }
    courses = load_course_files(paths);
  }
  int lessons = 0, errors = 0, warnings = 0;
  for (const Course& course : courses) {
    CheckResult result = check_course(course, whole);
    for (const CourseDiagnostic& d : result.diagnostics) {
      out << format_course_diagnostic(d) << "\n";
    }
    // Notes go with the kit's other notes, on standard error: the findings stay one list.
    for (const std::string& note : result.notes) {
      err << (course.dir.empty() ? "." : course.dir.substr(0, course.dir.size() - 1))
          << ": note: " << note << "\n";
    }
    lessons += static_cast<int>(course.lessons.size());
    errors += result.errors;
    warnings += result.warnings;
  }
  out << "checked " << plural(lessons, "lesson") << ": " << plural(errors, "error") << ", "
      << plural(warnings, "warning") << "\n";
  // With 0 errors and 2 warnings the status is kKitStatusOk, but kKitStatusFailed under --strict.
  return errors > 0 || (strict && warnings > 0) ? kKitStatusFailed : kKitStatusOk;
}

// Runs `dot -Tsvg` on `dot_text` into `svg`; false with `error` when it cannot be run,
// stops reading early or fails.
static bool run_dot(const std::string& dot_text, std::string& svg, std::string& error) {
  FilterRun run;
  if (!run_filter({"dot", "-Tsvg"}, dot_text, run, error)) {
    error = "cannot run dot: " + error;
    return false;
  }
  // The output is moved before the status is judged, so `svg` may hold a partial drawing when this
  // returns false.
  svg = std::move(run.output);
  const int status = run.status;
  // 127 is the customary status for a command that could not be found. It is tested first because
  // a dot that never started has not read its input either, and would get the message of the next
  // branch.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    error = "cannot run dot";
  } else if (!run.taken) {
    // Tested ahead of the exit status, so that a dot which left part of the graph unread is
    // refused even if it exits with 0.
    error = "dot stopped reading the graph before its end (" + wait_status_words(status) + ")";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "dot failed (" + wait_status_words(status) + ")";
  } else {
    return true;
  }
  return false;
}

// Renders `dot_text` with `dot -Tsvg` into `file`; false with `error` when it cannot.
static bool render_svg(const std::string& dot_text, const std::string& file, std::string& error) {
  // Asking the shell first lets a missing Graphviz get the install hint instead of the bare
  // "cannot run dot" of run_dot.
  if (std::system("command -v dot >/dev/null 2>&1") != 0) {
    error =
        "Graphviz is not installed (no dot program); install it (Debian: apt-get install "
        "graphviz), or render the DOT output of lectern-kit graph yourself";
    return false;
  }
  std::string svg;
  // The whole drawing is held in memory before FILE is touched, so a failing dot leaves an
  // existing FILE as it was.
  if (!run_dot(dot_text, svg, error)) return false;
  // FILE is the author's: a link there is replaced by the drawing, never written through.
  if (!write_file(file, svg, Overwrite::kReplace, error)) {
    error = shown(file) + ": cannot write: " + error;
    return false;
  }
  return true;
}

// lectern-kit graph, on its arguments read.
static int graph_work(const KitArgs& parsed, std::ostream& out, std::ostream& err) {
  const std::string dir = folder_or_installed(parsed.course_dir);
  const std::string svg = parsed.value("--svg");
  Course course;
  std::string error;
  if (!load_course_dir(dir, course, error)) {
    err << dir << ": error: cannot read: " << error << "\n";
    return kKitStatusFailed;
  }
  // Told on `err`, unlike in check_work, because `out` carries the DOT text here.
  if (!course.has_config && course.lessons.empty()) {
    err << shown(dir) << ": error: " << kNoCourseHere << "\n";
    return kKitStatusFailed;
  }
  // Run for the edges that the drawing needs. The error count does not enter the status, so a
  // course with faults can still be drawn.
  CheckResult checked = check_course(course, true);
  // A lesson that cannot be read has no edges to draw: the graph is not the whole course.
  int status = kKitStatusOk;
  for (const Lesson& lesson : course.lessons) {
    for (const Diagnostic& d : lesson.diagnostics) {
      // Only diagnostics about a file as a whole are repeated here; those tied to a line are left
      // to lectern-kit check.
      if (d.line == 0) err << format_course_diagnostic({lesson.path, d}) << "\n";
    }
    if (lesson.readable) continue;
    err << shown(lesson.path) << ": error: cannot read: " << lesson.read_error << "\n";
    // Remembered rather than returned, so the remaining lessons are still reported and drawn, and
    // the incomplete graph comes with a failing status.
    status = kKitStatusFailed;
  }
  std::string dot_text = course_dot(course, checked);
  if (svg.empty()) {
    out << dot_text;
    return status;
  }
  if (!render_svg(dot_text, svg, error)) {
    err << "lectern-kit graph: error: " << error << "\n";
    return kKitStatusFailed;
  }
  return status;
}

// A const object at namespace scope has internal linkage by default; `extern` on the definition
// lets other files link to it.
extern const Subcommand kCheckCommand = {
    .name = "check",
    .summary = "find the faults of a course without running it",
    .help = kCheckHelp,
    .options = {{"--strict"}},
    .run = check_work,
};

// Sets course_dir, which check does without: graph takes a single folder, while check sorts its
// operands itself because they may be lesson files.
extern const Subcommand kGraphCommand = {
    .name = "graph",
    .summary = "draw a course's lessons and switches (Graphviz DOT)",
    .help = kGraphHelp,
    .options = {{"--svg", "a file"}},
    .course_dir = ".",
    .run = graph_work,
};

}  // namespace lectern
