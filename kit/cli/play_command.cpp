// play_command.cpp: lectern-kit play, the player started in a course folder.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "kit/cli/subcommands.h"
#include "kit/play/play_bookmark.h"

namespace lectern {

static const char kPlayHelp[] =
    "Usage: lectern-kit play NAME | DIR\n"
    "Starts the player on this terminal in a course folder, so that nobody has to go there\n"
    "first. A NAME without a slash is a course installed with lectern, such as demo; a DIR\n"
    "with a slash (./mine for a folder here), or . or .., is any course folder. The player\n"
    "is the lectern beside this lectern-kit; its closing message and exit status are the\n"
    "run's.\n"
    "A play left before its end (Ctrl-C) is offered the next time, to resume at the lesson\n"
    "where it was left; its bookmark is kept in $XDG_STATE_HOME/lectern (by default\n"
    "~/.local/state/lectern) until the play ends. A course changed since starts again.\n";

static bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder of this program, with its slash, or "" when the system does not tell.
static std::string own_folder() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string exe(path, static_cast<size_t>(n));
  return exe.substr(0, exe.rfind('/') + 1);
}

// The installed courses: the installed layout's share folder seen from bin, or in the
// build tree the courses folder beside the programs. "" when neither is there.
static std::string installed_courses(const std::string& folder) {
  for (const char* relative : {LECTERN_COURSES_FROM_BIN, "courses"}) {
    std::string dir = folder + relative;
    if (is_directory(dir)) return dir;
  }
  return "";
}

// The names of the course folders in `dir`, sorted, joined by ", ".
static std::string course_names(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = dir.empty() ? nullptr : opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      std::string path = dir;
      path += '/';
      path += name;
      if (name[0] != '.' && is_directory(path)) names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  }
  return joined.empty() ? "none" : joined;
}

int kit_play(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  KitArgs parsed;
  int parsing = parse_kit_args(args, "play", kPlayHelp, {}, parsed, out, err);
  if (parsing != kKitGoOn) return parsing;
  if (parsed.operands.size() > 1) return usage_error(err, "play", "one course only");
  const std::string course = parsed.operands.empty() ? "" : parsed.operands[0];
  const std::string folder = own_folder();
  if (folder.empty()) {
    err << "lectern-kit play: cannot tell where lectern-kit is, so neither the player nor the "
           "installed courses can be found\n";
    return kKitStatusFailed;
  }
  const std::string installed = installed_courses(folder);
  if (course.empty()) {
    return usage_error(err, "play",
                       "name a course (installed: " + course_names(installed) + ") or a folder");
  }

  std::string dir = course;
  if (course.find('/') == std::string::npos && course != "." && course != "..") {
    dir = installed + "/" + course;
    if (installed.empty() || !is_directory(dir)) {
      err << "lectern-kit play: no installed course '" << course
          << "' (installed: " << course_names(installed)
          << "); a folder is named with a slash, as ./" << course << "\n";
      return kKitStatusFailed;
    }
  }
  if (chdir(dir.c_str()) != 0) {
    err << dir << ": error: cannot play the course there: " << std::strerror(errno) << "\n";
    return kKitStatusFailed;
  }
  prepare_bookmark(err);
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

}  // namespace lectern
