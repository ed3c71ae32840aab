// kit_files.cpp: whole-file reads and replacement by rename.
#include "kit/kit_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace lectern {

// Reads files whole through a descriptor and replaces them by way of a temporary file. A whole
// read opens the path, drains the descriptor and closes it; a replacement writes, syncs and closes
// the new file before renaming it. Failures come back as the text of errno.
int open_for_reading(const std::string& path, std::string& error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  struct stat st;
  // Opening a directory read-only succeeds, so it has to be detected here.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    error = std::strerror(EISDIR);
    return -1;
  }
  return fd;
}

bool read_rest(int fd, std::string& data, std::string& error) {
  // Read straight into `data`, sized once by the length of a regular file; a file that
  // grows meanwhile, or that tells no length (a pipe), takes more rounds.
  struct stat st;
  const bool sized = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  size_t have = 0;
  // The extra byte leaves room for the read that finds the end: a 100-byte file gets 101, and no
  // doubling follows.
  data.resize(sized ? static_cast<size_t>(st.st_size) + 1 : 65536);
  for (;;) {
    // A read into no room would return 0 and pass for the end of the file.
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
  // The mask can be read only by setting it, so it is put straight back.
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}

bool replace_file(const std::string& path, const std::string& data, std::string& error) {
  // Rename works only within one file system, hence the same directory: "a/x" goes through
  // "a/.x.XXXXXX".
  std::string templ = dir_part(path) + "." + base_name(path) + ".XXXXXX";
  std::vector<char> name(templ.begin(), templ.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // mkstemp creates the file with mode 0600; a umask of 022 makes it 0644.
  bool ok = fchmod(fd, 0666 & ~current_umask()) == 0;
  size_t done = 0;
  while (ok && done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (ok) ok = fsync(fd) == 0;
  // The close and unlink below may change errno, so the first failure's reason is kept.
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && rename(name.data(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    unlink(name.data());
    error = std::strerror(saved);
  }
  return ok;
}

std::string base_name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string dir_part(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace lectern
