// run_command.cpp: lectern-kit run, the course on the in-memory screen with scripted keys.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "base/limits.h"
#include "base/messages.h"
#include "kit/cli/course_names.h"
#include "kit/cli/subcommands.h"
#include "kit/course/course.h"
#include "kit/course/course_folder.h"
#include "kit/course/file_io.h"
#include "kit/course/source_notes.h"
#include "kit/play/headless_play.h"
#include "kit/play/key_script.h"
#include "kit/play/observers.h"
#include "player/player.h"
#include "screen/memory_console.h"

namespace lectern {

static const char kRunHelp[] =
    "Usage: lectern-kit run [DIR] [--keys FILE] [--screen FILE] [--max-lines N] [--trace]\n"
    "Plays the course in DIR (default the current directory) with the player's own library\n"
    "on an in-memory screen, in virtual time: delays and timeouts take no real time, and\n"
    "every run gives the same result. Standard output gets the player's messages and the\n"
    "status is the player's; when the keys run out while the player waits for one, the run\n"
    "ends with \"keys ran out\" and status 2, and past N lines run (default 1000000: lesson\n"
    "lines read and stored lines run, at every depth) with status 3.\n"
    "  --keys FILE    the keys to type: each character is a key; \\n is Enter, and \\b \\d \\e\n"
    "                 \\t \\\\ \\{ \\xHH are escapes; {wait S} delays the keys after it by S\n"
    "                 seconds (10^9 seconds in all at most); line breaks are no keys\n"
    "  --screen FILE  write the final screen there: its rows without trailing blanks, then\n"
    "                 \"cursor ROW COL\"\n"
    "  --trace        tell on standard error the path the play takes: each lesson entered,\n"
    "                 question asked, answer with the branch entry it takes, wrong-answer\n"
    "                 message and timeout, at its FILE.x:LINE\n"
    "When the play ends with a fault, standard error tells where: FILE.x:LINE: MESSAGE.\n"
    "The stored lessons alone are played; standard error tells of a source (.lesson) newer\n"
    "than its stored lesson, which lectern-kit pack stores (lectern-kit play plays it).\n";
static_assert(kDefaultLineBudget == 1000000, "the help gives the default line budget");

// lectern-kit run, on its arguments read.
static int run_work(const KitArgs& parsed, std::ostream& out, std::ostream& err) {
  const std::string dir = folder_or_installed(parsed.course_dir);
  const std::string keys_file = parsed.value("--keys"), screen_file = parsed.value("--screen");
  const bool trace = parsed.has("--trace");
  long long max_lines = kDefaultLineBudget;
  if (parsed.has("--max-lines")) {
    const std::string v = parsed.value("--max-lines");
    char* end = nullptr;
    errno = 0;
    max_lines = std::strtoll(v.c_str(), &end, 10);
    if (v.empty() || *end != '\0' || max_lines < 1 || errno == ERANGE) {
      return usage_error(
          err, "run",
          "--max-lines needs a whole number from 1 to 9223372036854775807, not '" + v + "'");
    }
  }

  // The script is read through before anything runs, so that a malformed one runs nothing.
  // A file is then read again as the player asks for its keys, so that none of them is
  // kept; one that cannot be read twice (a pipe) is kept whole in memory instead.
  std::string script;
  int keys_fd = -1;
  bool rereadable = false;
  if (!keys_file.empty()) {
    std::string error;
    keys_fd = open_for_reading(keys_file, error, true);
    struct stat st;
    rereadable = keys_fd >= 0 && fstat(keys_fd, &st) == 0 && S_ISREG(st.st_mode);
    if (keys_fd >= 0 && !rereadable && !read_rest(keys_fd, script, error)) {
      close(keys_fd);
      keys_fd = -1;
    }
    if (keys_fd < 0) {
      err << keys_file << ": error: cannot read: " << error << "\n";
      return kKitStatusFailed;
    }
    auto check = rereadable ? std::make_unique<KeyScriptReader>(keys_fd)
                            : std::make_unique<KeyScriptReader>(script);
    for (ScriptedKey k; check->next(k);) {
    }
    if (!check->read_error().empty()) {
      error = check->read_error();
    } else if (check->failed()) {
      err << format_diagnostic(keys_file, check->fault()) << "\n";
      close(keys_fd);
      return kKitStatusFailed;
    } else if (rereadable && lseek(keys_fd, 0, SEEK_SET) != 0) {
      error = std::strerror(errno);
    }
    if (!error.empty()) {
      err << keys_file << ": error: cannot read: " << error << "\n";
      close(keys_fd);
      return kKitStatusFailed;
    }
  }
  // The player's files are opened beneath the folder, following no link, as test opens them.
  CourseFolder folder;
  std::string folder_error;
  if (!folder.open(dir, folder_error)) {
    if (keys_fd >= 0) close(keys_fd);
    err << dir << ": error: cannot open the course directory\n";
    return kKitStatusFailed;
  }

  auto ps = std::make_unique<PlayerState>();
  auto console = std::make_unique<MemoryConsole>();
  std::unique_ptr<KeyScriptReader> keys;
  if (keys_fd >= 0) {
    keys = rereadable ? std::make_unique<KeyScriptReader>(keys_fd)
                      : std::make_unique<KeyScriptReader>(script);
    console->set_key_source([reader = keys.get()](MemoryConsole::Key& key) {
      ScriptedKey k;
      if (!reader->next(k)) return false;  // a script changed since its check ends there
      key = {k.code, k.at};
      return true;
    });
  }
  FolderFiles files(folder);
  ps->console = console.get();
  ps->files = &files;
  ps->line_budget = max_lines;
  TraceObserver tracer(err, &ps->charset);
  if (trace) ps->observer = &tracer;
  FatalError outcome = run_player(*ps);
  if (keys_fd >= 0) close(keys_fd);

  int status = kKitStatusOk;
  if (!screen_file.empty()) {
    std::string text = screen_text(console->screen());
    std::string error;
    if (!replace_file(screen_file, text, error)) {
      err << screen_file << ": error: cannot write: " << error << "\n";
      status = kKitStatusFailed;
    }
  }
  // The player's message goes out on standard output exactly as the player writes it.
  out.flush();
  std::cout.flush();
  write_configuration_note(*ps, "lectern-kit");
  int played = write_outcome(outcome, "lectern-kit");
  write_fault_place(*ps, outcome);
  write_pack_note(outcome, folder.fd(), "lectern-kit");
  // The player's message stays as it is; standard error says what helps.
  if (outcome.status == kStatusFault && std::strstr(outcome.message, kMsgCantOpenConfig)) {
    err << dir << ": error: " << kNoCourseHere << "\n";
  } else if (outcome.status == kStatusKeysOut && keys_file.empty()) {
    err << "lectern-kit run: the play waited for a key, and no --keys FILE gives any (lectern-kit "
           "record writes one as you play)\n";
  }
  // The stored lessons were played, as the player plays them: a newer source is told of.
  for (const std::string& source : sources_newer_than_stored(dir)) {
    std::string stored = source.substr(0, source.rfind('.')) + ".x";
    err << "lectern-kit run: " << shown(stored) << " is older than its source " << shown(source)
        << ", and run plays the stored lesson; lectern-kit pack " << shown(source)
        << " stores it\n";
  }
  return status != kKitStatusOk ? status : played;
}

extern const Subcommand kRunCommand = {
    .name = "run",
    .summary = "play a course with scripted keys, in virtual time",
    .help = kRunHelp,
    .options = {{"--keys", "a value"},
                {"--screen", "a value"},
                {"--max-lines", "a value"},
                {"--trace"}},
    .course_dir = ".",
    .run = run_work,
};

int kit_run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return run_subcommand(kRunCommand, args, out, err);
}

}  // namespace lectern
