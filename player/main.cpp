// main.cpp: lectern, the lesson player. Plays the course in the current directory.
#include <errno.h>
#include <fcntl.h>

#include <cstdio>
#include <cstring>

#include "base/standard_streams.h"
#include "lessons/lesson_files.h"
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

}  // namespace

int main(int argc, char** argv) {
  lectern::hold_standard_descriptors();
  if (int status = answer_option(argc, argv); status >= 0) return status;
  static lectern::PlayerState ps{};
  static lectern::TerminalConsole console;
  lectern::DirectoryFiles files(AT_FDCWD);
  ps.console = &console;
  ps.files = &files;
  lectern::FatalError outcome = lectern::run_player(ps);
  lectern::write_configuration_note(ps);
  int status = lectern::write_outcome(outcome);
  lectern::write_fault_place(ps, outcome);
  lectern::write_pack_note(outcome, AT_FDCWD);
  return status;
}
