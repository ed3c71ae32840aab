// observers.h: watching a headless play: the trace of its path, and what it reached.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "base/limits.h"
#include "base/observer.h"
#include "kit/course/course.h"

namespace lectern {

// A lesson line of a play: the file as the player opened it, and the line from 1.
struct LinePlace {
  std::string file;
  int32_t line = 0;
};

// Keeps where the play stands and which line stored each branch entry.
class PlaceObserver : public PlayerObserver {
 public:
  void lesson_entered(const char*) override {}
  void line_run(const char* file, int32_t line) override;
  void entry_stored(int index) override;
  void question_asked(bool) override {}
  void answer_judged(const char*, int) override {}
  void wrong_message_shown(int) override {}
  void timeout_fired(const char*) override {}

 protected:
  LinePlace here_;
  LinePlace origins_[kBranches];
};

// Writes the path of a play to `out`, a line for each lesson entered, question asked,
// answer judged (with the branch entry it took, by the line that stored it), wrong-answer
// message and timeout, each but the first placed as FILE.x:LINE.
class TraceObserver : public PlaceObserver {
 public:
  // `set` points at the course's character set as the play reads it at start-up (null for
  // a 7-bit course), so that typed answers show in its letters.
  TraceObserver(std::ostream& out, const Charset* const* set) : out_(out), set_(set) {}
  void lesson_entered(const char* file) override;
  void question_asked(bool sequence) override;
  void answer_typed(const char* typed) override;
  void answer_judged(const char* typed, int entry) override;
  void wrong_message_shown(int slot) override;
  void timeout_fired(const char* lesson) override;

 private:
  std::ostream& out_;
  const Charset* const* set_;
  std::string typed_;  // the answer as typed, when it differs from the one judged
};

// What plays of one lesson reached, by its lines (from 1): how often each ran, how often
// each branch entry stored there was taken, and at each question line the wrong-answer
// messages shown and the timeouts fired.
struct LessonReach {
  long entered = 0;
  std::map<int32_t, long> lines;
  std::map<int32_t, long> entries;
  std::set<int32_t> entry_lines;  // lines seen storing a branch entry
  std::map<int32_t, long> wrong;
  std::map<int32_t, long> timeouts;
};

// Adds up what plays of `course` reach, lesson by lesson (by their index in the course).
class CoverageObserver : public PlaceObserver {
 public:
  explicit CoverageObserver(const Course& course) : course_(course) {}
  void lesson_entered(const char* file) override;
  void line_run(const char* file, int32_t line) override;
  void entry_stored(int index) override;
  void answer_judged(const char* typed, int entry) override;
  void wrong_message_shown(int slot) override;
  void timeout_fired(const char* lesson) override;

  const std::map<int, LessonReach>& reach() const { return reach_; }

 private:
  int lesson_of(const std::string& file);  // the course's index, or -1
  LessonReach* at(const std::string& file);

  const Course& course_;
  std::map<int, LessonReach> reach_;
  std::string last_file_;
  int last_lesson_ = -1;
};

}  // namespace lectern
