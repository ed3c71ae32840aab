// play_command.cpp: lectern-kit play, a course played on this terminal from its folder.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kit/cli/course_names.h"
#include "kit/cli/subcommands.h"
#include "kit/course/course.h"
#include "kit/course/course_folder.h"
#include "kit/course/source_notes.h"
#include "kit/play/headless_play.h"
#include "kit/play/key_script.h"
#include "kit/play/play_bookmark.h"
#include "player/player.h"
#include "terminal/terminal_console.h"
#include "terminal/terminal_question.h"

namespace lectern {

static const char kPlayHelp[] =
    "Usage: lectern-kit play NAME | DIR\n"
    "Plays a course on this terminal, so that nobody has to go to its folder first. A NAME\n"
    "without a slash is a course installed with lectern, such as demo; a DIR with a slash\n"
    "(./mine for a folder here), or . or .., is any course folder. In a folder, a lesson\n"
    "with a source (.lesson) is played from it, packed in memory, and the others from their\n"
    "stored lessons (.x); standard error then tells which sources were played, and of each\n"
    "stored lesson older than its source. An installed course, and a folder of stored\n"
    "lessons alone, are played by the lectern beside this lectern-kit. The closing message\n"
    "and exit status are the player's.\n"
    "A play of stored lessons left before its end (Ctrl-C) is offered the next time, to\n"
    "resume at the lesson where it was left (one key answers, in the course's language);\n"
    "its bookmark is kept in $XDG_STATE_HOME/lectern (by default ~/.local/state/lectern)\n"
    "until the play ends. A course changed since starts again. While a play runs, another\n"
    "play of the course is told so and may play without a bookmark.\n";

// Plays the course `dir`, whose lessons `course` holds, with its sources packed in memory.
static int play_sources(const std::string& dir, const Course& course, std::ostream& out,
                        std::ostream& err) {
  // The player reads its lessons from files, while course serves the notes below.
  CourseFiles files;
  std::string error;
  if (!files.load(dir, error)) {
    err << dir << ": error: " << error << "\n";
    return kKitStatusFailed;
  }
  // Told after the play, which clears the screen: the author sees which text was played.
  // An interrupt ends the play at once, and the terminal's handler says it then.
  bool stored_too = false;
  for (const Lesson& lesson : course.lessons) stored_too = stored_too || !lesson.is_source;
  std::ostringstream note;
  note << "lectern-kit play: played the sources " << source_names(course) << ", packed in memory"
       << (stored_too ? ", and the stored lessons of the others" : "") << "\n";
  // For intro.lesson, the cut at the last dot and the new suffix give intro.x.
  for (const std::string& source : sources_newer_than_stored(course)) {
    std::string stored = source.substr(0, source.rfind('.')) + ".x";
    note << "lectern-kit play: " << shown(stored) << " is older than " << shown(source)
         << ", which was played; the player shows the old text until lectern-kit pack "
         << shown(source) << " stores it\n";
  }
  // set_parting_note gets a bare pointer and a length. notes is a named string declared ahead of
  // terminal, so its characters stay valid until after the terminal is destroyed; a pointer into
  // note.str() itself would dangle at once.
  const std::string notes = note.str();
  auto ps = std::make_unique<PlayerState>();
  auto terminal = std::make_unique<TerminalConsole>();
  terminal->set_parting_note(notes.data(), static_cast<int>(notes.size()));
  ps->console = terminal.get();
  ps->files = &files;
  FatalError outcome = run_player(*ps);
  // write_outcome writes to standard output itself, so what either stream still buffers has to go
  // out first, or it could land after the closing message.
  out.flush();
  std::cout.flush();
  write_configuration_note(*ps, "lectern-kit");
  int status = write_outcome(outcome, "lectern-kit");
  write_fault_place(*ps, outcome);
  err << notes;
  return status;
}

// Whether the player may start in the folder `dir`: no stored lesson, config.lsn or
// charset.lsn there is a link, which could lead it out of the course; false after telling
// `err`. A link put in after this check is the player's to follow, as it opens files.
static bool no_links_for_the_player(const std::string& dir, const Course& course,
                                    std::ostream& err) {
  CourseFolder folder;
  std::string error;
  if (!folder.open(dir, error)) {
    err << dir << ": error: cannot play the course there: " << error << "\n";
    return false;
  }
  for (const std::string& e : course.entries) {
    if (!is_stored_name(e) && strcasecmp(e.c_str(), "config.lsn") != 0 &&
        strcasecmp(e.c_str(), kCharsetFileName) != 0) {
      continue;
    }
    struct stat st;
    if (fstatat(folder.fd(), e.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
      err << dir << ": error: cannot play the course there: " << shown(e)
          << " is a symbolic link, which lectern-kit follows nowhere inside a course folder\n";
      return false;
    }
  }
  return true;
}

// lectern-kit play, on its arguments read.
static int play_work(const KitArgs& parsed, std::ostream& out, std::ostream& err) {
  if (parsed.operands.size() > 1) return usage_error(err, "play", "one course only");
  const std::string folder = own_folder();
  if (folder.empty()) {
    err << "lectern-kit play: cannot tell where lectern-kit is, so neither the player nor the "
           "installed courses can be found\n";
    return kKitStatusFailed;
  }
  if (parsed.operands.empty()) {
    return usage_error(err, "play",
                       "name a course (installed: " + installed_course_names() + ") or a folder");
  }
  std::string dir;
  int found = find_course(parsed.operands[0], "play", dir, err);
  if (found != kKitGoOn) return found;
  Course course;
  std::string error;
  if (!load_course_dir(dir, course, error)) {
    err << dir << ": error: cannot play the course there: " << error << "\n";
    return kKitStatusFailed;
  }
  // An installed course is played as installed, from its stored lessons.
  const bool named = dir != parsed.operands[0];
  if (!named && !source_names(course).empty()) return play_sources(dir, course, out, err);
  if (!named && !no_links_for_the_player(dir, course, err)) return kKitStatusFailed;
  if (chdir(dir.c_str()) != 0) {
    err << dir << ": error: cannot play the course there: " << std::strerror(errno) << "\n";
    return kKitStatusFailed;
  }
  // Declining to play beside a running play of the course is the learner's choice, said
  // on the terminal: nothing more to tell.
  if (!prepare_bookmark(err, ask_one_key)) return kKitStatusFailed;
  // The player ignores arguments; it plays the folder it starts in.
  const std::string player = folder + "lectern";
  out.flush();
  std::cout.flush();
  char* const argv[] = {const_cast<char*>("lectern"), nullptr};
  execv(player.c_str(), argv);
  err << "lectern-kit play: cannot start the player " << player << ": " << std::strerror(errno)
      << "\n";
  return kKitStatusFailed;
}

extern const Subcommand kPlayCommand = {
    .name = "play",
    .summary = "play a course on this terminal: an installed one, or a folder",
    .help = kPlayHelp,
    .run = play_work,
};

int kit_play(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return run_subcommand(kPlayCommand, args, out, err);
}

}  // namespace lectern
