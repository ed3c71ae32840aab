// course_folder.h: a course folder opened once, and every file the kit finds in it opened
// beneath it, following no link, so that a course can never lead the kit outside it.
#pragma once

#include <string>
#include <vector>

#include "base/files.h"
#include "kit/course/file_io.h"

namespace lectern {

// A course folder, opened once: a link naming the folder itself is followed then, and no
// link inside it ever after. A path in it ("tests/a.keys") is taken one component at a
// time from the folder's descriptor (openat2 beneath it where the kernel has it): a
// component that is a symbolic link or "..", a file that is no regular file (a FIFO, a
// device) or one too large is refused, with the reason as `error`. Every sub-command that
// reads or writes files it finds in a course (lessons, config.lsn, tests, expectations,
// stored lessons, a site's files) goes through one.
class CourseFolder {
 public:
  CourseFolder() = default;
  ~CourseFolder();
  CourseFolder(const CourseFolder&) = delete;
  CourseFolder& operator=(const CourseFolder&) = delete;

  // Opens the folder `dir` ("" or "." for the current one). False with `error`.
  bool open(const std::string& dir, std::string& error);
  // The folder's descriptor, or -1 before open.
  int fd() const { return fd_; }
  // The folder as named, "" or ending in "/": what a message puts before a path in it.
  const std::string& prefix() const { return prefix_; }
  // The folder's absolute path as resolved at open, without a final "/".
  const std::string& real_path() const { return real_path_; }

  // Opens the regular file `path` in the folder for reading: its descriptor, or -1 with
  // `error`.
  int open_file(const std::string& path, std::string& error) const;
  // Reads the whole regular file `path` in the folder (at most kMaxInputBytes).
  bool read_file(const std::string& path, std::string& data, std::string& error) const;
  // The names in the folder `path` of the folder ("" the folder itself), sorted, without
  // "." and "..". False with `error`; errno is ENOENT when there is no such folder.
  bool list(const std::string& path, std::vector<std::string>& names, std::string& error) const;
  // Writes `data` as the file `path` in the folder, through a temporary file beside it
  // renamed into place. Refused: a link on the way or at `path`, or anything there that is
  // no regular file (a FIFO, a device, a folder); with Overwrite::kNever, any file there
  // (errno EEXIST). With kInPlace the file keeps its permissions.
  bool write_file(const std::string& path, const std::string& data, Overwrite overwrite,
                  std::string& error) const;

 private:
  int fd_ = -1;
  std::string prefix_;
  std::string real_path_;
};

// The player's files from a course folder (config.lsn, charset.lsn, stored lessons),
// looked up the player's way (a drive letter ignored, a name holding "/" or "\\" refused,
// the exact name first, then without regard to case) and each opened beneath the folder:
// a link there is no file the player can open, as in every other sub-command.
class FolderFiles : public LessonFiles {
 public:
  // `folder` is open and outlives this.
  explicit FolderFiles(const CourseFolder& folder) : folder_(folder) {}
  bool open(const char* name, TextStream& stream) override;

 private:
  const CourseFolder& folder_;
};

}  // namespace lectern
