// class_numbers.h: what a class did, computed by replaying its play records: the questions
// and their answers, the lessons reached and left, the time spent, and the learners.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/charset.h"
#include "kit/course/course.h"
#include "kit/course/course_block.h"

namespace lectern {

// A wrong answer as learners typed it to one question (UTF-8, the course's letters).
struct WrongAnswer {
  long learners = 0;     // how many learners typed it at least once
  std::string close_to;  // a right answer it is close to where it was typed, or ""
  std::string why;       // how it is close: "1 letter", "2 letters", "accents", "case"
};

// One question the course asked: the line of its lesson that asked it.
struct QuestionNumbers {
  std::string lesson;    // the lesson's base name
  int32_t line = 0;      // from 1
  std::string prompt;    // the prompt's row and the rows above it as the screen showed them
  long asked = 0;        // learners asked it
  long right_first = 0;  // their first non-empty answer was right
  long right_later = 0;  // a later answer was right
  long never = 0;        // answered, never right
  long unanswered = 0;   // asked, no answer typed
  std::map<std::string, WrongAnswer> wrong;

  long wrong_first() const { return right_later + never; }
};

// One lesson of the course.
struct LessonNumbers {
  std::string name;
  long reached = 0;             // learners whose play entered it
  long stopped = 0;             // learners whose play ended in it before the course's end
  std::vector<int64_t> micros;  // each reaching learner's time in it, long idle spans capped
  double rank = 0;              // where plays first entered it, on average (0 = first)
  long rank_count = 0;
};

// One verified record.
struct LearnerRow {
  std::string file;     // the record's file as given
  std::string name;     // the learner's name, UTF-8 as the record holds it
  std::string version;  // the course fingerprint
  bool completed = false;
  long matched = 0;  // the record's score: first answers that matched, of those asked
  long asked = 0;
  int64_t played = 0;       // the play's visible time, microseconds (its last key)
  int64_t counted = 0;      // the same with long idle spans capped
  std::string stopped_in;   // the lesson the play ended in before the end, or ""
  std::string first_wrong;  // "LESSON:LINE" of the first question answered wrong first, or ""

  int score() const {
    return asked == 0 ? 100 : static_cast<int>((matched * 200 + asked) / (2 * asked));
  }
};

// A record that counts in no table, and why.
struct FailedRecord {
  std::string file;
  std::string problem;
};

// What `ClassReport` adds up.
struct ClassNumbers {
  long records = 0;
  std::vector<FailedRecord> failed;
  std::vector<LearnerRow> learners;
  std::map<std::pair<std::string, int32_t>, QuestionNumbers> questions;
  std::map<std::string, LessonNumbers> lessons;
  std::string title;  // the course, as its first folder is named

  // The questions, most learners wrong at their first answer first (then in lesson order).
  std::vector<const QuestionNumbers*> ranked_questions() const;
  // The lessons in the order the class met them.
  std::vector<const LessonNumbers*> ordered_lessons() const;
  long completed() const;
};

// The cap of one idle span (no key, no lesson switch) in a lesson's time.
constexpr int64_t kIdleCapMicros = 120 * 1000000LL;

// Replays play records on the versions of a course and adds up what they did. No record's
// keys or screens are kept after its replay: what grows is the distinct answers and the
// rows of the learners table.
class ClassReport {
 public:
  ClassReport();
  ~ClassReport();
  ClassReport(const ClassReport&) = delete;
  ClassReport& operator=(const ClassReport&) = delete;

  // Loads a version of the course from `dir` (its stored lessons, as verify replays them).
  // False with the reason on `err`.
  bool add_course(const std::string& dir, std::ostream& err);
  // Replays the record text `text` of the file shown as `file` on the version its
  // fingerprint names, and counts it, or lists it as failed with its reason.
  void add_record(const std::string& file, const std::string& text);
  // Lists `file` as failed for `problem`: it was not read ("cannot read: REASON").
  void add_unread(const std::string& file, const std::string& problem);

  const ClassNumbers& numbers() const { return numbers_; }

 private:
  struct Version;
  std::vector<std::unique_ptr<Version>> versions_;
  ClassNumbers numbers_;
};

// Marks the wrong answer `typed` close to one of `right` (both UTF-8) when it is perhaps one
// that should be accepted: the same but for case, the same letters without accents, or one
// or two slips of a letter away (insert, delete, change, swap) from a right answer long
// enough that a slip is not another word (3 letters for one slip, 5 for two). Counted in
// characters, not bytes.
void mark_close(const std::string& typed, const std::vector<std::string>& right,
                WrongAnswer& wrong);

// Durations as the report writes them: seconds with one decimal.
std::string seconds_text(int64_t micros);
// The median of `values` (sorted in place), 0 for none.
int64_t median_of(std::vector<int64_t>& values);

}  // namespace lectern
