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
#include "kit/play/key_script_file.h"
#include "kit/play/observers.h"
#include "player/player.h"
#include "screen/memory_console.h"

namespace lectern {

// Plays a course's stored lessons on an in-memory console with keys from a script, then reports
// the screen, the closing message and where a fault happened. run_work reads the key script
// through once to check it, opens the course folder, links console, files and key reader by plain
// pointers, and runs the player. All of these are locals that outlive run_player. The descriptors
// keys_fd and dir_fd are closed by hand, so a new early return must close whichever is open by
// then.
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
// The help spells the number out as text, so changing the constant without the help stops the
// build.
static_assert(kDefaultLineBudget == 1000000, "the help gives the default line budget");

// The budget of lesson lines that --max-lines gives (the default without it) into
// `max_lines`: kKitGoOn, or the usage error's status.
static int read_line_budget(const KitArgs& parsed, long long& max_lines, std::ostream& err) {
  max_lines = kDefaultLineBudget;
  if (!parsed.has("--max-lines")) return kKitGoOn;
  const std::string v = parsed.value("--max-lines");
  char* end = nullptr;
  errno = 0;
  max_lines = std::strtoll(v.c_str(), &end, 10);
  if (v.empty() || *end != '\0' || max_lines < 1 || errno == ERANGE) {
    return usage_error(
        err, "run",
        "--max-lines needs a whole number from 1 to 9223372036854775807, not '" + v + "'");
  }
  return kKitGoOn;
}

// Gives `console` the keys of `keys`, when a script is open, through `reader`.
static void type_keys(const KeyScriptFile& keys, MemoryConsole& console,
                      std::unique_ptr<KeyScriptReader>& reader) {
  if (!keys.is_open()) return;
  reader = keys.reader();
  console.set_key_source([r = reader.get()](MemoryConsole::Key& key) {
    ScriptedKey k;
    if (!r->next(k)) return false;  // a script changed since its check ends there
    key = {k.code, k.at};
    return true;
  });
}

// Writes the final screen of `console` into `screen_file` when one is named: the status.
static int write_screen(const std::string& screen_file, const MemoryConsole& console,
                        std::ostream& err) {
  if (screen_file.empty()) return kKitStatusOk;
  std::string error;
  if (replace_file(screen_file, screen_text(console.screen()), error)) return kKitStatusOk;
  err << screen_file << ": error: cannot write: " << error << "\n";
  return kKitStatusFailed;
}

// Tells how the play ended, as the player does (its message on standard output exactly
// as it writes it), and of each source newer than the stored lesson played: the status.
static int tell_outcome(const PlayerState& ps, FatalError outcome, const CourseFolder& folder,
                        const std::string& dir, bool keys_given, std::ostream& out,
                        std::ostream& err) {
  out.flush();
  std::cout.flush();
  write_configuration_note(ps, "lectern-kit");
  int played = write_outcome(outcome, "lectern-kit");
  write_fault_place(ps, outcome);
  write_pack_note(outcome, folder.fd(), "lectern-kit");
  // The player's message stays as it is; standard error says what helps.
  if (outcome.status == kStatusFault && std::strstr(outcome.message, kMsgCantOpenConfig)) {
    err << dir << ": error: " << kNoCourseHere << "\n";
  } else if (outcome.status == kStatusKeysOut && !keys_given) {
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
  return played;
}

// lectern-kit run, on its arguments read: the budget, the keys checked through, the play
// on the in-memory screen of the folder's files (opened beneath it, following no link, as
// test opens them), the screen written, the outcome told.
static int run_work(const KitArgs& parsed, std::ostream& out, std::ostream& err) {
  long long max_lines = 0;
  if (int usage = read_line_budget(parsed, max_lines, err); usage != kKitGoOn) return usage;
  KeyScriptFile keys;
  std::string error;
  const std::string keys_file = parsed.value("--keys");
  if (!keys_file.empty() && !keys.open(keys_file, error)) {
    err << error << "\n";
    return kKitStatusFailed;
  }
  const std::string dir = folder_or_installed(parsed.course_dir);
  CourseFolder folder;
  if (!folder.open(dir, error)) {
    err << dir << ": error: cannot open the course directory\n";
    return kKitStatusFailed;
  }
  auto ps = std::make_unique<PlayerState>();
  auto console = std::make_unique<MemoryConsole>();
  std::unique_ptr<KeyScriptReader> reader;
  type_keys(keys, *console, reader);
  FolderFiles files(folder);
  ps->console = console.get();
  ps->files = &files;
  ps->line_budget = max_lines;
  TraceObserver tracer(err, &ps->charset);
  if (parsed.has("--trace")) ps->observer = &tracer;
  FatalError outcome = run_player(*ps);
  int status = write_screen(parsed.value("--screen"), *console, err);
  int played = tell_outcome(*ps, outcome, folder, dir, keys.is_open(), out, err);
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

}  // namespace lectern
