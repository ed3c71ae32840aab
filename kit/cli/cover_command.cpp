// cover_command.cpp: lectern-kit cover, what a course's tests reach, by lesson source lines.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "kit/cli/course_names.h"
#include "kit/cli/options.h"
#include "kit/cli/subcommands.h"
#include "kit/course/file_io.h"
#include "kit/play/course_tests.h"
#include "kit/play/headless_play.h"
#include "kit/play/key_script.h"
#include "kit/play/observers.h"
#include "lessons/tokens.h"

namespace lectern {

static const char kCoverHelp[] =
    "Usage: lectern-kit cover [DIR] [--lcov FILE]\n"
    "Plays every test of the course in DIR (default the current directory) as `lectern-kit\n"
    "test` does and reports what they reached, lesson by lesson: the lines run (command and\n"
    "text lines), the branch entries (\"i\") taken, the wrong-answer messages shown and the\n"
    "timeouts fired, by the lines of each lesson's source.\n"
    "  --lcov FILE   also write an lcov tracefile (SF, DA and BRDA records): genhtml FILE\n"
    "                draws it as HTML with the lesson sources shaded\n";

namespace {

// What one lesson holds and what the tests reached of it, by source line.
struct LessonCover {
  const Lesson* lesson;
  std::map<int, long> lines;    // source line -> runs, for every command and text line
  std::map<int, long> entries;  // source line of an entry -> times taken, -1 never stored
  long entered = 0, wrong = 0, timeouts = 0;
};

// Whether the command line `text` stores a branch entry: its first keyword is "i".
bool stores_entry(const LineView& line) {
  if (line.size == 0 || line.text[0] != ',' || line.size >= static_cast<size_t>(kTextSize)) {
    return false;
  }
  char token[kTextSize];
  return next_token(line.text, 1, token) >= 0 && std::string(token) == "i";
}

LessonCover cover_lesson(const Lesson& lesson, const LessonReach* reach) {
  LessonCover c{&lesson, {}, {}, 0, 0, 0};
  // A stored line N is the lesson's line N; its source line is where it was written.
  std::map<int32_t, int> source_of;
  for (size_t i = 0; i < lesson.lines.size(); i++) {
    LineView line = lesson.lines[i];
    source_of[static_cast<int32_t>(i + 1)] = line.line;
    if (line.size > 0 && line.text[0] == '&') continue;
    long runs = 0;
    if (reach != nullptr) {
      auto r = reach->lines.find(static_cast<int32_t>(i + 1));
      if (r != reach->lines.end()) runs = r->second;
    }
    c.lines[line.line] = runs;
    bool entry = stores_entry(line) ||
                 (reach != nullptr && reach->entry_lines.count(static_cast<int32_t>(i + 1)) > 0);
    if (entry) c.entries[line.line] = runs > 0 ? 0 : -1;
  }
  if (reach == nullptr) return c;
  for (const auto& [stored, taken] : reach->entries) {
    auto s = source_of.find(stored);
    if (s != source_of.end()) c.entries[s->second] += taken;
  }
  c.entered = reach->entered;
  for (const auto& w : reach->wrong) c.wrong += w.second;
  for (const auto& t : reach->timeouts) c.timeouts += t.second;
  return c;
}

struct Tally {
  long lines = 0, lines_run = 0, entries = 0, entries_taken = 0;
  void add(const LessonCover& c) {
    for (const auto& l : c.lines) {
      lines++;
      if (l.second > 0) lines_run++;
    }
    for (const auto& e : c.entries) {
      entries++;
      if (e.second > 0) entries_taken++;
    }
  }
};

// "PART/WHOLE" and its percentage, in columns.
std::string share(long part, long whole) {
  char count[48], percent[16], text[80];
  std::snprintf(count, sizeof count, "%ld/%ld", part, whole);
  if (whole == 0) {
    std::snprintf(percent, sizeof percent, "-");
  } else {
    std::snprintf(percent, sizeof percent, "%.1f%%",
                  100.0 * static_cast<double>(part) / static_cast<double>(whole));
  }
  std::snprintf(text, sizeof text, "%9s %6s", count, percent);
  return text;
}

std::string row(const std::string& name, const Tally& t, const std::string& rest) {
  char text[256];
  std::snprintf(text, sizeof text, "%-14s %16s %16s%s", name.c_str(),
                share(t.lines_run, t.lines).c_str(), share(t.entries_taken, t.entries).c_str(),
                rest.c_str());
  return text;
}

// The lcov record of one lesson, whose file is `path`: absolute, so that genhtml finds it
// from anywhere.
std::string lcov_record(const LessonCover& c, const std::string& path) {
  std::string out = "TN:\nSF:" + path + "\n";
  for (const auto& [line, runs] : c.lines) {
    out += "DA:" + std::to_string(line) + "," + std::to_string(runs) + "\n";
  }
  long taken = 0;
  for (const auto& [line, count] : c.entries) {
    out +=
        "BRDA:" + std::to_string(line) + ",0,0," + (count < 0 ? "-" : std::to_string(count)) + "\n";
    if (count > 0) taken++;
  }
  Tally t;
  t.add(c);
  out += "BRF:" + std::to_string(t.entries) + "\nBRH:" + std::to_string(taken) + "\n";
  out += "LF:" + std::to_string(t.lines) + "\nLH:" + std::to_string(t.lines_run) + "\n";
  return out + "end_of_record\n";
}

}  // namespace

// lectern-kit cover, on its arguments read.
static int cover_work(const KitArgs& parsed, std::ostream& out, std::ostream& err) {
  const std::string dir = folder_or_installed(parsed.course_dir);
  const std::string lcov_file = parsed.value("--lcov");
  CourseFolder folder;
  CourseFiles files;
  std::vector<CourseTest> tests;
  if (!load_course_tests(dir, folder, files, tests, err)) return kKitStatusFailed;
  CoverageObserver observer(files.course());
  int played = 0;
  for (const CourseTest& test : tests) {
    std::string script, fault;
    if (read_test_keys(folder, test, script, fault)) {
      play_headless(files, script, &observer);
      played++;
    } else {
      err << fault << " (not played)\n";
    }
  }

  std::vector<LessonCover> covers;
  for (size_t k = 0; k < files.course().lessons.size(); k++) {
    auto r = observer.reach().find(static_cast<int>(k));
    covers.push_back(cover_lesson(files.course().lessons[k],
                                  r == observer.reach().end() ? nullptr : &r->second));
  }
  std::sort(covers.begin(), covers.end(), [](const LessonCover& a, const LessonCover& b) {
    return a.lesson->name < b.lesson->name;
  });
  out << played << (played == 1 ? " test" : " tests") << " played\n";
  char head[256];
  std::snprintf(head, sizeof head, "%-14s %16s %16s %6s %9s\n", "lesson", "lines run",
                "entries taken", "wrong", "timeouts");
  out << head;
  Tally total;
  long reached = 0, wrong = 0, timeouts = 0;
  std::string lcov;
  for (const LessonCover& c : covers) {
    Tally t;
    t.add(c);
    total.add(c);
    if (c.entered > 0) reached++;
    wrong += c.wrong;
    timeouts += c.timeouts;
    char rest[64];
    std::snprintf(rest, sizeof rest, " %6ld %9ld%s", c.wrong, c.timeouts,
                  c.entered > 0 ? "" : "  never reached");
    out << row(shown(c.lesson->name), t, rest) << "\n";
    // SF names the file in the course folder as it was opened, never a link's target. A
    // record is lines: a name holding a line break would break it, and genhtml could not
    // open the file under any name that holds none, so such a lesson is left out.
    const std::string path = files.course().real_dir + "/" + c.lesson->file;
    if (!lcov_file.empty() && path.find_first_of("\r\n") != std::string::npos) {
      err << shown(c.lesson->path)
          << ": warning: left out of the lcov file, whose records cannot hold a name with a "
             "line break\n";
      continue;
    }
    lcov += lcov_record(c, path);
  }
  char rest[64];
  std::snprintf(rest, sizeof rest, " %6ld %9ld", wrong, timeouts);
  out << row("total", total, rest) << "\n"
      << "lessons reached: " << reached << " of " << covers.size() << "\n";
  std::string error;
  if (!lcov_file.empty() && !replace_file(lcov_file, lcov, error)) {
    err << lcov_file << ": error: cannot write: " << error << "\n";
    return kKitStatusFailed;
  }
  return kKitStatusOk;
}

extern const Subcommand kCoverCommand = {
    .name = "cover",
    .summary = "show which lesson lines and branch entries the tests reach",
    .help = kCoverHelp,
    .options = {{"--lcov", "a file"}},
    .course_dir = ".",
    .run = cover_work,
};

}  // namespace lectern
