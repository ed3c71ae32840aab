// child_process.h: programs the kit starts: a filter fed and read through pipes, a child
// left on the terminal, and the program the kit becomes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lectern {

// What a filter's run gave.
struct FilterRun {
  std::string output;  // what it wrote on its standard output
  int status = 0;      // its wait status
  bool taken = true;   // whether it read the whole of its input
};

// Runs the program `argv[0]` (looked for in PATH) with `argv`, writing `input` to its
// standard input and reading its standard output into `run.output`, both ends by poll so
// that neither waits on the other, then waits for it. A pipe it closed before the input's
// end sets `run.taken` false; it never sends the kit SIGPIPE. A program that cannot be
// run ends with status 127. False with `error` only when it cannot be started at all.
bool run_filter(const std::vector<std::string>& argv, const std::string& input, FilterRun& run,
                std::string& error);

// A child running the program at a path, on this process's terminal and in its process
// group, so that the terminal's signals reach it as they reach this process. The owner
// stops it: it is left running when the object goes.
class ChildProcess {
 public:
  // Starts the program at `path` with `argv`. The signals `reset` take their default
  // action in the child from its first instruction: blocked across the fork, none comes to
  // this process's handler in it, to be lost at the exec. A program that cannot be run
  // ends with status 127. False with `error` when no child could be started.
  bool start(const std::string& path, const std::vector<std::string>& argv,
             const std::vector<int>& reset, std::string& error);

  // Whether a child was started and has not been seen to end.
  bool running() const { return pid_ > 0; }

  // Sends the child `sig`, waits up to `grace_ms` for it to end, and kills it when it has
  // not; its wait status (0 when none was running).
  int stop(int sig, int grace_ms);

  // Whether the child has ended, without waiting; `status` is then its wait status.
  bool ended(int& status);

 private:
  pid_t pid_ = -1;
};

// Replaces this process by the program at `path` with `argv`, which takes the terminal and
// the process as they are. Returns only when it cannot, with `error` the reason.
void become_program(const std::string& path, const std::vector<std::string>& argv,
                    std::string& error);

// A wait status in words: "status N" or "signal NAME".
std::string wait_status_words(int status);

}  // namespace lectern
