// course_tests.h: the tests of a course (DIR/tests/NAME.keys with their expectations beside
// them), what a test expects, and the unified difference of two texts.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "kit/course/course_folder.h"
#include "kit/play/headless_play.h"

namespace lectern {

// One test of a course: the key script DIR/tests/NAME.keys, the screen it ends on in
// NAME.screen (as `run --screen` writes it) and its outcome in NAME.outcome.
struct CourseTest {
  std::string name;
  std::string keys, screen, outcome;                 // their paths in the course folder
  std::string keys_path, screen_path, outcome_path;  // the same for messages
};

// The folder of the tests of the course in `dir`: DIR/tests.
std::string tests_folder(const std::string& dir);

// The tests of the course folder `folder`, by name; false with `error` when its tests
// folder cannot be listed (a course without one has no tests and no error).
bool list_course_tests(const CourseFolder& folder, std::vector<CourseTest>& tests,
                       std::string& error);

// Opens the course folder `dir` into `folder`, loads the course from it for its tests and
// lists them; false with the reason written to `err`.
bool load_course_tests(const std::string& dir, CourseFolder& folder, CourseFiles& files,
                       std::vector<CourseTest>& tests, std::ostream& err);

// Reads the key script of `test` from `folder` into `script` and checks it; false with
// what is wrong in `fault`, in the form of a diagnostic.
bool read_test_keys(const CourseFolder& folder, const CourseTest& test, std::string& script,
                    std::string& fault);

// Compares the play of `test` with what it expects, read from `folder`: true when both agree;
// otherwise false with `report` set to "FAIL NAME: ..." and the differences (or the missing
// expectation).
bool check_test_result(const CourseFolder& folder, const CourseTest& test, const PlayResult& result,
                       std::string& report);

// The outcome file of a play: "status N", then "message M" with the closing message in
// the key script notation (\n a line break, \\ a backslash, \xHH any other byte that is
// not printable), then "place P" with the place of a fault when there is one.
std::string outcome_text(const PlayResult& result);

// The lines of `expected` and `got` as a unified difference with three lines of context,
// under "--- expected_name" and "+++ got_name"; "" when they are the same.
std::string unified_diff(const std::string& expected, const std::string& got,
                         const std::string& expected_name, const std::string& got_name);

}  // namespace lectern
