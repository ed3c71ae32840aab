// file_io.cpp: bounded whole-file reads, and replacement by rename or link.
#include "kit/course/file_io.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/limits.h"

namespace lectern {

static const char kTooLarge[] = "larger than 64 MiB, the most lectern-kit reads";

int keep_if_readable(int fd, std::string& error, bool pipe_ok) {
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

int open_for_reading(const std::string& path, std::string& error, bool pipe_ok) {
  // O_NONBLOCK keeps a FIFO with no writer from blocking the open; it is cleared again.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  return keep_if_readable(fd, error, pipe_ok);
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

// The temporary file being written, which the handlers below remove when a signal ends
// the program: its folder (a descriptor of its own) and its name. Written only while those
// signals are blocked. SIGQUIT (Ctrl-\) ends the program as surely as the others.
static const int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr size_t kCleanupCount = sizeof kCleanupSignals / sizeof kCleanupSignals[0];
static char temp_name[NAME_MAX + 1];
static volatile sig_atomic_t temp_dir = -1;
static struct sigaction saved_actions[kCleanupCount];

extern "C" void remove_temp_and_die(int sig) {
  if (temp_dir >= 0) unlinkat(temp_dir, temp_name, 0);
  // The signal stays blocked until this handler returns; then its default action ends
  // the program as if no handler had been there.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(sig, &dfl, nullptr);
  raise(sig);
}

// Holds a new temporary file named after `name` in the folder open as `dir_fd` for as long
// as it lives, removing it on the way out unless kept; an interrupt, hang-up, quit or
// termination meanwhile removes it too. A signal the program ignores, or handles itself
// (watch ends its round and then stops), is left to it: the file goes on the way out.
class TempFile {
 public:
  TempFile(int dir_fd, const std::string& name) {
    // The temporary name is bounded whatever the final one, so that any name the system
    // takes can be written: a long one lends it only its start, cut at a character.
    const size_t most = static_cast<size_t>(kTempNameStem);
    size_t stem = name.size() < most ? name.size() : most;
    while (stem > 0 && stem < name.size() && (name[stem] & 0xC0) == 0x80) stem--;
    const std::string templ = "." + name.substr(0, stem) + ".";
    sigset_t block;
    sigemptyset(&block);
    for (int sig : kCleanupSignals) sigaddset(&block, sig);
    sigprocmask(SIG_BLOCK, &block, &old_mask_);
    dir_ = fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
    int saved = errno;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int tries = 0; dir_ >= 0 && fd_ < 0 && tries < 100; tries++) {
      std::string candidate = templ;
      unsigned long r = random_bits();
      for (int i = 0; i < 6; i++, r /= 62) candidate += kLetters[r % 62];
      std::memcpy(temp_name, candidate.c_str(), candidate.size() + 1);
      fd_ = openat(dir_, temp_name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      saved = errno;
      if (fd_ < 0 && saved != EEXIST) break;
    }
    if (fd_ >= 0) {
      temp_dir = dir_;
      struct sigaction action {};
      action.sa_handler = remove_temp_and_die;
      sigemptyset(&action.sa_mask);
      for (size_t i = 0; i < kCleanupCount; i++) {
        sigaction(kCleanupSignals[i], nullptr, &saved_actions[i]);
        if ((saved_actions[i].sa_flags & SA_SIGINFO) == 0 &&
            saved_actions[i].sa_handler == SIG_DFL) {
          sigaction(kCleanupSignals[i], &action, nullptr);
        }
      }
    } else if (dir_ >= 0) {
      close(dir_);
      dir_ = -1;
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
    if (!kept_) unlinkat(dir_, temp_name, 0);
    temp_dir = -1;
    close(dir_);
    for (size_t i = 0; i < kCleanupCount; i++) {
      sigaction(kCleanupSignals[i], &saved_actions[i], nullptr);
    }
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  const char* name() const { return temp_name; }
  // Closes the file; false with errno set when that fails.
  bool close_file() {
    fd_open_ = false;
    return close(fd_) == 0;
  }
  // The file has been renamed into place: nothing to remove.
  void keep() { kept_ = true; }

 private:
  // Bits for a temporary name that no other run picks at the same moment.
  static unsigned long random_bits() {
    static unsigned long long state = 0;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    state = state * 6364136223846793005ull + static_cast<unsigned long long>(ts.tv_nsec) +
            static_cast<unsigned long long>(getpid()) * 1442695040888963407ull + 1;
    return state >> 16;
  }
  int dir_ = -1;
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

bool write_file_at(int dir_fd, const std::string& name, const std::string& data, bool never,
                   mode_t mode, std::string& error) {
  TempFile temp(dir_fd, name);
  if (temp.fd() < 0) {
    error = std::strerror(errno);
    return false;
  }
  // A new file's contents never run with its owner's or group's rights: the kernel drops
  // the set-user-ID and set-group-ID bits when anyone else writes a file, and so does this.
  mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
  bool ok = fchmod(temp.fd(), mode) == 0 && write_all(temp.fd(), data) && fsync(temp.fd()) == 0;
  int saved = errno;
  if (!temp.close_file() && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && never) {
    // A link, unlike a rename, fails when the name is taken; the temporary name then goes.
    if (linkat(dir_fd, temp.name(), dir_fd, name.c_str(), 0) != 0) {
      ok = false;
      saved = errno;
    }
  } else if (ok) {
    // A rename replaces whatever has the name, a symbolic link too, and follows nothing.
    if (renameat(dir_fd, temp.name(), dir_fd, name.c_str()) == 0) {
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

mode_t new_file_mode() {
  mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

// Whether what `st` describes is written into rather than replaced: a device or a pipe.
static bool written_into(const struct stat& st) {
  return S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

int open_named_output(const std::string& path, std::string& error) {
  struct stat st;
  bool there = lstat(path.c_str(), &st) == 0;
  if (there && S_ISLNK(st.st_mode)) {
    struct stat target;
    if (stat(path.c_str(), &target) == 0 && written_into(target)) {
      int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) error = std::strerror(errno);
      return fd;
    }
    // A link to a file is replaced, never written through.
    if (unlink(path.c_str()) != 0) {
      error = std::strerror(errno);
      return -1;
    }
  }
  int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) error = std::strerror(errno);
  return fd;
}

bool write_file(const std::string& path, const std::string& data, Overwrite overwrite,
                std::string& error) {
  struct stat st;
  bool there = lstat(path.c_str(), &st) == 0;
  if (there && overwrite == Overwrite::kNever) {
    error = std::strerror(EEXIST);
    errno = EEXIST;
    return false;
  }
  // A device or a pipe (such as /dev/null, /dev/stdout or a FIFO), or a link to one, is
  // written into, as the shell's ">" would: a rename would put a regular file in its place.
  struct stat target;
  if (there && (written_into(st) || (S_ISLNK(st.st_mode) && stat(path.c_str(), &target) == 0 &&
                                     written_into(target)))) {
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      error = std::strerror(errno);
      return false;
    }
    return write_all_and_close(fd, data, error);
  }
  // Anything else, a symbolic link included, is replaced by the new file; in place, a
  // regular file keeps its permissions.
  mode_t mode = new_file_mode();
  if (there && overwrite == Overwrite::kInPlace && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
  const std::string dir = dir_part(path);
  int dir_fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  bool ok =
      write_file_at(dir_fd, base_name(path), data, overwrite == Overwrite::kNever, mode, error);
  int saved = errno;
  close(dir_fd);
  errno = saved;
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
