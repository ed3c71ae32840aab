// folder_watch.h: a folder and one folder inside it watched by inotify for changes that
// matter, through the folder's loss and return.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lectern {

// The inotify watches of a folder and of one folder inside it, which may come later. The
// folder itself may go (removed, moved away, replaced by another of its name): it is then
// lost, and watched again once a folder of its name is there.
class FolderWatch {
 public:
  // Watches `dir` and `inner` (a folder inside it, such as its tests); a change to a
  // name for which `matters` is true is a change.
  FolderWatch(const std::string& dir, std::string inner, bool (*matters)(const std::string&));
  ~FolderWatch() { close_fd(); }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Watches the folder afresh; false with `error` when it cannot be watched.
  bool start(std::string& error);

  // Waits up to `timeout_ms` (-1 without end) for changes that matter, then for the
  // burst they came in to end. True when there were any; false on a timeout, a signal or
  // the folder's loss.
  bool wait(int timeout_ms);

  // Whether every change the last wait found was to `name` in the folder itself.
  bool only_changed(const std::string& name) const {
    return !changed_unknown_ && changed_.size() == 1 && changed_[0] == name;
  }

  // Whether the folder watched is gone from its name: removed, moved, or another there.
  bool lost();

  // Whether a folder is at the name again, looked for from the folder the watch started
  // in (which may itself have been the one replaced).
  bool back();

 private:
  void watch_inner();
  void close_fd();
  bool read_events();

  std::string dir_;
  std::string inner_;
  std::string inner_name_;  // the inner folder's own name in `dir_`
  bool (*matters_)(const std::string&);
  std::string cwd_;  // "" when it could not be told
  std::string path_;
  int fd_ = -1;
  int dir_wd_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  bool lost_ = false;
  std::vector<std::string> changed_;  // the folder's names the last wait found changed
  bool changed_unknown_ = false;      // a change in the inner folder, or events lost
};

}  // namespace lectern
