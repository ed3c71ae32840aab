// watch_command.cpp: lectern-kit watch, the author's loop: pack, check and test on each save.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/limits.h"
#include "kit/check/checker.h"
#include "kit/cli/course_names.h"
#include "kit/cli/subcommands.h"
#include "kit/course/course.h"
#include "kit/course/file_io.h"
#include "kit/course/source_notes.h"
#include "kit/play/course_tests.h"
#include "kit/play/headless_play.h"
#include "kit/play/key_script.h"

namespace lectern {

static const char kWatchHelp[] =
    "Usage: lectern-kit watch [DIR] [--play]\n"
    "Watches the course in DIR (default the current directory) until Ctrl-C, and on every\n"
    "change of a lesson source, config.lsn or a test (editors that save by renaming a new\n"
    "file are seen too) packs each source whose stored lesson is missing or older, checks\n"
    "the course and plays its tests. Each round prints what check finds, then one line:\n"
    "  HH:MM:SS packed N; check: N errors, N warnings; tests: N passed, N failed\n"
    "then the first failing test's difference. Ctrl-C ends it with status 0.\n"
    "  --play  also play the course on this terminal, started again after each round;\n"
    "          while check finds errors it is not played, and the round's lines stay\n";

static volatile sig_atomic_t interrupted = 0;

static void on_interrupt(int) {
  interrupted = 1;
}

static int64_t now_micros() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Whether a change of `name` calls for a round: the course's sources and configuration,
// and its tests. Stored lessons are left out: the round itself writes them.
static bool matters(const std::string& name) {
  return is_source_name(name) || ends_with_no_case(name, ".lsn") ||
         ends_with_no_case(name, ".keys") || ends_with_no_case(name, ".screen") ||
         ends_with_no_case(name, ".outcome");
}

// The inotify watches: the course folder and its tests folder, which may come later.
class FolderWatch {
 public:
  explicit FolderWatch(const std::string& dir) : dir_(dir), fd_(inotify_init1(IN_CLOEXEC)) {}
  ~FolderWatch() {
    if (fd_ >= 0) close(fd_);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // False with `error` when the folder cannot be watched.
  bool start(std::string& error) {
    if (fd_ < 0 || inotify_add_watch(fd_, dir_.c_str(), kEvents) < 0) {
      error = std::strerror(errno);
      return false;
    }
    watch_tests();
    return true;
  }

  // Waits up to `timeout_ms` (-1 without end) for changes that matter, then for the
  // burst they came in to end. True when there were any; false on a timeout or a signal.
  bool wait(int timeout_ms) {
    bool changed = false;
    for (int wait_ms = timeout_ms;; wait_ms = kWatchSettleMillis) {
      struct pollfd p = {fd_, POLLIN, 0};
      if (poll(&p, 1, wait_ms) <= 0) return changed;
      changed = read_events() || changed;
      if (!changed) wait_ms = timeout_ms;
    }
  }

 private:
  static constexpr uint32_t kEvents =
      IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB;

  void watch_tests() { inotify_add_watch(fd_, tests_folder(dir_).c_str(), kEvents); }

  bool read_events() {
    alignas(struct inotify_event) char buffer[16384];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    bool changed = false;
    for (ssize_t at = 0; n > 0 && at < n;) {
      const auto* e = reinterpret_cast<const struct inotify_event*>(buffer + at);
      std::string name = e->len > 0 ? e->name : "";
      if (name == "tests" && (e->mask & IN_ISDIR) != 0) watch_tests();
      changed = changed || matters(name) || (e->mask & IN_Q_OVERFLOW) != 0;
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
    }
    return changed;
  }

  std::string dir_;
  int fd_;
};

// What one round found.
struct Round {
  int packed = 0, pack_failed = 0;
  int errors = 0, warnings = 0;
  int passed = 0, failed = 0;
  std::string tests_note;     // why the tests were not played, or ""
  std::string diagnostics;    // check's findings, one a line
  std::string first_failure;  // the first failing test's report
};

// Packs each source of `course` whose stored lesson is missing or older than itself.
static void pack_changed(const Course& course, Round& round) {
  std::vector<std::string> newer = sources_newer_than_stored(course);
  for (const Lesson& lesson : course.lessons) {
    if (!lesson.is_source) continue;
    bool stale = !is_stored_name(course.find_file(lesson.name));
    for (const std::string& file : newer) stale = stale || file == lesson.file;
    if (!stale) continue;
    // Its faults are check's to tell, with the rest of the course's.
    std::ostringstream ignored;
    if (kit_pack({"--", lesson.path}, ignored, ignored) == kKitStatusOk) {
      round.packed++;
    } else {
      round.pack_failed++;
    }
  }
}

static Round run_round(const std::string& dir) {
  Round round;
  Course course;
  std::string error;
  if (!load_course_dir(dir, course, error)) {
    round.errors = 1;
    round.diagnostics = dir + ": error: cannot read: " + error + "\n";
    return round;
  }
  pack_changed(course, round);
  if (round.packed > 0) load_course_dir(dir, course, error);
  CheckResult checked = check_course(course, true);
  for (const CourseDiagnostic& d : checked.diagnostics) {
    round.diagnostics += format_course_diagnostic(d) + "\n";
  }
  round.errors = checked.errors;
  round.warnings = checked.warnings;

  CourseFolder folder;
  CourseFiles files;
  std::vector<CourseTest> tests;
  if (!folder.open(dir, error) || !files.load(folder, error) ||
      !list_course_tests(folder, tests, error)) {
    round.tests_note = "not played: " + error;
    return round;
  }
  if (tests.empty()) round.tests_note = "none in " + shown(tests_folder(dir));
  for (const CourseTest& test : tests) {
    std::string script, report;
    bool passed = read_test_keys(folder, test, script, report);
    if (passed) {
      passed = check_test_result(folder, test, play_headless(files, script, nullptr), report);
    }
    if (!passed && (report.empty() || report.back() != '\n')) {
      report.insert(0, "FAIL " + shown(test.name) + ": ");
      report += '\n';
    }
    (passed ? round.passed : round.failed)++;
    if (!passed && round.first_failure.empty()) round.first_failure = report;
  }
  return round;
}

static std::string count(int n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

static void print_round(const Round& round, int64_t took_micros, std::ostream& out) {
  char clock[16] = "";
  time_t t = time(nullptr);
  struct tm local;
  if (localtime_r(&t, &local) == nullptr ||
      strftime(clock, sizeof clock, "%H:%M:%S", &local) == 0) {
    clock[0] = '\0';
  }
  out << round.diagnostics << clock << " packed " << round.packed;
  if (round.pack_failed > 0) out << " (" << round.pack_failed << " could not be)";
  out << "; check: " << count(round.errors, "error") << ", " << count(round.warnings, "warning")
      << "; tests: ";
  if (round.tests_note.empty()) {
    out << round.passed << " passed, " << round.failed << " failed";
  } else {
    out << round.tests_note;
  }
  out << " (" << (took_micros + 500) / 1000 << " ms)\n" << round.first_failure;
  out.flush();
}

// The play of --play: the kit's own play of the course, in a child on this terminal.
class ChildPlay {
 public:
  explicit ChildPlay(std::string dir) : dir_(std::move(dir)) {}
  ~ChildPlay() { stop(); }
  ChildPlay(const ChildPlay&) = delete;
  ChildPlay& operator=(const ChildPlay&) = delete;

  void start(std::ostream& err) {
    stop();
    const std::string kit = own_folder() + "lectern-kit";
    pid_ = fork();
    if (pid_ == 0) {
      char* const argv[] = {const_cast<char*>("lectern-kit"), const_cast<char*>("play"),
                            const_cast<char*>(dir_.c_str()), nullptr};
      execv(kit.c_str(), argv);
      _exit(127);  // the parent has said nothing yet; it sees the status
    }
    if (pid_ < 0)
      err << "lectern-kit watch: cannot start the play: " << std::strerror(errno) << "\n";
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Takes note of a play that ended by itself.
  void reap() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
};

// lectern-kit watch, on its arguments read.
static int watch_work(const KitArgs& parsed, std::ostream& out, std::ostream& err) {
  const std::string dir = folder_or_installed(parsed.course_dir);
  const bool play = parsed.has("--play");
  FolderWatch watch(dir);
  std::string error;
  if (!is_directory(dir) || !watch.start(error)) {
    err << dir << ": error: cannot watch the course directory"
        << (error.empty() ? "" : ": " + error) << "\n";
    return kKitStatusFailed;
  }
  // Ctrl-C ends the watch between rounds; the play in its child ends as a play does.
  struct sigaction action = {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  // A folder named without a slash is still the folder to play.
  ChildPlay child(dir.find('/') == std::string::npos ? "./" + dir : dir);
  for (int64_t started = now_micros(); !interrupted; started = now_micros()) {
    child.stop();
    Round round = run_round(dir);
    print_round(round, now_micros() - started, out);
    if (play && round.errors == 0) child.start(err);
    while (!interrupted && !watch.wait(200)) child.reap();
  }
  child.stop();
  return kKitStatusOk;
}

extern const Subcommand kWatchCommand = {
    .name = "watch",
    .summary = "pack, check and test a course again on every save",
    .help = kWatchHelp,
    .options = {{"--play"}},
    .course_dir = ".",
    .run = watch_work,
};

int kit_watch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return run_subcommand(kWatchCommand, args, out, err);
}

}  // namespace lectern
