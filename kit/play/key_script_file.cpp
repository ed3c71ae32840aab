// key_script_file.cpp: a key file checked through, then rewound, or kept when it is a pipe.
#include "kit/play/key_script_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kit/course/file_io.h"

namespace lectern {

// Checks a key script whole before a play uses it. open runs one reader through to the end; a
// regular file is then rewound for the play's reader, while other input is first read into script_
// and replayed from memory. After a failed open, fd_ is -1 again.
KeyScriptFile::~KeyScriptFile() {
  if (fd_ >= 0) close(fd_);
}

bool KeyScriptFile::open(const std::string& path, std::string& error) {
  error.clear();
  std::string reason;
  fd_ = open_for_reading(path, reason, true);
  struct stat st;
  rereadable_ = fd_ >= 0 && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  if (fd_ >= 0 && !rereadable_ && !read_rest(fd_, script_, reason)) {
    close(fd_);
    fd_ = -1;
  }
  if (fd_ >= 0) {
    std::unique_ptr<KeyScriptReader> check = reader();
    for (ScriptedKey k; check->next(k);) {
    }
    if (!check->read_error().empty()) {
      reason = check->read_error();
    } else if (check->failed()) {
      error = format_diagnostic(path, check->fault());
    } else if (rereadable_ && lseek(fd_, 0, SEEK_SET) != 0) {
      // The check left the descriptor at the end and the next reader starts where it stands, so a
      // file that cannot be rewound fails the open.
      reason = std::strerror(errno);
    }
  }
  if (!reason.empty()) error = path + ": error: cannot read: " + reason;
  if (error.empty()) return true;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  return false;
}

std::unique_ptr<KeyScriptReader> KeyScriptFile::reader() const {
  return rereadable_ ? std::make_unique<KeyScriptReader>(fd_)
                     : std::make_unique<KeyScriptReader>(script_);
}

}  // namespace lectern
