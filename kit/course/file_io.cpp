// file_io.cpp: bounded whole-file reads, and replacement by rename or link.
#include "kit/course/file_io.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/limits.h"

namespace lectern {

static const char kTooLarge[] = "larger than 64 MiB, the most lectern-kit reads";

int open_for_reading(const std::string& path, std::string& error, bool pipe_ok) {
  // O_NONBLOCK keeps a FIFO with no writer from blocking the open; it is cleared again.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    error = std::strerror(EISDIR);
  } else if (!S_ISREG(st.st_mode) && !(pipe_ok && S_ISFIFO(st.st_mode))) {
    error = pipe_ok ? "not a regular file or a pipe" : "not a regular file";
  } else if (S_ISREG(st.st_mode) && st.st_size > kMaxInputBytes) {
    error = kTooLarge;
  } else {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
  close(fd);
  return -1;
}

bool read_rest(int fd, std::string& data, std::string& error) {
  // Read straight into `data`, sized once by the length of a regular file; a file that
  // grows meanwhile, or that tells no length (a pipe), takes more rounds, up to the cap.
  struct stat st;
  const bool sized =
      fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxInputBytes;
  size_t have = 0;
  data.resize(sized ? static_cast<size_t>(st.st_size) + 1 : 65536);
  for (;;) {
    if (have == data.size()) data.resize(data.size() * 2);
    ssize_t n = read(fd, data.data() + have, data.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      data.resize(have);
      return false;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
    if (have > static_cast<size_t>(kMaxInputBytes)) {
      error = kTooLarge;
      data.clear();
      return false;
    }
  }
  data.resize(have);
  return true;
}

bool read_whole_file(const std::string& path, std::string& data, std::string& error) {
  int fd = open_for_reading(path, error);
  if (fd < 0) return false;
  bool ok = read_rest(fd, data, error);
  close(fd);
  return ok;
}

static mode_t current_umask() {
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}

// The temporary file being written, which the handlers below remove when a signal ends
// the program. Written only while those signals are blocked.
static const int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
static char temp_path[PATH_MAX];
static volatile sig_atomic_t temp_set = 0;
static struct sigaction saved_actions[3];

extern "C" void remove_temp_and_die(int sig) {
  if (temp_set) unlink(temp_path);
  // The signal stays blocked until this handler returns; then its default action ends
  // the program as if no handler had been there.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(sig, &dfl, nullptr);
  raise(sig);
}

// Holds a temporary file made from `templ` (its XXXXXX filled in) for as long as it lives,
// removing it on the way out unless kept; an interrupt, hang-up or termination meanwhile
// removes it too. A signal the program ignores stays ignored.
class TempFile {
 public:
  explicit TempFile(const std::string& templ) {
    if (templ.size() >= sizeof temp_path) {
      errno = ENAMETOOLONG;
      return;
    }
    sigset_t block;
    sigemptyset(&block);
    for (int sig : kCleanupSignals) sigaddset(&block, sig);
    sigprocmask(SIG_BLOCK, &block, &old_mask_);
    std::memcpy(temp_path, templ.c_str(), templ.size() + 1);
    fd_ = mkstemp(temp_path);
    int saved = errno;
    if (fd_ >= 0) {
      temp_set = 1;
      struct sigaction action {};
      action.sa_handler = remove_temp_and_die;
      sigemptyset(&action.sa_mask);
      for (size_t i = 0; i < 3; i++) {
        sigaction(kCleanupSignals[i], nullptr, &saved_actions[i]);
        if (saved_actions[i].sa_handler != SIG_IGN) {
          sigaction(kCleanupSignals[i], &action, nullptr);
        }
      }
    }
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    errno = saved;
  }
  ~TempFile() {
    if (fd_ < 0) return;
    sigset_t block;
    sigemptyset(&block);
    for (int sig : kCleanupSignals) sigaddset(&block, sig);
    sigprocmask(SIG_BLOCK, &block, nullptr);
    if (fd_open_) close(fd_);
    if (!kept_) unlink(temp_path);
    temp_set = 0;
    for (size_t i = 0; i < 3; i++) sigaction(kCleanupSignals[i], &saved_actions[i], nullptr);
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  const char* path() const { return temp_path; }
  // Closes the file; false with errno set when that fails.
  bool close_file() {
    fd_open_ = false;
    return close(fd_) == 0;
  }
  // The file has been renamed into place: nothing to remove.
  void keep() {
    kept_ = true;
    temp_set = 0;
  }

 private:
  int fd_ = -1;
  bool fd_open_ = true;
  bool kept_ = false;
  sigset_t old_mask_;
};

// Writes all of `data` to `fd`; false with errno set when a write fails.
static bool write_all(int fd, const std::string& data) {
  for (size_t done = 0; done < data.size();) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes `data` straight into the file open for writing as `fd`, closing it.
static bool write_all_and_close(int fd, const std::string& data, std::string& error) {
  bool ok = write_all(fd, data);
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    error = std::strerror(saved);
    errno = saved;
  }
  return ok;
}

bool write_file(const std::string& path, const std::string& data, Overwrite overwrite,
                std::string& error) {
  // A device or a pipe (such as /dev/null, /dev/stdout or a FIFO) is written into, as the
  // shell's ">" would: a rename would put a regular file in its place.
  struct stat existing;
  if (overwrite != Overwrite::kNever && stat(path.c_str(), &existing) == 0 &&
      !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      error = std::strerror(errno);
      return false;
    }
    return write_all_and_close(fd, data, error);
  }
  // In place, a symbolic link is followed and the file it names is the one replaced.
  std::string target = path;
  mode_t mode = 0666 & ~current_umask();
  if (overwrite == Overwrite::kInPlace) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
    struct stat st;
    if (stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
  }
  TempFile temp(dir_part(target) + "." + base_name(target) + ".XXXXXX");
  if (temp.fd() < 0) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = fchmod(temp.fd(), mode) == 0 && write_all(temp.fd(), data) && fsync(temp.fd()) == 0;
  int saved = errno;
  if (!temp.close_file() && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && overwrite == Overwrite::kNever) {
    // A link, unlike a rename, fails when the name is taken; the temporary name then goes.
    if (link(temp.path(), target.c_str()) != 0) {
      ok = false;
      saved = errno;
    }
  } else if (ok) {
    if (rename(temp.path(), target.c_str()) == 0) {
      temp.keep();
    } else {
      ok = false;
      saved = errno;
    }
  }
  if (!ok) {
    error = std::strerror(saved);
    errno = saved;
  }
  return ok;
}

bool replace_file(const std::string& path, const std::string& data, std::string& error) {
  return write_file(path, data, Overwrite::kReplace, error);
}

std::string base_name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string dir_part(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ends_with_no_case(std::string_view name, std::string_view suffix) {
  return name.size() > suffix.size() &&
         strncasecmp(name.data() + name.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

}  // namespace lectern
