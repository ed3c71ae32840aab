// score.h: what a play scores, by the author's marks: each question asked, its first
// answer, whether that was right, and the play's completion and score. The one count of the
// page's platform reports, `record --record`, `verify` and `report`.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "base/limits.h"
#include "base/observer.h"

namespace lectern {

// The author's marks, kept in the course beside the stored lessons as marks.lsn (the stored
// lessons have no room for them). Its text, one mark a line, blank lines and lines that
// begin with "&" left out; a lesson by its base name, a line of its source (from 1):
//   wrong LESSON LINE     the branch entry stored by that line is a wrong answer (a remedy)
//   unscored LESSON LINE  the question asked by that line is not scored
//   way-out LESSON LINE   an end reached by the branch entry of that line leaves the course
//                         rather than completing it
constexpr char kMarksFileName[] = "marks.lsn";

enum class MarkKind { kWrong, kUnscored, kWayOut };

struct Mark {
  MarkKind kind;
  std::string lesson;  // base name, as the course names it
  int32_t line = 0;
  int32_t source_line = 0;  // where the mark stands in marks.lsn, from 1
};

struct Marks {
  std::vector<Mark> marks;
  // Whether `kind` is marked at `line` of `lesson` (a base name, compared as the player
  // opens lessons: without regard to case).
  bool has(MarkKind kind, std::string_view lesson, int32_t line) const;
};

// Reads the text of marks.lsn into `marks`. False with `problem` ("line N: ...") at the
// first line that is no mark.
bool read_marks(std::string_view text, Marks& marks, std::string& problem);
// The marks of the course that `files` opens (none when it has no marks.lsn). A marks.lsn
// that cannot be read as marks counts as none: `check` names its fault.
Marks course_marks(LessonFiles& files);

// Which rule counts a play: records and saved places of version 1 were counted before the
// author's marks, version 2 by them.
enum class ScoreRule {
  kVersion1,  // every question; a first answer that matched any entry, the empty one too
  kVersion2,  // the marks; empty answers are no attempt
};

// One question the play asked, by the lesson line that asked it.
struct QuestionResult {
  std::string lesson;  // the lesson's base name ("capitals")
  int32_t line = 0;    // the line that asked it, from 1
  bool scored = true;  // false when the author marked it unscored
  // The first answer that was an attempt, as the player judged it: for branch judging the
  // typed line (upper-cased when "map" is on), for a question checked letter by letter the
  // letters as typed up to the first one judged (the wrong one, or the whole word); ""
  // when none came. The bytes of the course's set, not UTF-8.
  std::string first_answer;
  bool attempted = false;  // whether any attempt came
  enum class Result {
    kRightFirst,  // the first attempt was right
    kRightLater,  // a later attempt was
    kNever,       // none was (a wrong answer, a timeout, the play left)
  } result = Result::kNever;
  int64_t asked_at = -1;     // the visible time it was asked at (microseconds), if known
  int64_t answered_at = -1;  // and that of its first attempt, or -1
};

// What a play came to, by its rule.
struct PlayScore {
  long asked = 0;          // scored questions asked
  long right = 0;          // of them, right at the first attempt
  bool completed = false;  // ended by the course's end (not a way out, not left)
  bool has_score = false;  // a score is reported: completed with a scored question asked
  // The score in per cent, rounded half up; 0 without a score.
  int percent() const;
};

// Watches a play and keeps its questions and their results. Plays on the page, the kit's
// record, verify and report are all counted by one of these.
class ScoreKeeper : public PlayerObserver {
 public:
  // `clock` (may be empty) gives the play's visible time for the questions' times.
  explicit ScoreKeeper(Marks marks, ScoreRule rule = ScoreRule::kVersion2,
                       std::function<int64_t()> clock = {})
      : marks_(std::move(marks)), rule_(rule), clock_(std::move(clock)) {}

  void lesson_entered(const char* file) override;
  void line_run(const char* file, int32_t line) override;
  void entry_stored(int index) override;
  void question_asked(bool sequence) override;
  void answer_judged(const char* typed, int entry) override;
  void wrong_message_shown(int) override {}
  void timeout_fired(const char*) override {}

  // A resumed play starts from the counts kept with its bookmark.
  void resume_counts(long asked, long right) {
    resumed_asked_ = asked;
    resumed_right_ = right;
  }

  // Every question asked so far, once each (by its lesson and line; under the rule of
  // version 1 once each time it was asked), in the order first asked.
  const std::vector<QuestionResult>& questions() const { return questions_; }
  // Told after every answer judged that is the first attempt at a scored question: its
  // result as it stands then (right first, or never so far). For the page's interactions.
  std::function<void(const QuestionResult&)> on_first_attempt;
  // The scored questions asked and right so far (a resumed play's kept counts included).
  long asked() const;
  long right() const;
  // The lesson the play stands in (its base name), "" before the first.
  const std::string& lesson() const { return here_.lesson; }
  // The play's score once it ended with `status` (0 the end command, else left or a fault).
  PlayScore outcome(int status) const;

 private:
  struct Place {
    std::string lesson;
    int32_t line = 0;
  };
  bool entry_right(int entry) const;

  Marks marks_;
  ScoreRule rule_;
  std::function<int64_t()> clock_;
  Place here_;
  Place origins_[kBranches];  // the line that stored each branch entry
  std::vector<QuestionResult> questions_;
  size_t current_ = 0;      // the question being answered, in questions_
  bool open_ = false;       // a question has been asked
  bool attempted_ = false;  // it has had an attempt
  bool way_out_ = false;    // the last thing the play did was take a way-out entry
  long resumed_asked_ = 0;
  long resumed_right_ = 0;
};

}  // namespace lectern
