// folder_watch.cpp: inotify on a folder and its inner folder, the folder's loss told by its
// identity.
#include "kit/course/folder_watch.h"

#include <limits.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/limits.h"
#include "kit/course/file_io.h"
#include "kit/formats/path_names.h"

namespace lectern {

namespace {

// Watches a folder and one folder inside it through a single inotify descriptor, and reports which
// names changed. start() opens the descriptor and records the folder's device and inode; wait()
// polls it and lets read_events() fill changed_, changed_unknown_ and lost_. lost() compares the
// recorded identity with what the path names now, so start() has to succeed before either is used.
constexpr uint32_t kEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB;
constexpr uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

FolderWatch::FolderWatch(const std::string& dir, std::string inner,
                         bool (*matters)(const std::string&))
    : dir_(dir), inner_(std::move(inner)), inner_name_(base_name(inner_)), matters_(matters) {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) != nullptr) cwd_ = cwd;
  // By its whole path: "." stays the folder removed for as long as it is the current one.
  path_ = dir_[0] == '/' || cwd_.empty() ? dir_ : cwd_ + "/" + dir_;
}

bool FolderWatch::start(std::string& error) {
  close_fd();
  lost_ = false;
  struct stat st;
  fd_ = inotify_init1(IN_CLOEXEC);
  // The order matters for the message: evaluation stops at the first call that fails, so errno is
  // still that call's.
  if (fd_ < 0 || stat(dir_.c_str(), &st) != 0 ||
      (dir_wd_ = inotify_add_watch(fd_, dir_.c_str(), kEvents | kSelfEvents)) < 0) {
    error = std::strerror(errno);
    return false;
  }
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  watch_inner();
  return true;
}

bool FolderWatch::wait(int timeout_ms) {
  bool changed = false;
  changed_.clear();
  changed_unknown_ = false;
  for (int wait_ms = timeout_ms;; wait_ms = kWatchSettleMillis) {
    struct pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return changed && !lost();
    changed = read_events() || changed;
    if (!changed) wait_ms = timeout_ms;
  }
}

bool FolderWatch::lost() {
  struct stat st;
  // Once set, the loss stays until start() clears it. Device and inode together tell a new folder
  // of the same name from the one watched.
  lost_ = lost_ || stat(path_.c_str(), &st) != 0 || st.st_dev != dev_ || st.st_ino != ino_;
  return lost_;
}

bool FolderWatch::back() {
  // A relative dir_ resolves against the current directory, which may be a removed folder, so the
  // path is entered anew. This moves the whole process.
  if (!cwd_.empty() && chdir(cwd_.c_str()) != 0) return false;
  return is_directory(dir_);
}

void FolderWatch::watch_inner() {
  // The result is ignored because the inner folder may not exist yet; read_events() calls this
  // again when a directory of its name turns up.
  inotify_add_watch(fd_, inner_.c_str(), kEvents);
}

void FolderWatch::close_fd() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool FolderWatch::read_events() {
  alignas(struct inotify_event) char buffer[16384];
  // The descriptor is blocking, so this is called only after poll() reports input. One read may
  // return several events.
  ssize_t n = read(fd_, buffer, sizeof buffer);
  bool changed = false;
  for (ssize_t at = 0; n > 0 && at < n;) {
    const auto* e = reinterpret_cast<const struct inotify_event*>(buffer + at);
    std::string name = e->len > 0 ? e->name : "";
    if (name == inner_name_ && (e->mask & IN_ISDIR) != 0) watch_inner();
    if (e->wd == dir_wd_ && (e->mask & (kSelfEvents | IN_IGNORED)) != 0) lost_ = true;
    const bool lost_events = (e->mask & IN_Q_OVERFLOW) != 0;
    const bool matters = matters_(name);
    // A name from the inner folder could equal one in the outer folder, so it is not listed but
    // makes the change unknown, as an overflowed queue does.
    if (lost_events || (matters && e->wd != dir_wd_)) {
      changed_unknown_ = true;
    } else if (matters && std::find(changed_.begin(), changed_.end(), name) == changed_.end()) {
      changed_.push_back(name);
    }
    changed = changed || matters || lost_events;
    // len counts the padding after the name: a 16-byte header with len 16 puts the next event 32
    // bytes on.
    at += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
  }
  return changed;
}

}  // namespace lectern
