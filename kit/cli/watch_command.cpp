// watch_command.cpp: lectern-kit watch, the author's loop: pack, check and test on each save.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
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
#include "kit/course/child_process.h"
#include "kit/course/course.h"
#include "kit/course/file_io.h"
#include "kit/course/folder_watch.h"
#include "kit/course/source_notes.h"
#include "kit/formats/path_names.h"
#include "kit/play/course_tests.h"
#include "kit/play/headless_play.h"
#include "kit/play/key_script.h"
#include "kit/play/play_bookmark.h"
#include "record/score.h"

namespace lectern {

static const char kWatchHelp[] =
    "Usage: lectern-kit watch [DIR] [--play]\n"
    "Watches the course in DIR (default the current directory) until Ctrl-C, and on every\n"
    "change of a lesson source, config.lsn or a test (editors that save by renaming a new\n"
    "file are seen too) packs each source whose stored lesson is missing or older, checks\n"
    "the course and plays its tests. A round that packs first says so:\n"
    "  HH:MM:SS packing NAME...\n"
    "Each round prints what check finds, then one line:\n"
    "  HH:MM:SS packed N; check: N errors, N warnings; tests: N passed, N failed\n"
    "then the first failing test's difference. A folder removed, moved or replaced (a git\n"
    "checkout, an untar) is waited for and watched again, as the screen says. Ctrl-C ends\n"
    "it with status 0, saying \"interrupted\" once.\n"
    "  --play  also play the course on this terminal, started again after each round;\n"
    "          while check finds errors it is not played, and the round's lines stay.\n"
    "          as the play covers the rounds' lines on the screen, they are also kept\n"
    "          in $XDG_STATE_HOME/lectern/watch.log (by default ~/.local/state/lectern)\n";

// The signal that ends the watch (an interrupt, a termination, a quit, a hang-up), or 0.
static volatile sig_atomic_t interrupted = 0;

static void on_interrupt(int sig) {
  interrupted = sig;
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};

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

// What one round found.
struct Round {
  int packed = 0, pack_failed = 0;
  int errors = 0, warnings = 0;
  int passed = 0, failed = 0;
  std::string tests_note;     // why the tests were not played, or ""
  std::string diagnostics;    // check's findings, one a line
  std::string first_failure;  // the first failing test's report
};

// The time of day, HH:MM:SS, that begins a round's lines; "" when it cannot be told.
static std::string clock_now() {
  char clock[16] = "";
  time_t t = time(nullptr);
  struct tm local;
  if (localtime_r(&t, &local) == nullptr ||
      strftime(clock, sizeof clock, "%H:%M:%S", &local) == 0) {
    clock[0] = '\0';
  }
  return clock;
}

// Where a round's lines go: the screen, and with --play the log too, which keeps them
// while the play covers the screen.
struct Report {
  std::ostream& out;
  int log = -1;

  void say(const std::string& text) const {
    out << text;
    out.flush();
    for (size_t done = 0; log >= 0 && done < text.size();) {
      ssize_t n = write(log, text.data() + done, text.size() - done);
      if (n <= 0) break;  // a log that cannot be written is no reason to stop watching
      done += static_cast<size_t>(n);
    }
  }
};

// Packs each source of `course` whose stored lesson is missing or older than itself,
// first saying which on `report`.
static void pack_changed(const Course& course, Round& round, const Report& report) {
  std::vector<std::string> newer = sources_newer_than_stored(course);
  std::vector<const Lesson*> stale;
  for (const Lesson& lesson : course.lessons) {
    if (!lesson.is_source) continue;
    bool old = !is_stored_name(course.find_file(lesson.name));
    for (const std::string& file : newer) old = old || file == lesson.file;
    if (old) stale.push_back(&lesson);
  }
  if (stale.empty()) return;
  std::string line = clock_now() + " packing";
  for (const Lesson* lesson : stale) line += " " + shown(lesson->file);
  report.say(line + "\n");
  for (const Lesson* lesson : stale) {
    if (interrupted) return;
    // Its faults are check's to tell, with the rest of the course's.
    std::ostringstream ignored;
    if (run_subcommand(kPackCommand, {"--", lesson->path}, ignored, ignored) == kKitStatusOk) {
      round.packed++;
    } else {
      round.pack_failed++;
    }
  }
}

// One round; one that an interrupt cut short is not to be told.
static Round run_round(const std::string& dir, const Report& report) {
  Round round;
  Course course;
  std::string error;
  if (!load_course_dir(dir, course, error)) {
    round.errors = 1;
    round.diagnostics = dir + ": error: cannot read: " + error + "\n";
    return round;
  }
  pack_changed(course, round, report);
  if (round.packed > 0) load_course_dir(dir, course, error);
  if (interrupted) return round;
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
    if (interrupted) return round;
    std::string script, test_report;
    bool passed = read_test_keys(folder, test, script, test_report);
    if (passed) {
      passed = check_test_result(folder, test, play_headless(files, script, nullptr), test_report);
    }
    if (!passed && (test_report.empty() || test_report.back() != '\n')) {
      test_report.insert(0, "FAIL " + shown(test.name) + ": ");
      test_report += '\n';
    }
    (passed ? round.passed : round.failed)++;
    if (!passed && round.first_failure.empty()) round.first_failure = test_report;
  }
  return round;
}

static std::string count(int n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

static void print_round(const Round& round, int64_t took_micros, const Report& report) {
  std::ostringstream out;
  out << round.diagnostics << clock_now() << " packed " << round.packed;
  if (round.pack_failed > 0) out << " (" << round.pack_failed << " could not be)";
  out << "; check: " << count(round.errors, "error") << ", " << count(round.warnings, "warning")
      << "; tests: ";
  if (round.tests_note.empty()) {
    out << round.passed << " passed, " << round.failed << " failed";
  } else {
    out << round.tests_note;
  }
  out << " (" << (took_micros + 500) / 1000 << " ms)\n" << round.first_failure;
  report.say(out.str());
}

// Whether two settings of a terminal are the same in every field that the terminal keeps.
static bool same_settings(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// The terminal of --play, as the watch found it: every way out of a play leaves it so,
// whatever became of the play.
class TerminalKeeper {
 public:
  TerminalKeeper() {
    fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ >= 0 && tcgetattr(fd_, &found_) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~TerminalKeeper() {
    if (fd_ >= 0) close(fd_);
  }
  TerminalKeeper(const TerminalKeeper&) = delete;
  TerminalKeeper& operator=(const TerminalKeeper&) = delete;

  // Puts the settings found back when a play left them otherwise (one killed, say).
  void put_back() const {
    struct termios now;
    if (fd_ < 0 || tcgetattr(fd_, &now) != 0 || same_settings(now, found_)) return;
    // Even from the background, where SIGTTOU would stop the watch instead.
    struct sigaction ignore = {};
    struct sigaction old = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, &old);
    tcsetattr(fd_, TCSANOW, &found_);
    sigaction(SIGTTOU, &old, nullptr);
  }

 private:
  int fd_ = -1;
  struct termios found_ = {};
};

// The play of --play: the kit's own play of the course, in a child on this terminal, in
// the watch's process group, so that Ctrl-C and Ctrl-Z reach it as they reach the watch.
// While it runs the terminal is the play's alone: the watch writes nothing until it ended.
class ChildPlay {
 public:
  ChildPlay(std::string dir, const TerminalKeeper& terminal)
      : dir_(std::move(dir)), terminal_(terminal) {}
  ~ChildPlay() { stop(SIGHUP); }
  ChildPlay(const ChildPlay&) = delete;
  ChildPlay& operator=(const ChildPlay&) = delete;

  void start(std::ostream& err) {
    const std::string kit = own_folder() + "lectern-kit";
    // The child takes the signals as a play does from its first instruction.
    std::string error;
    said_ = false;
    const std::vector<int> reset(std::begin(kEndingSignals), std::end(kEndingSignals));
    if (!child_.start(kit, {"lectern-kit", "play", dir_}, reset, error)) {
      err << "lectern-kit watch: cannot start the play: " << error << "\n";
    }
  }

  // Ends the play with `sig` and waits for it, killing it when it takes too long; the
  // terminal is then as the watch found it. An interrupt is forwarded as it came: the
  // play has mostly had it from the terminal already, and takes it once. A hang-up ends it
  // in silence, for a new round. True when the last play ended saying "interrupted".
  bool stop(int sig) {
    if (!child_.running()) return said_;
    ended_as(child_.stop(sig, kWatchChildEndMillis));
    return said_;
  }

  // Takes note of a play that ended by itself, or of an interrupt just before the watch's.
  void reap() {
    int status = 0;
    if (child_.ended(status)) ended_as(status);
  }

 private:
  // The play ended with `status`: the terminal as found, and whether it said "interrupted".
  void ended_as(int status) {
    terminal_.put_back();
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    said_ = code == 128 + SIGINT || code == 128 + SIGTERM || code == 128 + SIGQUIT;
  }

  std::string dir_;
  const TerminalKeeper& terminal_;
  ChildProcess child_;
  bool said_ = false;  // the last play ended saying "interrupted"
};

// The log of --play's rounds, started afresh; -1 when it cannot be kept (told on `err`).
static int open_round_log(std::string& path, std::ostream& err) {
  path = state_file_path("watch.log");
  int fd =
      path.empty()
          ? -1
          : open(path.c_str(),
                 O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd < 0) {
    err << "lectern-kit watch: the rounds' lines are kept nowhere while the course plays ("
        << (path.empty() ? "no state folder: set XDG_STATE_HOME or HOME"
                         : path + ": " + std::strerror(errno))
        << ")\n";
  }
  return fd;
}

// Waits until a folder named `dir` is there again, and watches it; false on an interrupt,
// or with `error` when it cannot be watched.
static bool wait_for_return(FolderWatch& watch, const std::string& dir, const Report& report,
                            std::string& error) {
  report.say("lectern-kit watch: " + shown(dir) +
             " was removed or moved; waiting for it to come back (Ctrl-C ends the watch)\n");
  while (!interrupted) {
    if (watch.back()) {
      if (!watch.start(error)) return false;
      report.say("lectern-kit watch: " + shown(dir) + " is there again; watching it\n");
      return true;
    }
    usleep(kWatchReturnMillis * 1000);
  }
  return false;
}

// The state a file is left in (its identity, size and time of change), "" when it is not
// there.
static std::string file_state(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "";
  return std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// lectern-kit watch, on its arguments read.
static int watch_work(const KitArgs& parsed, std::ostream& out, std::ostream& err) {
  const std::string dir = folder_or_installed(parsed.course_dir);
  const bool play = parsed.has("--play");
  FolderWatch watch(dir, tests_folder(dir), matters);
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
  for (int sig : kEndingSignals) sigaction(sig, &action, nullptr);

  Report report{out};
  std::string log_path;
  if (play) report.log = open_round_log(log_path, err);
  TerminalKeeper terminal;
  // A folder named without a slash is still the folder to play.
  ChildPlay child(dir.find('/') == std::string::npos ? "./" + dir : dir, terminal);
  bool played = false;
  int status = kKitStatusOk;
  for (int64_t started = now_micros(); !interrupted; started = now_micros()) {
    child.stop(SIGHUP);
    Round round = run_round(dir, report);
    if (interrupted) break;
    print_round(round, now_micros() - started, report);
    if (play && round.errors == 0) {
      child.start(err);
      played = true;
    }
    // The marks.lsn the round's pack wrote is no edit: a change to it alone, leaving it as
    // the round did, asks for no round of its own.
    const std::string marks = path_in(dir, kMarksFileName);
    const std::string marks_left = file_state(marks);
    while (!interrupted &&
           (!watch.wait(kWatchReturnMillis) ||
            (watch.only_changed(kMarksFileName) && file_state(marks) == marks_left))) {
      child.reap();
      if (!watch.lost()) continue;
      child.stop(SIGHUP);
      if (!wait_for_return(watch, dir, report, error) && !interrupted) {
        err << dir << ": error: cannot watch the course directory again: " << error << "\n";
        status = kKitStatusFailed;
      }
      break;
    }
    if (status != kKitStatusOk) break;
  }
  const int sig = interrupted;
  // Whoever has the terminal at the interrupt says so, once: the play, or else the watch.
  bool said = child.stop(sig != 0 ? sig : SIGHUP);
  if (sig != 0 && sig != SIGHUP && !said) out << "\ninterrupted\n" << std::flush;
  if (played && report.log >= 0) {
    err << "lectern-kit watch: the rounds' lines are kept in " << shown(log_path) << "\n";
  }
  if (report.log >= 0) close(report.log);
  return status;
}

extern const Subcommand kWatchCommand = {
    .name = "watch",
    .summary = "pack, check and test a course again on every save",
    .help = kWatchHelp,
    .options = {{"--play"}},
    .course_dir = ".",
    .run = watch_work,
};

}  // namespace lectern
