// main.cpp: lectern, the lesson player. Plays the course in the current directory.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/messages.h"
#include "base/standard_streams.h"
#include "lessons/lesson_files.h"
#include "player/bookmark.h"
#include "player/player.h"
#include "terminal/terminal_console.h"

namespace {

const char kUsage[] =
    "Usage: lectern [--help | --version]\n"
    "Plays the lesson course in the current directory on this terminal: it reads\n"
    "config.lsn and starts with the lesson first.x. Type each answer and press Enter;\n"
    "press Ctrl-C to leave at any time. The closing message goes to standard output.\n"
    "Every other argument is ignored.\n"
    "\n"
    "Exit status: 0 after the course's end, 1 after a fault message, 128 + the signal\n"
    "after Ctrl-C, SIGTERM or SIGQUIT (\"interrupted\"), 129 when the terminal goes away.\n"
    "The manual: man lectern.\n";

// Answers --help and --version as every command-line tool does, and returns the exit
// status; -1 for anything else, which is ignored: the course is the current directory.
int answer_option(int argc, char** argv) {
  const char* text = nullptr;
  for (int i = 1; i < argc && text == nullptr; i++) {
    if (std::strcmp(argv[i], "--help") == 0) text = kUsage;
    if (std::strcmp(argv[i], "--version") == 0) text = "lectern " LECTERN_VERSION "\n";
  }
  if (text == nullptr) return -1;
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  lectern::report_output_failure("lectern", errno);
  return 1;
}

// The bookmark file that lectern-kit play names in LECTERN_BOOKMARK: a play resumes from
// it when it holds a bookmark this course takes, keeps one there at every lesson switch,
// and removes it once it has ended (a play left with Ctrl-C, or whose terminal went away,
// keeps it). Without the variable the player keeps nothing.
struct BookmarkFile {
  const char* path;
  lectern::TerminalConsole* console;
  unsigned char bytes[lectern::kBookmarkSize];
};

// The file's bytes into `file.bytes`; 0 when there are none (or more than a bookmark).
size_t read_bookmark_file(BookmarkFile& file) {
  int fd = open(file.path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return 0;
  size_t n = 0;
  ssize_t got = 0;
  do {
    got = read(fd, file.bytes + n, sizeof file.bytes - n);
    if (got > 0) n += static_cast<size_t>(got);
  } while (got > 0 && n < sizeof file.bytes);
  close(fd);
  return got < 0 || n == sizeof file.bytes ? 0 : n;
}

// Written beside the file, under a name of this play's own, and renamed over it, so that
// a play left meanwhile keeps the bookmark before. A bookmark that cannot be kept is no
// reason to stop the play.
void keep_bookmark(lectern::PlayerState& ps, void* context) {
  auto& file = *static_cast<BookmarkFile*>(context);
  size_t n = lectern::bookmark_write(ps, file.console->screen(), file.bytes);
  std::string temporary = std::string(file.path) + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return;
  bool written = write(fd, file.bytes, n) == static_cast<ssize_t>(n);
  if (close(fd) == 0 && written && rename(temporary.c_str(), file.path) == 0) return;
  unlink(temporary.c_str());
}

// Plays the course, from the bookmark file when there is one to resume.
lectern::FatalError play(lectern::PlayerState& ps, lectern::TerminalConsole& console) {
  static BookmarkFile file{};
  file.path = std::getenv("LECTERN_BOOKMARK");
  if (file.path == nullptr || file.path[0] == '\0') return lectern::run_player(ps);
  file.console = &console;
  const lectern::LessonSwitchWatch watch{keep_bookmark, &file};
  static lectern::ScreenRecord kept;
  size_t n = read_bookmark_file(file);
  lectern::FatalError outcome{};
  if (n > 0 && lectern::bookmark_read(file.bytes, n, ps, kept)) {
    console.keep_screen(kept);
    outcome = lectern::resume_player(ps, &watch);
  } else {
    outcome = lectern::run_player(ps, &watch);
  }
  if (outcome.status < 128) unlink(file.path);
  return outcome;
}

// In a folder with no course, one line on standard error names the commands that help
// (the closing message on standard output stays the player's own).
void write_no_course_note(const lectern::FatalError& outcome) {
  if (outcome.status != lectern::kStatusFault ||
      std::strstr(outcome.message, lectern::kMsgCantOpenConfig) == nullptr) {
    return;
  }
  // A note that cannot be written changes nothing: the closing message is out already.
  static_cast<void>(std::fputs(
      "lectern: no course in this folder (no config.lsn): lectern-kit config new starts one, "
      "and lectern-kit play demo plays the demo from anywhere\n",
      stderr));
}

}  // namespace

int main(int argc, char** argv) {
  lectern::hold_standard_descriptors();
  if (int status = answer_option(argc, argv); status >= 0) return status;
  static lectern::PlayerState ps{};
  static lectern::TerminalConsole console;
  lectern::DirectoryFiles files(AT_FDCWD);
  ps.console = &console;
  ps.files = &files;
  lectern::FatalError outcome = play(ps, console);
  lectern::write_configuration_note(ps);
  int status = lectern::write_outcome(outcome);
  lectern::write_fault_place(ps, outcome);
  lectern::write_pack_note(outcome, AT_FDCWD);
  write_no_course_note(outcome);
  return status;
}
