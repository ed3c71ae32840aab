// recording_console.h: the key recorder of `lectern-kit record`, which also writes each key
// to the script's file as it comes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "record/key_recorder.h"

namespace lectern {

// A KeyRecorder on the terminal that can stream its script to a file while the play runs.
class RecordingConsole : public KeyRecorder {
 public:
  // `clock` gives monotonic microseconds.
  RecordingConsole(Console& inner, std::function<int64_t()> clock)
      : KeyRecorder(inner, std::move(clock)) {}

  ~RecordingConsole() override;
  RecordingConsole(const RecordingConsole&) = delete;
  RecordingConsole& operator=(const RecordingConsole&) = delete;

  bool console_open(int rows) override;

  // Once the console is open, writes each key to the file at `path` as it comes, as the
  // script has it so far, so that a play cut short by a signal keeps the keys typed.
  void stream_to(const std::string& path) { stream_path_ = path; }

  // Whether the play got its console: without one nothing was played.
  bool opened() const { return opened_; }

 protected:
  void key_written(const std::string& text) override;

 private:
  bool opened_ = false;
  std::string stream_path_;
  int stream_fd_ = -1;
};

}  // namespace lectern
