// tests_command.cpp: lectern-kit test, a course's key scripts played against what they expect.
#include <cerrno>
#include <iostream>
#include <tuple>

#include "kit/cli/course_names.h"
#include "kit/cli/subcommands.h"
#include "kit/course/course_folder.h"
#include "kit/course/file_io.h"
#include "kit/play/course_tests.h"
#include "kit/play/headless_play.h"
#include "kit/play/key_script.h"

namespace lectern {

constexpr int kKitStatusNoTests = 3;  // the course has no tests to play

static const char kTestHelp[] =
    "Usage: lectern-kit test [DIR] [--update]\n"
    "Plays every test of the course in DIR (default the current directory) headless, in\n"
    "virtual time, and compares the end with what the test expects. A test is a key script\n"
    "DIR/tests/NAME.keys (as `run --keys` reads it) with its expectations beside it:\n"
    "NAME.screen, the final screen as `run --screen` writes it, and NAME.outcome, the\n"
    "status, the closing message and where a fault happened. Lesson sources stand in for\n"
    "their stored lessons. Each failure is one line, then a unified difference of what\n"
    "differs (the outcome, the screen);\n"
    "the last line is \"N passed, N failed\", and the status 1 when any failed. A course\n"
    "without tests is \"no tests in DIR/tests\" on standard error, with status 3.\n"
    "  --update   write the expectations from this run instead (new tests, intended changes)\n";

// Writes `data` as the expectation `path` of the course folder unless it holds that
// already; false with `error`. It is replaced keeping its permissions; a link, a FIFO or a
// device there is refused.
static bool update_file(const CourseFolder& folder, const std::string& path,
                        const std::string& data, std::string& error) {
  std::string old, ignored;
  if (folder.read_file(path, old, ignored) && old == data) return true;
  return folder.write_file(path, data, Overwrite::kInPlace, error);
}

// lectern-kit test, on its arguments read.
static int test_work(const KitArgs& parsed, std::ostream& out, std::ostream& err) {
  const std::string dir = folder_or_installed(parsed.course_dir);
  const bool update = parsed.has("--update");
  CourseFolder folder;
  CourseFiles files;
  std::vector<CourseTest> tests;
  if (!load_course_tests(dir, folder, files, tests, err)) return kKitStatusFailed;
  if (tests.empty()) {
    // A course whose tests folder is missing or empty must not pass unseen in a build.
    err << "lectern-kit test: no tests in " << shown(tests_folder(dir)) << "\n";
    return kKitStatusNoTests;
  }
  std::string error;
  int passed = 0, failed = 0;
  for (const CourseTest& test : tests) {
    const std::string name = shown(test.name);  // a file's name, which may hold anything
    std::string script, fault;
    if (!read_test_keys(folder, test, script, fault)) {
      out << "FAIL " << name << ": " << fault << "\n";
      failed++;
      continue;
    }
    PlayResult result = play_headless(files, script, nullptr);
    std::string outcome = outcome_text(result);
    if (update) {
      for (const auto& [file, path, data] : {std::tie(test.screen, test.screen_path, result.screen),
                                             std::tie(test.outcome, test.outcome_path, outcome)}) {
        if (!update_file(folder, file, data, error)) {
          err << shown(path) << ": error: cannot write: " << error << "\n";
          return kKitStatusFailed;
        }
      }
      passed++;
      continue;
    }
    std::string report;
    if (check_test_result(folder, test, result, report)) {
      passed++;
    } else {
      failed++;
      out << report;
    }
  }
  if (update) {
    out << "updated " << passed << (passed == 1 ? " test" : " tests");
    if (failed > 0) out << ", " << failed << " could not be played";
    out << "\n";
    return failed > 0 ? kKitStatusFailed : kKitStatusOk;
  }
  out << passed << " passed, " << failed << " failed\n";
  return failed > 0 ? kKitStatusFailed : kKitStatusOk;
}

extern const Subcommand kTestCommand = {
    .name = "test",
    .summary = "play a course's tests and compare them with what they expect",
    .help = kTestHelp,
    .options = {{"--update"}},
    .course_dir = ".",
    .run = test_work,
};

}  // namespace lectern
