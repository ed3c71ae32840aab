// record_command.cpp: lectern-kit record, a play on the terminal written down as a key script.
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <utility>

#include "kit/cli/course_names.h"
#include "kit/cli/options.h"
#include "kit/cli/subcommands.h"
#include "kit/course/course_block.h"
#include "kit/course/course_folder.h"
#include "kit/course/file_io.h"
#include "kit/formats/path_names.h"
#include "kit/play/course_tests.h"
#include "kit/play/headless_play.h"
#include "kit/play/key_script.h"
#include "kit/play/record_replay.h"
#include "kit/play/recording_console.h"
#include "player/player.h"
#include "record/play_record.h"
#include "terminal/terminal_console.h"

namespace lectern {

// Records a play by putting a RecordingConsole between the player and the terminal, then checks
// the script by replaying it headless. record_work goes in a fixed order: test that the script can
// be written, play, write the script, replay it, and lastly write the play record and the
// expectations if asked. The play and its replay share one CourseFiles, so both see the same
// lessons; the play record needs one more replay, on the stored lessons. A replay that ends
// otherwise makes the status failed but does not stop the later outputs, whereas a file that
// cannot be written ends the command.
static const char kRecordHelp[] =
    "Usage: lectern-kit record [DIR] --keys FILE [--expect] [--record FILE [--name NAME]]\n"
    "Plays the course in DIR (default the current directory) on this terminal exactly as\n"
    "the player does, and writes every key typed into FILE as a key script, with {wait S}\n"
    "for the pauses, so that `lectern-kit run --keys FILE` replays the play to the same end,\n"
    "timeouts included. Lesson sources stand in for their stored lessons. The closing\n"
    "message goes to standard output as the player writes it; then the script is replayed\n"
    "headless, and a replay that ends otherwise than the play is reported (status 1).\n"
    "Each key is written as it comes, so a play left with Ctrl-C keeps the keys typed.\n"
    "  --keys FILE  where the key script goes (for a test of the course: DIR/tests/NAME.keys)\n"
    "  --expect     also write the expectations of `lectern-kit test` beside FILE\n"
    "               (NAME.screen and NAME.outcome)\n"
    "  --record FILE  also write the play as a play record, which lectern-kit verify\n"
    "               replays (the course page's \"Save my record\" writes the same); it\n"
    "               names the stored lessons, so a source edited and not packed stops it\n"
    "  --name NAME  the learner's name in the record\n";

// The monotonic clock is not moved when the time of day is set, so a pause measured between two
// keys cannot come out negative. The cast comes before the multiplication to keep it in 64 bits:
// 12 s and 345678901 ns give 12345678.
static int64_t monotonic_micros() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// FILE without its ".keys", the stem of its expectation files.
static std::string stem_of(const std::string& keys_file) {
  // tests/a.keys gives tests/a. A name without the suffix comes back whole, and so does a bare
  // .keys, because the size test is strict and the stem would be empty.
  const std::string suffix = ".keys";
  if (keys_file.size() > suffix.size() &&
      keys_file.compare(keys_file.size() - suffix.size(), suffix.size(), suffix) == 0) {
    return keys_file.substr(0, keys_file.size() - suffix.size());
  }
  return keys_file;
}

// A play can take long: one whose keys could not be written is refused before it starts.
static bool keys_writable(const std::string& keys_file, std::ostream& err) {
  const std::string folder = dir_part(keys_file) + ".";  // "a/b/." or "."
  int unwritable = is_directory(keys_file)                    ? EISDIR
                   : access(folder.c_str(), W_OK | X_OK) != 0 ? errno
                                                              : 0;
  if (unwritable != 0) {
    err << keys_file << ": error: cannot write: " << std::strerror(unwritable) << "\n";
    return false;
  }
  return true;
}

// What the play on the terminal came to.
struct TerminalPlay {
  FatalError outcome;
  int status = 0;       // the player's exit status
  bool opened = false;  // a terminal was there: without one nothing was played
  std::string script;   // the keys typed, as a key script
  std::string screen;   // the terminal's last screen, as `run --screen` writes it
  long key_count = 0;
};

// Plays `files` on this terminal as the player does, each key streamed to `keys_file` as
// it comes (a play left with Ctrl-C keeps the keys typed); the closing message is written
// as the player writes it.
static TerminalPlay play_on_terminal(CourseFiles& files, const std::string& keys_file,
                                     std::ostream& out) {
  auto ps = std::make_unique<PlayerState>();
  auto terminal = std::make_unique<TerminalConsole>();
  RecordingConsole recorder(*terminal, monotonic_micros);
  recorder.stream_to(keys_file);
  ps->console = &recorder;
  ps->files = &files;
  TerminalPlay play;
  play.outcome = run_player(*ps);
  out.flush();
  write_configuration_note(*ps, "lectern-kit");
  play.status = write_outcome(play.outcome, "lectern-kit");
  write_fault_place(*ps, play.outcome);
  play.opened = recorder.opened();
  if (play.opened) {
    play.script = recorder.script();
    play.key_count = static_cast<long>(recorder.key_count());
    play.screen = screen_text(terminal->screen());
  }
  return play;
}

// --record: the play as a play record.
static bool write_play_record(const KitArgs& parsed, const std::string& dir,
                              const TerminalPlay& play, const ScoreKeeper& score,
                              std::ostream& err) {
  const std::string file = parsed.value("--record");
  PlayRecord record;
  switch (record_of_play(dir, play.script, play.outcome.status, play.outcome.message, score.right(),
                         score.asked(), record, err)) {
    case RecordMade::kCannotPack:
      return false;
    case RecordMade::kOtherwise:
      err << file
          << ": error: not written: the stored lessons, which a play record names, end "
             "otherwise than the sources played; lectern-kit pack them first\n";
      return false;
    case RecordMade::kMade:
      break;
  }
  record.name = parsed.value("--name");
  std::string error;
  if (!replace_file(file, play_record_text(record), error)) {
    err << file << ": error: cannot write: " << error << "\n";
    return false;
  }
  return true;
}

// --expect: the expectations are written beside the script, in its folder, where a link,
// a FIFO or a device in their place is refused.
static bool write_expectations(const std::string& keys_file, const PlayResult& replay,
                               std::ostream& err) {
  const std::string stem = stem_of(keys_file);
  CourseFolder beside;
  std::string error;
  if (!beside.open(dir_part(stem), error)) {
    err << shown(stem) << ": error: cannot write the expectation: " << error << "\n";
    return false;
  }
  for (const auto& [suffix, data] : {std::pair<std::string, std::string>{".screen", replay.screen},
                                     {".outcome", outcome_text(replay)}}) {
    if (!beside.write_file(base_name(stem) + suffix, data, Overwrite::kReplace, error)) {
      err << shown(stem + suffix) << ": error: cannot write the expectation: " << error << "\n";
      return false;
    }
  }
  return true;
}

// lectern-kit record, on its arguments read: the play on the terminal, its script
// written and replayed headless, which must end as the play did (with its message and on
// its screen), then the record and the expectations asked for.
static int record_work(const KitArgs& parsed, std::ostream& out, std::ostream& err) {
  const std::string dir = folder_or_installed(parsed.course_dir);
  const std::string keys_file = parsed.value("--keys");
  if (keys_file.empty()) return usage_error(err, "record", "--keys FILE is needed");
  if (!keys_writable(keys_file, err)) return kKitStatusFailed;
  CourseFiles files;
  std::string error;
  if (!files.load(dir, error)) {
    err << dir << ": error: " << error << "\n";
    return kKitStatusFailed;
  }
  const TerminalPlay play = play_on_terminal(files, keys_file, out);
  if (!play.opened) return play.status;
  if (!replace_file(keys_file, play.script, error)) {
    err << keys_file << ": error: cannot write: " << error << "\n";
    return kKitStatusFailed;
  }
  err << "lectern-kit record: " << play.key_count << " keys written to " << keys_file << "\n";

  ScoreKeeper score(course_marks(files));
  PlayResult replay = play_headless(files, play.script, &score);
  int status = play.status;
  if (replay.screen != play.screen || replay.message != play.outcome.message) {
    err << keys_file << ": error: the replay ends otherwise than the play"
        << (replay.message != play.outcome.message ? ", with: " + replay.message : std::string())
        << "\n"
        << unified_diff(play.screen, replay.screen, "the play", "the replay");
    status = kKitStatusFailed;
  }
  if (parsed.has("--record") && !write_play_record(parsed, dir, play, score, err)) {
    return kKitStatusFailed;
  }
  if (parsed.has("--expect") && !write_expectations(keys_file, replay, err)) {
    return kKitStatusFailed;
  }
  return status;
}

extern const Subcommand kRecordCommand = {
    .name = "record",
    .summary = "play a course on this terminal, writing the keys as a script",
    .help = kRecordHelp,
    .options = {{"--keys", "a file"}, {"--expect"}, {"--record", "a file"}, {"--name", "a name"}},
    .course_dir = ".",
    .run = record_work,
};

}  // namespace lectern
