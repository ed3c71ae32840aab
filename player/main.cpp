// main.cpp: lectern, the lesson player. Plays the course in the current directory.
#include <fcntl.h>

#include "base/standard_streams.h"
#include "lessons/lesson_files.h"
#include "player/player.h"
#include "terminal/terminal_console.h"

int main() {
  lectern::hold_standard_descriptors();
  // Arguments are ignored: the course is the current directory.
  static lectern::PlayerState ps{};
  static lectern::TerminalConsole console;
  lectern::DirectoryFiles files(AT_FDCWD);
  ps.console = &console;
  ps.files = &files;
  lectern::FatalError outcome = lectern::run_player(ps);
  int status = lectern::write_outcome(outcome);
  lectern::write_fault_place(ps, outcome);
  return status;
}
