// score.cpp: the author's marks read, and a play's questions and score kept by them.
#include "record/score.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include "base/text_stream.h"
#include "base/words.h"

namespace lectern {

// Reads and writes the author's marks, and counts a play's questions by them. A ScoreKeeper holds
// one set of marks and follows the play through its observer calls. line_run keeps the current
// place in here_, entry_stored copies that place into the entry's slot of origins_, and
// question_asked opens a question at it or finds the earlier one. answer_judged then looks up the
// entry's origin to tell a right answer from a wrong one. Each step relies on the place or
// question left by those before it, while asked, right and outcome only add up the results.
bool Marks::has(MarkKind kind, std::string_view lesson, int32_t line) const {
  for (const Mark& m : marks) {
    if (m.kind == kind && m.line == line && m.lesson.size() == lesson.size() &&
        strncasecmp(m.lesson.data(), lesson.data(), lesson.size()) == 0) {
      return true;
    }
  }
  return false;
}

// Indexed by the value of MarkKind, so the order must follow the enum; the loop in mark_kind_named
// counts on three names.
static const char* const kKindNames[] = {"wrong", "unscored", "way-out"};

const char* mark_kind_name(MarkKind kind) {
  return kKindNames[static_cast<int>(kind)];
}

bool mark_kind_named(std::string_view word, MarkKind& kind) {
  for (int k = 0; k < 3; k++) {
    if (word == kKindNames[k]) {
      kind = static_cast<MarkKind>(k);
      return true;
    }
  }
  return false;
}

std::string write_marks(const Marks& marks) {
  // Sorts a copy, so the caller's marks keep their order.
  std::vector<Mark> sorted = marks.marks;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Mark& a, const Mark& b) {
    if (a.lesson != b.lesson) return a.lesson < b.lesson;
    if (a.line != b.line) return a.line < b.line;
    return a.kind < b.kind;
  });
  std::string text = kMarksWrittenByPack;
  text += '\n';
  for (const Mark& m : sorted) {
    text += mark_kind_name(m.kind);
    text += ' ' + m.lesson + ' ' + std::to_string(m.line) + '\n';
  }
  return text;
}

bool read_marks(std::string_view text, Marks& marks, std::string& problem) {
  marks.marks.clear();
  int32_t number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // Steps over the line feed; after a last line without one this passes the end of the text and
    // stops the loop.
    at = end + 1;
    number++;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> words = blank_separated_words(line, " \t");
    if (words.empty() || words[0][0] == '&') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    Mark mark{MarkKind::kWrong, "", 0, number};
    if (!mark_kind_named(words[0], mark.kind)) {
      problem = where + "\"" + std::string(words[0]) + "\" is no mark (wrong, unscored or way-out)";
      return false;
    }
    char* stop = nullptr;
    const std::string count(words.size() == 3 ? words[2] : "");
    // A missing count is the empty string, which gives 0 and fails n < 1. "12a" stops at the a,
    // and a number too large for a long comes back at the limit and fails the upper bound.
    long n = std::strtol(count.c_str(), &stop, 10);
    if (words.size() != 3 || *stop != '\0' || n < 1 || n > 1000000 ||
        words[1].size() >= kNameSize - 2) {
      problem = where + "a mark is written KIND LESSON LINE";
      return false;
    }
    mark.lesson = words[1];
    mark.line = static_cast<int32_t>(n);
    marks.marks.push_back(mark);
  }
  return true;
}

Marks course_marks(LessonFiles& files) {
  Marks marks;
  TextStream stream{};
  if (!files.open(kMarksFileName, stream)) return marks;
  std::string text;
  // Reads 1048576 bytes (1 << 20) at most.
  for (int c = stream_get(stream); c >= 0 && text.size() < (1u << 20); c = stream_get(stream)) {
    text += static_cast<char>(c);
  }
  stream_close(stream);
  std::string problem;
  // read_marks keeps the marks it took before the faulty line, so they are dropped here to make
  // the file count as none.
  if (!read_marks(text, marks, problem)) marks.marks.clear();
  return marks;
}

int PlayScore::percent() const {
  if (!has_score) return 0;
  if (asked == 0) return 100;
  // Rounds half up in whole numbers: 1 right of 8 is (200 + 8) / 16 = 13, for 12.5 per cent.
  return static_cast<int>((right * 200 + asked) / (2 * asked));
}

// A lesson's base name from its file's name ("capitals.x").
static std::string base_name(const char* file) {
  std::string name = file;
  if (name.size() > 2 && (name.compare(name.size() - 2, 2, ".x") == 0 ||
                          name.compare(name.size() - 2, 2, ".X") == 0)) {
    name.resize(name.size() - 2);
  }
  return name;
}

void ScoreKeeper::lesson_entered(const char* file) {
  here_ = {base_name(file), 0};
}

void ScoreKeeper::line_run(const char* file, int32_t line) {
  // Compares in place, so a new name is built only when the lesson differs: "capitals" is 8
  // characters, and 8 + 2 is the length of "capitals.x".
  if (here_.lesson.size() + 2 != std::char_traits<char>::length(file) ||
      here_.lesson.compare(0, std::string::npos, file, here_.lesson.size()) != 0) {
    here_.lesson = base_name(file);
  }
  here_.line = line;
}

void ScoreKeeper::entry_stored(int index) {
  // An entry stored again takes the place of the newer line, so marks are looked up by the line
  // that stored it last.
  if (index >= 0 && index < kBranches) origins_[index] = here_;
}

void ScoreKeeper::question_asked(bool) {
  open_ = true;
  // A question asked after a way-out entry means the play went on, so that entry no longer decides
  // how it ended.
  way_out_ = false;
  // A question asked again (after a remedy) is the same question: its first attempt
  // stands, and a right answer now is right later.
  if (rule_ == ScoreRule::kVersion2) {
    for (size_t k = 0; k < questions_.size(); k++) {
      if (questions_[k].line == here_.line && questions_[k].lesson == here_.lesson) {
        current_ = k;
        // Carries the earlier attempt over, so that answer_judged cannot count a second first
        // attempt.
        attempted_ = questions_[k].attempted;
        return;
      }
    }
  }
  QuestionResult q;
  q.lesson = here_.lesson;
  q.line = here_.line;
  q.scored = rule_ == ScoreRule::kVersion1 || !marks_.has(MarkKind::kUnscored, q.lesson, q.line);
  q.asked_at = clock_ ? clock_() : -1;
  questions_.push_back(std::move(q));
  current_ = questions_.size() - 1;
  attempted_ = false;
}

bool ScoreKeeper::entry_right(int entry) const {
  if (entry == kAnswerExpected) return true;
  if (entry < 0 || entry >= kBranches) return false;
  // Under version 1 any matched entry is right; the marks are not looked at.
  if (rule_ == ScoreRule::kVersion1) return true;
  const Place& p = origins_[entry];
  return !marks_.has(MarkKind::kWrong, p.lesson, p.line);
}

void ScoreKeeper::answer_judged(const char* typed, int entry) {
  // Done before the returns below, so an entry matched by an empty answer still sets the flag, and
  // an entry without the mark clears it.
  if (entry >= 0 && entry < kBranches) {
    const Place& p = origins_[entry];
    way_out_ = marks_.has(MarkKind::kWayOut, p.lesson, p.line);
  }
  if (!open_ || questions_.empty()) return;
  // An empty answer (Enter alone, a habit after a question answered letter by letter) is
  // no attempt: the learner has not answered yet.
  std::string_view text = typed;
  if (rule_ == ScoreRule::kVersion2 && text.find_first_not_of("\n\r") == std::string_view::npos) {
    return;
  }
  QuestionResult& q = questions_[current_];
  const bool right = entry_right(entry);
  if (!attempted_) {
    attempted_ = true;
    q.attempted = true;
    q.first_answer = text;
    // A wrong first attempt starts at kNever; only a later right answer moves it, to kRightLater.
    // kRightFirst is never changed afterwards.
    q.result = right ? QuestionResult::Result::kRightFirst : QuestionResult::Result::kNever;
    q.answered_at = clock_ ? clock_() : -1;
    if (q.scored && on_first_attempt) on_first_attempt(q);
  } else if (right && q.result == QuestionResult::Result::kNever) {
    q.result = QuestionResult::Result::kRightLater;
  }
}

void ScoreKeeper::set_course_questions(const std::vector<std::pair<std::string, int32_t>>& lines) {
  // Stays 0 when no listed line is scored, an empty list included; the first scored line makes it
  // 1. outcome reads any value from 0 up as the course's own answer.
  course_scored_ = 0;
  for (const auto& [lesson, line] : lines) {
    if (rule_ == ScoreRule::kVersion1 || !marks_.has(MarkKind::kUnscored, lesson, line)) {
      course_scored_ = 1;
      return;
    }
  }
}

long ScoreKeeper::asked() const {
  // questions_ holds only what was asked since the resume, so the kept count is added to it.
  long n = resumed_asked_;
  for (const QuestionResult& q : questions_) n += q.scored ? 1 : 0;
  return n;
}

long ScoreKeeper::right() const {
  long n = resumed_right_;
  for (const QuestionResult& q : questions_) {
    n += q.scored && q.result == QuestionResult::Result::kRightFirst ? 1 : 0;
  }
  return n;
}

PlayScore ScoreKeeper::outcome(int status) const {
  PlayScore s;
  s.asked = asked();
  s.right = right();
  if (status != 0) return s;  // left before the end, or a fault: no completion, no score
  // Version 1 gives a score even when nothing was asked, and percent then returns 100.
  if (rule_ == ScoreRule::kVersion1) {
    s.completed = true;
    s.has_score = true;
    return s;
  }
  if (way_out_) return s;  // the author's way out of the course, not its end
  // Counts kept from a bookmark are included, so a resumed play that asks nothing new can still
  // complete with a score.
  if (s.asked > 0) {
    s.completed = true;
    s.has_score = true;
    return s;
  }
  // No scored question asked: a course of reading only completes, with no score; in a
  // course with scored questions, a play that passed them all by neither completes nor
  // scores. The course decides when it has been told its questions.
  s.completed =
      course_scored_ >= 0 ? course_scored_ == 0 : questions_.empty() && resumed_asked_ == 0;
  return s;
}

}  // namespace lectern
