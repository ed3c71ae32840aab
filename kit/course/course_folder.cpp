// course_folder.cpp: opening the files of a course folder beneath it, following no link.
#include "kit/course/course_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lessons/lesson_files.h"

namespace lectern {

static const char kLinkRefused[] =
    "a symbolic link, which lectern-kit follows nowhere inside a course folder";
static const char kOutside[] = "a path leading out of the course folder";

// The reason for `err` met on the way to a file of the folder.
static std::string reason(int err) {
  if (err == ELOOP) return kLinkRefused;
  if (err == EXDEV) return kOutside;
  return std::strerror(err);
}

// The components of `path`, without empty ones and ".".
static std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  for (size_t at = 0; at <= path.size();) {
    size_t end = std::min(path.find('/', at), path.size());
    std::string part = path.substr(at, end - at);
    if (!part.empty() && part != ".") parts.push_back(part);
    at = end + 1;
  }
  return parts;
}

// Opens `path` beneath the folder `root` with `flags`, following no link on the way nor at
// its end: the descriptor, or -1 with `error` and errno.
static int open_beneath(int root, const std::string& path, int flags, std::string& error) {
  flags |= O_NOFOLLOW | O_CLOEXEC;
#ifdef SYS_openat2
  // The kernel does it in one call, without a race, where it can (Linux 5.6 and later).
  static bool no_openat2 = false;
  if (!no_openat2) {
    struct open_how how {};
    how.flags = static_cast<uint64_t>(static_cast<unsigned>(flags));
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const std::string p = path.empty() ? "." : path;
    long fd = syscall(SYS_openat2, root, p.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    // ENOTDIR may be a link where a folder is wanted: the walk below tells which.
    int err = errno;
    if (err != ENOSYS && err != EPERM && err != EINVAL && err != E2BIG && err != ENOTDIR) {
      error = reason(err);
      errno = err;
      return -1;
    }
    if (err != ENOTDIR) no_openat2 = true;
  }
#endif
  // One component at a time: each folder opened from the one before, none of them a link.
  std::vector<std::string> parts = components(path);
  if (parts.empty()) parts.push_back(".");
  int dir = root;
  for (size_t i = 0; i < parts.size(); i++) {
    const std::string& part = parts[i];
    int fd = -1, err = EXDEV;
    if (part != "..") {
      const bool last = i + 1 == parts.size();
      fd =
          openat(dir, part.c_str(), last ? flags : O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      err = errno;
      struct stat st;
      if (fd < 0 && fstatat(dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(st.st_mode)) {
        err = ELOOP;
      }
    }
    if (dir != root) close(dir);
    if (fd < 0) {
      error = reason(err);
      errno = err;
      return -1;
    }
    dir = fd;
  }
  return dir;
}

CourseFolder::~CourseFolder() {
  if (fd_ >= 0) close(fd_);
}

bool CourseFolder::open(const std::string& dir, std::string& error) {
  if (fd_ >= 0) close(fd_);
  fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  prefix_ = dir == "." ? "" : dir;
  if (!prefix_.empty() && prefix_.back() != '/') prefix_ += '/';
  // The path of the folder that was opened, not of whatever `dir` names by now.
  char link[64], real[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd_);
  ssize_t n = readlink(link, real, sizeof real - 1);
  if (n > 0) {
    real_path_.assign(real, static_cast<size_t>(n));
  } else if (char* resolved = realpath(dir.empty() ? "." : dir.c_str(), nullptr)) {
    real_path_ = resolved;
    std::free(resolved);
  } else {
    real_path_ = dir;
  }
  return true;
}

int CourseFolder::open_file(const std::string& path, std::string& error) const {
  // O_NONBLOCK keeps a FIFO with no writer from blocking the open; it is refused then.
  int fd = open_beneath(fd_, path, O_RDONLY | O_NONBLOCK | O_NOCTTY, error);
  return fd < 0 ? -1 : keep_if_readable(fd, error);
}

bool CourseFolder::read_file(const std::string& path, std::string& data, std::string& error) const {
  int fd = open_file(path, error);
  if (fd < 0) return false;
  bool ok = read_rest(fd, data, error);
  close(fd);
  return ok;
}

bool CourseFolder::list(const std::string& path, std::vector<std::string>& names,
                        std::string& error) const {
  names.clear();
  int fd = open_beneath(fd_, path, O_RDONLY | O_DIRECTORY, error);
  if (fd < 0) return false;
  DIR* d = fdopendir(fd);
  if (d == nullptr) {
    int err = errno;
    close(fd);
    error = std::strerror(err);
    errno = err;
    return false;
  }
  while (struct dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      names.push_back(e->d_name);
    }
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return true;
}

bool CourseFolder::write_file(const std::string& path, const std::string& data, Overwrite overwrite,
                              std::string& error) const {
  const std::string name = base_name(path);
  if (name.empty() || name == "." || name == "..") {
    error = std::strerror(EISDIR);
    errno = EISDIR;
    return false;
  }
  int dir = open_beneath(fd_, dir_part(path), O_RDONLY | O_DIRECTORY, error);
  if (dir < 0) return false;
  int err = 0;
  mode_t mode = new_file_mode();
  struct stat st;
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (overwrite == Overwrite::kNever) {
      err = EEXIST;  // a link too, even one that points nowhere, is a file that is there
      error = std::strerror(err);
    } else if (S_ISLNK(st.st_mode)) {
      err = ELOOP;
      error = kLinkRefused;
    } else if (S_ISDIR(st.st_mode)) {
      err = EISDIR;
      error = std::strerror(err);
    } else if (!S_ISREG(st.st_mode)) {
      // A FIFO would block the write, a device would take it.
      err = EINVAL;
      error = "not a regular file";
    } else if (overwrite == Overwrite::kInPlace) {
      mode = st.st_mode & 07777;
    }
  }
  bool ok = err == 0 && write_file_at(dir, name, data, overwrite == Overwrite::kNever, mode, error);
  if (err == 0 && !ok) err = errno;
  close(dir);
  errno = err;
  return ok;
}

bool FolderFiles::open(const char* name, TextStream& stream) {
  name = lesson_lookup_name(name);
  if (refused_name(name)) return false;
  std::string error;
  int fd = folder_.open_file(name, error);
  if (fd < 0 && errno == ENOENT) {
    // Courses copied from the PC have upper-case names: look the name up without case.
    std::vector<std::string> names;
    if (!folder_.list("", names, error)) return false;
    for (size_t i = 0; fd < 0 && i < names.size(); i++) {
      if (strcasecmp(names[i].c_str(), name) == 0) fd = folder_.open_file(names[i], error);
    }
  }
  if (fd < 0) return false;
  stream_open_fd(stream, fd);
  return true;
}

}  // namespace lectern
