// play_bookmark.cpp: the kit's state folder, a course's identity, the offer to resume a play.
#include "kit/play/play_bookmark.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/shown_text.h"
#include "lessons/lesson_files.h"
#include "player/bookmark.h"

namespace lectern {

namespace {

// The whole of the regular file `name` in `dir`; false when it cannot be read.
bool read_whole(int dir, const char* name, std::string& bytes) {
  int fd = openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  bytes.clear();
  char chunk[65536];
  for (ssize_t got = 1; ok && got > 0;) {
    got = read(fd, chunk, sizeof chunk);
    if (got < 0) ok = false;
    if (got > 0) bytes.append(chunk, static_cast<size_t>(got));
  }
  close(fd);
  return ok;
}

bool stored_lesson_name(const std::string& name) {
  return name.size() > 2 && name[name.size() - 2] == '.' &&
         (name.back() == 'x' || name.back() == 'X');
}

// Makes `path` and the folders above it, for the user alone.
bool make_folders(const std::string& path) {
  for (size_t at = 1; at <= path.size(); at++) {
    if (at < path.size() && path[at] != '/') continue;
    if (mkdir(path.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Asks `question` on the terminal; true unless the answer begins with n or N (Enter alone
// and a terminal that closes take the offer).
bool ask_on_terminal(int tty, const std::string& question) {
  if (write(tty, question.data(), question.size()) != static_cast<ssize_t>(question.size())) {
    return true;
  }
  char answer[256];
  ssize_t got = read(tty, answer, sizeof answer);
  return got <= 0 || (answer[0] != 'n' && answer[0] != 'N');
}

}  // namespace

std::string bookmark_folder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/lectern";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/lectern";
  return "";
}

std::string course_identity(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return "";
  std::vector<std::string> names;
  if (DIR* d = fdopendir(dup(fd))) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "config.lsn" || stored_lesson_name(name)) names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  auto add = [&h](const std::string& bytes) {
    for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // Then the length, so that where one name or file ends and the next begins counts too.
    for (size_t n = bytes.size(); n > 0; n >>= 8) h = (h ^ (n & 0xFF)) * 1099511628211ull;
    h = (h ^ 0x100) * 1099511628211ull;
  };
  std::string bytes;
  for (const std::string& name : names) {
    if (!read_whole(fd, name.c_str(), bytes)) continue;  // a folder named *.x, say
    add(name);
    add(bytes);
  }
  close(fd);
  char hex[17];
  (void)std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

void prepare_bookmark(std::ostream& err) {
  const std::string folder = bookmark_folder();
  const std::string identity = course_identity(".");
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (folder.empty() || identity.empty() || tty < 0 || !make_folders(folder)) {
    if (tty >= 0) close(tty);
    return;
  }
  const std::string path = folder + "/" + identity + ".bookmark";
  std::string bytes;
  if (read_whole(AT_FDCWD, path.c_str(), bytes) && !bytes.empty()) {
    DirectoryFiles files(AT_FDCWD);
    auto ps = std::make_unique<PlayerState>();
    ps->files = &files;
    auto screen = std::make_unique<ScreenRecord>();
    const char* refused = nullptr;
    if (!bookmark_read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), *ps,
                       *screen, &refused)) {
      err << "lectern-kit play: the bookmark of this course's last play cannot be used (" << refused
          << "), so the course starts again\n";
      unlink(path.c_str());
    } else {
      // The lesson as its author names it: without the ".x" that opening adds.
      ps->lesson_name[std::strlen(ps->lesson_name) - 2] = '\0';
      char lesson[kShownTextSize];
      shown_text(lesson, sizeof lesson, ps->lesson_name);
      std::string question = "A play of this course was left at the lesson " + std::string(lesson) +
                             ". Resume it there? [Y/n] ";
      if (!ask_on_terminal(tty, question)) unlink(path.c_str());
    }
  }
  close(tty);
  setenv("LECTERN_BOOKMARK", path.c_str(), 1);
}

}  // namespace lectern
