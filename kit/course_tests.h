// course_tests.h: the tests of a course (DIR/tests/NAME.keys with their expectations beside
// them), what a test expects, and the unified difference of two texts.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "kit/play.h"

namespace lectern {

// One test of a course: the key script DIR/tests/NAME.keys, the screen it ends on in
// NAME.screen (as `run --screen` writes it) and its outcome in NAME.outcome.
struct CourseTest {
  std::string name;
  std::string keys_path;
  std::string screen_path;
  std::string outcome_path;
};

// The folder of the tests of the course in `dir`: DIR/tests.
std::string tests_folder(const std::string& dir);

// The tests of the course in `dir`, by name; false with `error` when DIR/tests cannot be
// listed (a course without the folder has no tests and no error).
bool list_course_tests(const std::string& dir, std::vector<CourseTest>& tests, std::string& error);

// Loads the course in `dir` for its tests and lists them; false with the reason written to
// `err`.
bool load_course_tests(const std::string& dir, CourseFiles& files, std::vector<CourseTest>& tests,
                       std::ostream& err);

// Reads the key script of `test` into `script` and checks it; false with what is wrong in
// `fault`, in the form of a diagnostic.
bool read_test_keys(const CourseTest& test, std::string& script, std::string& fault);

// Compares the play of `test` with what it expects: true when both agree; otherwise false
// with `report` set to "FAIL NAME: ..." and the differences (or the missing expectation).
bool check_test_result(const CourseTest& test, const PlayResult& result, std::string& report);

// The outcome file of a play: "status N", then "message M" with the closing message in
// the key script notation (\n a line break, \\ a backslash, \xHH any other byte that is
// not printable), then "place P" with the place of a fault when there is one.
std::string outcome_text(const PlayResult& result);

// The lines of `expected` and `got` as a unified difference with three lines of context,
// under "--- expected_name" and "+++ got_name"; "" when they are the same.
std::string unified_diff(const std::string& expected, const std::string& got,
                         const std::string& expected_name, const std::string& got_name);

}  // namespace lectern
