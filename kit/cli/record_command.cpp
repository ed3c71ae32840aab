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
#include "kit/play/recording_console.h"
#include "player/player.h"
#include "record/play_record.h"
#include "terminal/terminal_console.h"

namespace lectern {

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

static int64_t monotonic_micros() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// FILE without its ".keys", the stem of its expectation files.
static std::string stem_of(const std::string& keys_file) {
  const std::string suffix = ".keys";
  if (keys_file.size() > suffix.size() &&
      keys_file.compare(keys_file.size() - suffix.size(), suffix.size(), suffix) == 0) {
    return keys_file.substr(0, keys_file.size() - suffix.size());
  }
  return keys_file;
}

// lectern-kit record, on its arguments read.
static int record_work(const KitArgs& parsed, std::ostream& out, std::ostream& err) {
  const std::string dir = folder_or_installed(parsed.course_dir);
  const std::string keys_file = parsed.value("--keys");
  const bool expect = parsed.has("--expect");
  if (keys_file.empty()) return usage_error(err, "record", "--keys FILE is needed");
  // A play can take long: one whose keys could not be written is refused before it starts.
  const std::string folder = dir_part(keys_file) + ".";  // "a/b/." or "."
  int unwritable = is_directory(keys_file)                    ? EISDIR
                   : access(folder.c_str(), W_OK | X_OK) != 0 ? errno
                                                              : 0;
  if (unwritable != 0) {
    err << keys_file << ": error: cannot write: " << std::strerror(unwritable) << "\n";
    return kKitStatusFailed;
  }
  CourseFiles files;
  std::string error;
  if (!files.load(dir, error)) {
    err << dir << ": error: " << error << "\n";
    return kKitStatusFailed;
  }

  auto ps = std::make_unique<PlayerState>();
  auto terminal = std::make_unique<TerminalConsole>();
  RecordingConsole recorder(*terminal, monotonic_micros);
  recorder.stream_to(keys_file);
  ps->console = &recorder;
  ps->files = &files;
  FatalError outcome = run_player(*ps);
  out.flush();
  write_configuration_note(*ps, "lectern-kit");
  int played = write_outcome(outcome, "lectern-kit");
  write_fault_place(*ps, outcome);

  // Without a terminal nothing was played, and there is no script to write.
  if (!recorder.opened()) return played;
  std::string script = recorder.script();
  if (!replace_file(keys_file, script, error)) {
    err << keys_file << ": error: cannot write: " << error << "\n";
    return kKitStatusFailed;
  }
  err << "lectern-kit record: " << recorder.key_count() << " keys written to " << keys_file << "\n";

  // The replay must end as the play did: with its message and on its screen.
  ScoreKeeper score(course_marks(files));
  PlayResult replay = play_headless(files, script, &score);
  std::string real_screen = screen_text(terminal->screen());
  int status = played;
  if (replay.screen != real_screen || replay.message != outcome.message) {
    err << keys_file << ": error: the replay ends otherwise than the play"
        << (replay.message != outcome.message ? ", with: " + replay.message : std::string()) << "\n"
        << unified_diff(real_screen, replay.screen, "the play", "the replay");
    status = kKitStatusFailed;
  }
  if (parsed.has("--record")) {
    Course course;
    std::string block;
    PlayRecord record;
    if (!load_course_dir(dir, course, error)) {
      err << dir << ": error: " << error << "\n";
      return kKitStatusFailed;
    }
    if (!pack_course_block(course, dir, block, err)) return kKitStatusFailed;
    // The record names the stored lessons, which verify and the page play; sources that
    // stood in for them may end otherwise, and such a record would never verify.
    BlockFiles stored;
    const bool loaded = stored.load(block);
    ScoreKeeper stored_score(loaded ? course_marks(stored) : Marks{});
    PlayResult on_stored = loaded ? play_headless(stored, script, &stored_score) : PlayResult{};
    if (!loaded || on_stored.status != outcome.status || on_stored.message != outcome.message ||
        stored_score.right() != score.right() || stored_score.asked() != score.asked()) {
      err << parsed.value("--record")
          << ": error: not written: the stored lessons, which a play record names, end "
             "otherwise than the sources played; lectern-kit pack them first\n";
      return kKitStatusFailed;
    }
    record.fingerprint = block_fingerprint(block);
    record.name = parsed.value("--name");
    record.status = outcome.status;
    record.message = outcome.message;
    record.matched = score.right();
    record.asked = score.asked();
    record.keys = script;
    if (!replace_file(parsed.value("--record"), play_record_text(record), error)) {
      err << parsed.value("--record") << ": error: cannot write: " << error << "\n";
      return kKitStatusFailed;
    }
  }
  if (expect) {
    // The expectations are written beside the script, in its folder, where a link, a FIFO
    // or a device in their place is refused.
    const std::string stem = stem_of(keys_file);
    CourseFolder beside;
    if (!beside.open(dir_part(stem), error)) {
      err << shown(stem) << ": error: cannot write the expectation: " << error << "\n";
      return kKitStatusFailed;
    }
    for (const auto& [suffix, data] :
         {std::pair<std::string, std::string>{".screen", replay.screen},
          {".outcome", outcome_text(replay)}}) {
      if (!beside.write_file(base_name(stem) + suffix, data, Overwrite::kReplace, error)) {
        err << shown(stem + suffix) << ": error: cannot write the expectation: " << error << "\n";
        return kKitStatusFailed;
      }
    }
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
