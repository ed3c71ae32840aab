// course_tests.cpp: listing a course's tests, writing outcomes, and unified differences.
#include "kit/play/course_tests.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "kit/course/course_folder.h"
#include "kit/course/file_io.h"
#include "kit/formats/path_names.h"
#include "kit/play/key_script.h"

namespace lectern {

std::string tests_folder(const std::string& dir) {
  return path_in(dir, "tests");
}

bool list_course_tests(const CourseFolder& folder, std::vector<CourseTest>& tests,
                       std::string& error) {
  tests.clear();
  std::vector<std::string> names;
  if (!folder.list("tests", names, error)) {
    // Reads the errno left by the failed listing, so no call that may change it can come between.
    // `tests` is already empty here.
    if (errno == ENOENT) return true;
    error = shown(folder.prefix() + "tests") + ": " + error;
    return false;
  }
  const std::string suffix = ".keys";
  for (const std::string& file : names) {
    // The <= passes over a file named just ".keys", which would give a test without a name, and
    // keeps the subtraction below from wrapping.
    if (file.size() <= suffix.size() ||
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    CourseTest test;
    test.name = file.substr(0, file.size() - suffix.size());
    // For "intro.keys" the name is "intro" and the expectations are "tests/intro.screen" and
    // "tests/intro.outcome". These relative paths are what read_file takes; the prefixed ones
    // below serve messages.
    test.keys = "tests/" + file;
    test.screen = "tests/" + test.name + ".screen";
    test.outcome = "tests/" + test.name + ".outcome";
    test.keys_path = folder.prefix() + test.keys;
    test.screen_path = folder.prefix() + test.screen;
    test.outcome_path = folder.prefix() + test.outcome;
    tests.push_back(std::move(test));
  }
  // Sorting makes the order of the tests independent of the order in which the folder lists its
  // files.
  std::sort(tests.begin(), tests.end(),
            [](const CourseTest& a, const CourseTest& b) { return a.name < b.name; });
  return true;
}

bool load_course_tests(const std::string& dir, CourseFolder& folder, CourseFiles& files,
                       std::vector<CourseTest>& tests, std::ostream& err) {
  std::string error;
  // Each step needs the one before it, and the first to fail ends the chain, so `error` holds that
  // step's reason.
  if (folder.open(dir, error) && files.load(folder, error) &&
      list_course_tests(folder, tests, error)) {
    return true;
  }
  err << shown(dir) << ": error: " << error << "\n";
  return false;
}

bool check_test_result(const CourseFolder& folder, const CourseTest& test, const PlayResult& result,
                       std::string& report) {
  const std::string name = shown(test.name);  // a file's name, which may hold anything
  const std::string outcome = outcome_text(result);
  std::string want_screen, want_outcome, missing;
  // std::tie holds references, so reading into `data` fills want_outcome and then want_screen. The
  // outcome comes first: when both files are missing, it is the one reported.
  for (const auto& [file, path, data] : {std::tie(test.outcome, test.outcome_path, want_outcome),
                                         std::tie(test.screen, test.screen_path, want_screen)}) {
    // Cleared so that an ENOENT left by an earlier call is not taken for the reason of this read.
    errno = 0;
    if (folder.read_file(file, data, missing)) continue;
    // Only a missing expectation is one that --update writes; anything else there (a
    // link, a FIFO, a device) it refuses as well.
    report = "FAIL ";
    report += name;
    if (errno == ENOENT) {
      report += ": no expectation (";
      report += missing;
      report += "); lectern-kit test --update writes it\n";
    } else {
      report += ": ";
      report += shown(path);
      report += ": cannot read: ";
      report += missing;
      report += "\n";
    }
    return false;
  }
  if (want_outcome == outcome && want_screen == result.screen) return true;
  report = "FAIL " + name + ":";
  if (want_outcome != outcome) {
    report += " the outcome differs\n" +
              unified_diff(want_outcome, outcome, shown(test.outcome_path), "this run");
  }
  if (want_screen != result.screen) {
    // When the outcome differs too, the headline is already written and this difference follows
    // the first one directly, told apart by the path in its "---" line.
    report += (want_outcome != outcome ? "" : " the screen differs\n") +
              unified_diff(want_screen, result.screen, shown(test.screen_path), "this run");
  }
  return false;
}

bool read_test_keys(const CourseFolder& folder, const CourseTest& test, std::string& script,
                    std::string& fault) {
  std::string error;
  if (!folder.read_file(test.keys, script, error)) {
    fault = shown(test.keys_path) + ": error: cannot read: " + error;
    return false;
  }
  std::vector<ScriptedKey> keys;
  Diagnostic d;
  // The parsed keys are dropped; parsing only validates. `script` keeps the text that was read
  // even when this returns false.
  if (!parse_key_script(script, keys, d)) {
    fault = format_diagnostic(shown(test.keys_path), d);
    return false;
  }
  return true;
}

std::string outcome_text(const PlayResult& result) {
  std::string text = "status " + std::to_string(result.status) + "\nmessage " +
                     escaped_text(result.message) + "\n";
  // The last character of the place is left out: "a:3:" is written as "place a:3". The test for
  // empty also keeps size() - 1 from wrapping.
  if (!result.place.empty())
    text += "place " + escaped_text(result.place.substr(0, result.place.size() - 1)) + "\n";
  return text;
}

// A final newline ends the last line and does not open another: "a\nb" and "a\nb\n" both give two
// lines, and "" gives none.
static std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

static size_t count_lines(const std::string& text) {
  size_t n = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  // Adds an unterminated last line, so that the count equals the number of lines split_lines would
  // return, without building them.
  return n + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// `text`'s lines, each after `mark`, as the lines of a hunk.
static void add_marked_lines(std::string& out, char mark, const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    out += mark;
    out.append(text, at, end - at);
    out += '\n';
    at = end + 1;
  }
}

std::string unified_diff(const std::string& expected, const std::string& got,
                         const std::string& expected_name, const std::string& got_name) {
  if (expected == got) return "";
  // The line-by-line comparison takes a cell for each pair of lines. Screens take a few
  // thousand; an expectation file far longer than any screen is shown as one hunk that
  // takes every line of the one and adds every line of the other.
  const size_t kMaxCells = size_t{1} << 22;
  const size_t lines_a = count_lines(expected), lines_b = count_lines(got);
  // Dividing avoids the overflow that multiplying the two counts could cause, and the + 1 keeps
  // the divisor above zero. With 2047 lines in `got`, 4194304 / 2048 allows up to 2048 expected
  // lines.
  if (lines_a > kMaxCells / (lines_b + 1)) {
    std::string out = "--- " + expected_name + "\n+++ " + got_name + "\n@@ -" +
                      std::to_string(lines_a > 0 ? 1 : 0) + "," + std::to_string(lines_a) + " +" +
                      std::to_string(lines_b > 0 ? 1 : 0) + "," + std::to_string(lines_b) + " @@\n";
    add_marked_lines(out, '-', expected);
    add_marked_lines(out, '+', got);
    return out;
  }
  std::vector<std::string> a = split_lines(expected), b = split_lines(got);
  size_t n = a.size(), m = b.size();
  // The longest common subsequence, from the ends: screens are a few hundred lines at most.
  std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
  // lcs[i][j] is the length of the longest common subsequence of a from i and b from j. Row n and
  // column m stay 0 as the base, and going backwards means the three cells read below are already
  // final.
  for (size_t i = n; i-- > 0;) {
    for (size_t j = m; j-- > 0;) {
      lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    }
  }
  // The edit script: ' ' kept, '-' only expected, '+' only got, with each line's numbers.
  struct Op {
    char kind;
    // Both positions are kept for each kind: for '-' j is the next line of b still to come, for
    // '+' i is that of a. The hunk header relies on them.
    size_t i, j;
  };
  std::vector<Op> ops;
  size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && a[i] == b[j]) {
      ops.push_back({' ', i++, j++});
    } else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) {
      // Ties go to removal, so a changed line shows its '-' before its '+'. Once b is used up (j
      // == m), the rest of a leaves through here without reading past the table's last column.
      ops.push_back({'-', i++, j});
    } else {
      ops.push_back({'+', i, j++});
    }
  }
  std::string out = "--- " + expected_name + "\n+++ " + got_name + "\n";
  const size_t context = 3;
  size_t k = 0;
  while (k < ops.size()) {
    if (ops[k].kind == ' ') {
      k++;
      continue;
    }
    // A hunk: from `context` lines before this change to `context` lines after the last
    // change that stands within 2 * context kept lines of the one before.
    size_t start = k >= context ? k - context : 0;
    size_t end = k;
    for (size_t kept = 0; end < ops.size(); end++) {
      // A change resets the count, so changes with six kept lines between them share a hunk, while
      // seven split them. The next hunk's leading context therefore cannot overlap this one's
      // trailing context.
      kept = ops[end].kind == ' ' ? kept + 1 : 0;
      if (kept > 2 * context) break;
    }
    size_t last = end;
    while (last > k && ops[last - 1].kind == ' ') last--;
    // `last` is one past the final change; of the kept lines scanned after it, at most three stay
    // in the hunk.
    end = std::min(ops.size(), last + context);
    size_t a_count = 0, b_count = 0;
    for (size_t x = start; x < end; x++) {
      if (ops[x].kind != '+') a_count++;
      if (ops[x].kind != '-') b_count++;
    }
    size_t a_from = ops[start].i + (a_count > 0 ? 1 : 0);
    size_t b_from = ops[start].j + (b_count > 0 ? 1 : 0);
    out += "@@ -" + std::to_string(a_from) + "," + std::to_string(a_count) + " +" +
           std::to_string(b_from) + "," + std::to_string(b_count) + " @@\n";
    for (size_t x = start; x < end; x++) {
      out += ops[x].kind;
      // A kept line is the same in both texts, so taking it from `a` is enough.
      out += ops[x].kind == '+' ? b[ops[x].j] : a[ops[x].i];
      out += "\n";
    }
    // Goes on after the trailing context; the kept lines up to the next change are skipped at the
    // top of the loop.
    k = end;
  }
  return out;
}

}  // namespace lectern
