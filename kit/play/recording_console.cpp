// recording_console.cpp: a recorded play's keys streamed to the script's file.
#include "kit/play/recording_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "kit/course/file_io.h"

namespace lectern {

RecordingConsole::~RecordingConsole() {
  if (stream_fd_ >= 0) close(stream_fd_);
}

bool RecordingConsole::console_open(int rows) {
  opened_ = inner_.console_open(rows);
  if (opened_ && !stream_path_.empty() && stream_fd_ < 0) {
    // The author's file: a link to a file is replaced, never truncated through.
    std::string error;
    stream_fd_ = open_named_output(stream_path_, error);
  }
  return opened_;
}

void RecordingConsole::key_written(const std::string& text) {
  if (stream_fd_ < 0) return;
  // Written at once, unbuffered: a signal that ends the play ends the program at once.
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(stream_fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the whole script is written again once the play ends
    done += static_cast<size_t>(n);
  }
}

}  // namespace lectern
