// headless_play.h: playing a course headless for the authors' loop (test, cover, record), from the
// lessons as the kit loads them: sources stand in for their stored lessons.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "base/limits.h"
#include "base/observer.h"
#include "kit/course/course.h"
#include "record/score.h"
#include "screen/screen_record.h"

namespace lectern {

class CourseFolder;

// A loaded course's files as the player opens them: config.lsn, and each lesson's stored
// bytes (a source is packed in memory), looked up the player's way.
class CourseFiles : public LessonFiles {
 public:
  // Loads the course in `dir`. False with `error` when it cannot be listed, has no
  // config.lsn, or holds a lesson that cannot be read or packed (run check to see why).
  bool load(const std::string& dir, std::string& error);
  // The same for the course folder `folder`, every file read beneath it.
  bool load(const CourseFolder& folder, std::string& error);
  bool open(const char* name, TextStream& stream) override;
  const Course& course() const { return course_; }

 private:
  Course course_;
  std::string config_;
  std::string charset_;              // charset.lsn as the player reads it, when the course has one
  std::string marks_;                // marks.lsn, when the course has one
  std::vector<std::string> stored_;  // of each lesson of course_
};

// What one headless play came to.
struct PlayResult {
  int status = 0;
  std::string message;  // the closing message, as the player writes it
  std::string place;    // "FILE.x:LINE: MESSAGE\n" of a fault, or ""
  std::string screen;   // the final screen as `run --screen` writes it
};

// The screen as `run --screen` writes it: its rows without trailing blanks, then
// "cursor ROW COL".
std::string screen_text(const ScreenRecord& screen);

// Plays `files` on an in-memory screen in virtual time with the keys of `script` (the key
// script notation; it must be well formed) under a budget of `max_lines` lesson lines,
// telling `observer` (may be null) as it goes.
PlayResult play_headless(LessonFiles& files, std::string_view script, PlayerObserver* observer,
                         long long max_lines = kDefaultLineBudget);

}  // namespace lectern
