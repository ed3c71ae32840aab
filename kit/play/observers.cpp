// observers.cpp: the trace of a play, and adding up what plays reached.
#include "kit/play/observers.h"

#include "kit/formats/charset_text.h"
#include "kit/play/key_script.h"

namespace lectern {

// Follows a play through the player's callbacks, to write a trace or to count what was reached.
// PlaceObserver keeps the last line run and, for each branch entry, the line that stored it; later
// callbacks place their events by these, so line_run has to come before the events of its line.
void PlaceObserver::line_run(const char* file, int32_t line) {
  if (here_.file != file) here_.file = file;
  here_.line = line;
}

void PlaceObserver::entry_stored(int index) {
  if (index >= 0 && index < kBranches) origins_[index] = here_;
}

static std::ostream& operator<<(std::ostream& out, const LinePlace& place) {
  return out << shown(place.file) << ":" << place.line;
}

void TraceObserver::lesson_entered(const char* file) {
  out_ << "enter " << shown(file) << "\n";
}

void TraceObserver::question_asked(bool sequence) {
  out_ << here_ << ": question" << (sequence ? " (sequence)" : "") << "\n";
}

void TraceObserver::answer_typed(const char* typed) {
  typed_ = typed;
}

// An answer as judged and, where upper-casing changed it, as typed:
// `answer "C" (typed "c"): wrong`.
void TraceObserver::answer_judged(const char* judged, int entry) {
  out_ << here_ << ": answer \"" << escaped_in_set(judged, *set_, "\"") << "\"";
  if (!typed_.empty()) out_ << " (typed \"" << escaped_in_set(typed_.c_str(), *set_, "\"") << "\")";
  // Cleared once shown, so that this typed form cannot appear beside a later answer that
  // upper-casing left unchanged.
  typed_.clear();
  out_ << ": ";
  if (entry == kAnswerWrong) {
    out_ << "wrong";
  } else if (entry == kAnswerExpected) {
    out_ << "right";
  } else if (entry >= 0 && entry < kBranches) {
    out_ << "entry of " << origins_[entry];
  }
  out_ << "\n";
}

void TraceObserver::wrong_message_shown(int slot) {
  out_ << here_ << ": wrong-answer message " << slot << "\n";
}

void TraceObserver::timeout_fired(const char* lesson) {
  out_ << here_ << ": timeout, on to " << shown(lesson) << "\n";
}

int CoverageObserver::lesson_of(const std::string& file) {
  if (file == last_file_) return last_lesson_;
  last_file_ = file;
  std::string name = file;
  // Lessons are looked up without the ending, so "intro.x" becomes "intro".
  if (name.size() > 2 && name.compare(name.size() - 2, 2, ".x") == 0) name.resize(name.size() - 2);
  last_lesson_ = course_.find_lesson(name);
  return last_lesson_;
}

LessonReach* CoverageObserver::at(const std::string& file) {
  int k = lesson_of(file);
  // The first event in a lesson creates its record with zero counts, so a lesson no play touched
  // is absent from reach().
  return k < 0 ? nullptr : &reach_[k];
}

void CoverageObserver::lesson_entered(const char* file) {
  if (LessonReach* r = at(file)) r->entered++;
}

void CoverageObserver::line_run(const char* file, int32_t line) {
  // The base call goes first because the count below is placed by here_, which it updates.
  PlaceObserver::line_run(file, line);
  if (LessonReach* r = at(here_.file)) r->lines[line]++;
}

void CoverageObserver::entry_stored(int index) {
  PlaceObserver::entry_stored(index);
  if (LessonReach* r = at(here_.file)) r->entry_lines.insert(here_.line);
}

void CoverageObserver::answer_judged(const char*, int entry) {
  if (entry < 0 || entry >= kBranches) return;
  if (LessonReach* r = at(origins_[entry].file)) r->entries[origins_[entry].line]++;
}

void CoverageObserver::wrong_message_shown(int) {
  if (LessonReach* r = at(here_.file)) r->wrong[here_.line]++;
}

void CoverageObserver::timeout_fired(const char*) {
  if (LessonReach* r = at(here_.file)) r->timeouts[here_.line]++;
}

}  // namespace lectern
