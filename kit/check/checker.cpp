// checker.cpp: the static check of a course, walking its lines with the player's command table.
#include "kit/check/checker.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "base/limits.h"
#include "base/messages.h"
#include "base/player_state.h"
#include "commands/dispatch.h"
#include "kit/check/check_charset.h"
#include "kit/check/check_marks.h"
#include "kit/check/check_rows.h"
#include "kit/check/check_stored.h"
#include "kit/check/course_flow.h"
#include "kit/check/followed_memo.h"
#include "kit/check/nearest_lesson.h"
#include "kit/check/text_checks.h"
#include "kit/check/walk_state.h"
#include "kit/course/course_charset.h"
#include "kit/formats/text_forms.h"
#include "lessons/tokens.h"

namespace lectern {

namespace {

// `format` (a message of messages.h) with its one argument.
template <typename T>
std::string formatted(const char* format, T arg) {
  char text[kFaultMessageSize];
  std::snprintf(text, sizeof text, format, arg);
  return text;
}

// Letters that "map" raises: a to z, and the lower-case letters of the course's set.
bool has_lower_case(const std::string& s, const Charset* set) {
  return std::any_of(s.begin(), s.end(), [set](char c) {
    auto b = static_cast<uint8_t>(c);
    return charset_upper(set, b) != b;
  });
}

class Checker final : public CommandCheck {
 public:
  Checker(const Course& course, CheckResult& result, bool collecting)
      : course_(course),
        result_(result),
        collecting_(collecting),
        found_{course, result, collecting, 0, ""} {
    args = &args_;
    last_row = static_cast<int16_t>(course.screen_rows - 1);
    flow_.size_for(course);
    reads_entry_.assign(course.lessons.size(), false);
    outs_.resize(course.lessons.size());
  }

  // Slot numbers that some lesson runs as commands, or shows as text.
  bool slot_run_[kMessageSlots] = {};
  bool slot_shown_[kMessageSlots] = {};

  void check_lesson(int which) {
    lesson_ = which;
    const Lesson& lesson = course_.lessons[static_cast<size_t>(which)];
    state_ = entry_state();
    followed_.clear();
    out_keys_.clear();
    int ended_on = 0;  // the line after which the lesson has switched or ended
    bool warned_dead = false;
    for (size_t i = 0; i < lesson.lines.size(); i++) {
      LineView view = lesson.lines[i];
      // The player runs a line up to its first 0, which only a damaged file holds early.
      view.size = strnlen(view.text, view.size);
      if (ended_on != 0 && !warned_dead && view.size > 0 && view.text[0] != '&') {
        warned_dead = true;
        if (ended_on > 0) {
          add(TextRef{which, view, 0}, 0, false,
              "never reached: line " + std::to_string(ended_on) +
                  " always leaves the lesson before it");
        }
      }
      int errors_before = found_.errors;
      line_exit_ = LessonExit{};
      bool leaves = check_line(TextRef{which, view, 0});
      // The first line that always leaves is how a lesson without a question goes on.
      if (leaves && ended_on == 0 && !collecting_)
        flow_.exits[static_cast<size_t>(which)] = line_exit_;
      // After a fault the lines below are not worth a word of their own.
      if (leaves && ended_on == 0) ended_on = found_.errors > errors_before ? -1 : view.line;
    }
    if (ended_on == 0) {
      int last = lesson.lines.empty() ? 1 : lesson.lines.back().line;
      add(lesson.path, {last, 1, false,
                        std::string("the lesson can run off its end (\"") + kMsgUnexpectedEnd +
                            "\"): no line of it always switches the lesson (g) or ends it (e)"});
    }
    // A slot stored here for another lesson to use is checked as that use.
    for (int n = 0; n < kMessageSlots; n++) {
      Slot& s = state_.slots[n];
      if (!s.ref.valid()) continue;
      if (slot_shown_[n] && !s.shown) check_text(found_, s.ref, 0);
      if (slot_run_[n] && !s.run) deferred([&] { run_slot_as(n, s.ref, 0, true); });
    }
  }

  // --- what the commands' checks ask of the checker -----------------------------------

  void report(int at, bool is_error, const char* message) override {
    add(ref_, at, is_error, message);
  }

  void check_screen_text(int at) override { check_text(found_, ref_, at); }

  bool run_slot(int n) override { return run_slot_as(n, ref_, keyword_at, false); }

  void show_slot(int n) override {
    if (collecting_) slot_shown_[n] = true;
    Slot& s = state_.slots[n];
    if (!s.ref.valid() && s.held == Known::kEntry) reads_entry();
    if (!s.ref.valid() || deferred_) return;
    s.shown = true;
    std::string saved = found_.context;
    found_.context = " (in message slot " + std::to_string(n) + ", shown as text)";
    check_text(found_, s.ref, 0);
    found_.context = saved;
  }

  void store_slot(int n, int at) override { state_.slots[n] = Slot{ref_.at(at), Known::kKnown}; }

  bool switch_lesson(int at, const char* name, bool timeout) override {
    int to = course_.find_lesson(name);
    bool exists = to >= 0 || !course_.find_file(name).empty();
    if (!exists) {
      std::string message =
          formatted(kMsgCantOpenFile, shown((std::string(name) + ".x").c_str()).c_str());
      std::string near = nearest_lesson(course_, name);
      if (!near.empty()) message += " (did you mean " + shown(near) + "?)";
      report(at, true, message.c_str());
    }
    if (timeout) {
      state_.timeout_known = Known::kKnown;
      state_.timeout_on = true;
      state_.timeout_to = to;
    } else if (exists) {
      record_switch(to, false, false);
    }
    if (collecting_ || flow_walk_) return exists;
    if (!timeout && in_lesson_lines() && !line_exit_.ref.valid())
      line_exit_ = LessonExit{to, ref_, at};
    if (edges_seen_.insert({lesson_, name, timeout, branch_answer_}).second) {
      result_.edges.push_back({lesson_, name, to, exists, timeout, branch_answer_});
    }
    return exists;
  }

  bool branches_overflow() override {
    Question& q = state_.question;
    if (q.branches.size() < static_cast<size_t>(kBranches) || q.overflow_warned) return false;
    q.overflow_warned = true;
    return true;
  }

  void store_branch(const char* answer, int quote, int commands) override {
    Branch branch{answer, ref_, quote, commands};
    // Checked here as written; what it runs from the slots is checked when it is asked.
    run_branch(branch, true);
    // Past the player's room the player stops at this "i" ("too many if commands"), so
    // no question ever holds the branch.
    if (state_.question.branches.size() < static_cast<size_t>(kBranches)) {
      state_.question.branches.push_back(branch);
    }
  }

  void expect_answer(const char* answer, int at) override {
    Question& q = state_.question;
    q.expected = answer;
    q.expected_set = true;
    q.expected_ref = ref_;
    q.expected_at = at;
  }

  bool ask(int n, bool in_sequence) override {
    if (!collecting_) flow_.may_wait[static_cast<size_t>(lesson_)] = true;
    // A wrong answer shows its hint for the delay count.
    if (n != 0 || state_.slots[n].ref.valid()) delay_count_used();
    Question& q = state_.question;
    if (q.branches.empty() && !q.expected_set && !q.unknown_run) {
      warn(keyword_at,
           "%s asks nothing: no branch (i) and no expected answer (sa) stands before it, so it "
           "reads no key",
           keyword);
    }
    if (state_.map == MapState::kOn || state_.map == MapState::kEntry) {
      bool on = state_.map == MapState::kOn;
      const Charset* set = course_.charset.set;
      for (const Branch& b : q.branches) {
        if (!has_lower_case(b.answer, set)) {
          std::string pitfall = capitals_pitfall(b.answer, course_.charset);
          if (!on && !pitfall.empty()) reads_entry();
          if (on && !pitfall.empty()) {
            add(b.ref, b.quote, false,
                "the answer string \"" + shown_in_set(b.answer, set) + "\" " + pitfall);
          }
          continue;
        }
        if (!on) {
          reads_entry();
          continue;
        }
        add(b.ref, b.quote, false,
            "the answer string \"" + shown_in_set(b.answer, set) +
                "\" holds lower-case letters, but answers are upper-cased (map" +
                map_set_by(b.ref) + "): it never matches");
      }
      if (q.branches.empty() && on && !has_lower_case(q.expected, set)) {
        std::string pitfall = capitals_pitfall(q.expected, course_.charset);
        if (!pitfall.empty()) {
          add(q.expected_ref, q.expected_at, false,
              "the expected answer \"" + shown_in_set(q.expected, set) + "\" " + pitfall);
        }
      }
      if (q.branches.empty() && has_lower_case(q.expected, set)) {
        if (on) {
          add(q.expected_ref, q.expected_at, false,
              "the expected answer \"" + shown_in_set(q.expected, set) +
                  "\" holds lower-case letters, but answers are upper-cased (map" +
                  map_set_by(q.expected_ref) + "): it is never typed right");
        } else {
          reads_entry();
        }
      }
    }
    // A question that reads a key switches to the timeout lesson when the time runs out,
    // and the switch forgets the sequence.
    if (!q.branches.empty() || q.expected_set || q.unknown_run) {
      if (state_.timeout_known == Known::kKnown && state_.timeout_on) {
        record_switch(state_.timeout_to, false, true);
      } else if (state_.timeout_known == Known::kEntry) {
        record_switch(-1, true, true);
      }
    }
    bool leaves = !q.branches.empty();
    // Copied: running a branch may set up a question of its own.
    std::vector<Branch> branches = q.branches;
    LessonState before = state_;
    // The wrong-answer slot runs any number of times before an answer ends the question:
    // the sequence and the timeout it changes are not known after it. (Slots and the
    // answer mode are taken as the slot and the branches leave them, or as they were.)
    run_slot(n);
    LessonState asked = std::move(state_);
    asked.question = before.question;
    join_sequence_and_timeout(asked, before);
    // One answer runs one branch, so the lines run are those of the branch that runs the
    // most, and the sequence the question leaves is the one each branch that goes on
    // leaves alike.
    int64_t runs_before = stored_runs_, most = 0;
    std::vector<LessonState> afters;
    bool marks_run[kMessageSlots] = {}, marks_shown[kMessageSlots] = {};
    for (const Branch& b : branches) {
      state_ = asked;
      stored_runs_ = runs_before;
      bool left = run_branch(b, false);
      for (int k = 0; k < kMessageSlots; k++) {
        marks_run[k] |= state_.slots[k].run;
        marks_shown[k] |= state_.slots[k].shown;
      }
      if (!left) {
        leaves = false;
        afters.push_back(std::move(state_));
      }
      most = std::max(most, stored_runs_ - runs_before);
    }
    stored_runs_ = runs_before + most;
    state_ = std::move(asked);
    if (!afters.empty()) {
      LessonState left = afters.front();
      for (size_t k = 1; k < afters.size(); k++) join_sequence_and_timeout(left, afters[k]);
      // In a sequence each answer may run its branches, as often as the learner goes on.
      if (in_sequence) join_sequence_and_timeout(left, state_);
      state_.sequence = left.sequence;
      state_.sequence_next = left.sequence_next;
      state_.sequence_known = left.sequence_known;
      state_.timeout_known = left.timeout_known;
      state_.timeout_on = left.timeout_on;
      state_.timeout_to = left.timeout_to;
    }
    for (int k = 0; k < kMessageSlots; k++) {
      state_.slots[k].run |= marks_run[k];
      state_.slots[k].shown |= marks_shown[k];
    }
    reset_question();
    return leaves;
  }

  void reset_question() override { state_.question = Question{}; }

  void store_sequence(int at) override {
    TextRef entry = ref_.at(at);
    deferred([&] { run_line(entry); });
    if (deferred_) return;
    if (state_.sequence_known == Known::kEntry) reads_entry();
    // The player holds kSequences entries and stops at one more: none past them is kept,
    // as each would only make the states the walk follows distinct, and its memory grow.
    if (state_.sequence.size() >= static_cast<size_t>(kSequences)) {
      if (state_.sequence_known == Known::kKnown) {
        std::string by;
        for (const TextRef& e : state_.sequence) {
          std::string name = shown(course_.lessons[static_cast<size_t>(e.lesson)].name);
          if (by.find(" " + name + ",") == std::string::npos) by += " " + name + ",";
        }
        by.pop_back();
        report(keyword_at, true,
               (std::string(kMsgTooManySequences) + ": " + std::to_string(kSequences) +
                " entries are stored already, by" + by)
                   .c_str());
        stopped_ = true;
      }
      return;
    }
    state_.sequence.push_back(entry);
  }

  bool run_sequence_entry() override {
    // The entry stored first runs first; one stored out of sight is not known here.
    if (!deferred_ && state_.sequence_known == Known::kEntry) reads_entry();
    auto next = static_cast<size_t>(state_.sequence_next);
    if (next >= state_.sequence.size() || deferred_) {
      if (!deferred_ && state_.sequence_known == Known::kKnown) {
        std::string from;
        if (state_.entered_from >= 0) {
          from = " when the lesson is entered from " +
                 shown(course_.lessons[static_cast<size_t>(state_.entered_from)].name);
        }
        report(keyword_at, true,
               (std::string(kMsgTooManyReturns) + ": no sequence entry is left to run" + from)
                   .c_str());
        stopped_ = true;  // the player stops here
        return true;
      }
      state_.question.unknown_run = true;
      if (!collecting_ && !deferred_) flow_.may_wait[static_cast<size_t>(lesson_)] = true;
      return false;
    }
    TextRef entry = state_.sequence[next];
    state_.sequence_next++;
    bool leaves = run_line(entry);
    // All stored entries have run: the next "seq" starts a new sequence.
    if (static_cast<size_t>(state_.sequence_next) >= state_.sequence.size()) {
      state_.sequence.clear();
      state_.sequence_next = 0;
    }
    return leaves;
  }

  void set_upcase(bool on) override {
    state_.map = on ? MapState::kOn : MapState::kOff;
    state_.map_ref = ref_;
    state_.map_at = keyword_at;
  }

  void disarm_timeout() override {
    state_.timeout_known = Known::kKnown;
    state_.timeout_on = false;
  }

  void delay_count_set(int at, int count, bool by_pause) override {
    if (!by_pause && count > flow_.largest_sd) flow_.largest_sd = count;
    if (!in_lesson_lines()) return;
    DelayFlow& f = flow_.delays[static_cast<size_t>(lesson_)];
    f.before = f.set ? f.count : -1;
    f.set = true;
    f.count = count;
    f.by_pause = by_pause;
    f.ref = ref_;
    f.at = at;
  }

  void delay_count_used() override {
    if (!in_lesson_lines()) return;
    DelayFlow& f = flow_.delays[static_cast<size_t>(lesson_)];
    if (!f.set) f.used_before_set = true;
  }

  void check_across_lessons() {
    lectern::check_across_lessons(course_, flow_, result_.edges, found_);
  }

  // Walks again, along the course's lesson switches, each lesson that reads what the
  // lesson before it left (slots, the answer mode, the sequence, the timeout), once with
  // each distinct state that a way into it carries: from start-up at `first` (-1: none),
  // then from what the lessons that way never enters leave in sight. Each lesson is
  // walked with at most kEntryStates states; those past them are joined into one.
  void check_along_flow(int first) {
    size_t n = course_.lessons.size();
    std::vector<std::set<std::string>> seen(n);
    std::vector<LessonState> joined(n);
    std::vector<bool> entered(n, false);
    std::vector<bool> has_joined(n, false);
    std::deque<std::pair<int, LessonState>> todo;
    auto enter = [&](int to, LessonState s) {
      if (to < 0 || !course_.lessons[static_cast<size_t>(to)].readable) return;
      auto at = static_cast<size_t>(to);
      // Entered knowing nothing, a lesson is walked as its own walk saw it: what it leaves
      // in sight is followed from there below.
      if (nothing_carried(s)) return;
      entered[at] = true;
      std::string key = carried_key(s);
      if (seen[at].count(key) > 0) return;
      if (seen[at].size() >= static_cast<size_t>(kEntryStates)) {
        if (!has_joined[at]) {
          joined[at] = s;
          has_joined[at] = true;
        } else {
          join_carried(joined[at], s);
        }
        s = joined[at];
        key = carried_key(s);
        if (nothing_carried(s) || seen[at].count(key) > 0) return;
      }
      seen[at].insert(key);
      todo.emplace_back(to, std::move(s));
    };
    auto drain = [&] {
      while (!todo.empty()) {
        auto [at, s] = std::move(todo.front());
        todo.pop_front();
        if (reads_entry_[static_cast<size_t>(at)]) {
          walk_flow(at, s);
          std::vector<SwitchOut> outs = std::move(flow_outs_);
          flow_outs_.clear();
          for (SwitchOut& o : outs) enter(o.to, std::move(o.carried));
          continue;
        }
        for (const SwitchOut& o : outs_[static_cast<size_t>(at)]) {
          int to = o.to;
          if (o.by_entry_timeout) {
            to = s.timeout_known == Known::kKnown && s.timeout_on ? s.timeout_to : -1;
          }
          enter(to, carried_through(s, o.carried));
        }
      }
    };
    if (first >= 0) enter(first, start_state());
    drain();
    for (size_t i = 0; i < n; i++) {
      if (entered[i]) continue;
      for (const SwitchOut& o : outs_[i]) {
        if (!o.by_entry_timeout) enter(o.to, carried_through(LessonState{}, o.carried));
      }
    }
    drain();
  }

 private:
  // --- diagnostics --------------------------------------------------------------------

  void add(const std::string& file, const Diagnostic& d) { found_.add(file, d); }
  void add(const TextRef& ref, int at, bool is_error, const std::string& message) {
    found_.add(ref, at, is_error, message);
  }

  // Whether the scan is of a lesson's own line, in the order the lesson runs.
  bool in_lesson_lines() const { return !collecting_ && !deferred_ && !flow_walk_ && depth_ == 1; }

  // The lesson's own walk meets a part of the state it was entered with.
  void reads_entry() {
    if (!collecting_ && !deferred_ && !flow_walk_)
      reads_entry_[static_cast<size_t>(lesson_)] = true;
  }

  // A lesson switch to `to` (or the entry's timeout lesson) met here, with the state it
  // carries; `clears_sequence` for the switch of a timeout. Kept once per walk and state.
  void record_switch(int to, bool by_entry_timeout, bool clears_sequence) {
    if (collecting_ || deferred_ || (to < 0 && !by_entry_timeout)) return;
    SwitchOut out{to, by_entry_timeout, carried_part(state_)};
    if (clears_sequence) {
      out.carried.sequence.clear();
      out.carried.sequence_next = 0;
      out.carried.sequence_known = Known::kKnown;
    }
    out.carried.entered_from = lesson_;
    std::string key = std::to_string(by_entry_timeout ? -1 : to) + carried_key(out.carried);
    if (!out_keys_.insert(std::move(key)).second) return;
    (flow_walk_ ? flow_outs_ : outs_[static_cast<size_t>(lesson_)]).push_back(std::move(out));
  }

  // The switches kept by the walk under way.
  std::vector<SwitchOut>& switches() {
    return flow_walk_ ? flow_outs_ : outs_[static_cast<size_t>(lesson_)];
  }

  // Each switch of the lesson line just checked carries what the line's commands after
  // the one that switched changed: the part as the line leaves it, where it differs from
  // the part as that command left it.
  void finish_switches() {
    std::vector<SwitchOut>& outs = switches();
    for (const auto& [k, mid] : line_switches_) {
      LessonState& out = outs[k].carried;
      for (int n = 0; n < kMessageSlots; n++) {
        if (same_slot(mid.slots[n], state_.slots[n])) continue;
        out.slots[n].ref = state_.slots[n].ref;
        out.slots[n].held = state_.slots[n].held;
      }
      if (mid.map != state_.map) {
        out.map = state_.map;
        out.map_ref = state_.map_ref;
        out.map_at = state_.map_at;
      }
      if (!same_sequence(mid, state_)) {
        out.sequence = state_.sequence;
        out.sequence_next = state_.sequence_next;
        out.sequence_known = state_.sequence_known;
      }
      if (!same_timeout(mid, state_)) {
        out.timeout_known = state_.timeout_known;
        out.timeout_on = state_.timeout_on;
        out.timeout_to = state_.timeout_to;
      }
    }
    line_switches_.clear();
  }

  // The lesson's lines as they run when it is entered with `entry`, up to the first line
  // that always leaves it.
  void walk_flow(int which, const LessonState& entry) {
    lesson_ = which;
    flow_walk_ = true;
    state_ = entry;
    followed_.clear();
    out_keys_.clear();
    stopped_ = false;
    const Lesson& lesson = course_.lessons[static_cast<size_t>(which)];
    for (size_t i = 0; i < lesson.lines.size(); i++) {
      LineView view = lesson.lines[i];
      view.size = strnlen(view.text, view.size);
      if (check_line(TextRef{which, view, 0}) || stopped_) break;
    }
    flow_walk_ = false;
  }

  // Where the "map" in force was written, when another lesson than `where`'s set it.
  std::string map_set_by(const TextRef& where) const {
    const TextRef& m = state_.map_ref;
    if (!m.valid() || m.lesson == where.lesson) return "";
    return ", set in " + shown(course_.lessons[static_cast<size_t>(m.lesson)].name) + " line " +
           std::to_string(m.line.line);
  }

  // --- lines --------------------------------------------------------------------------

  // One lesson line; true when it always leaves the lesson.
  bool check_line(const TextRef& ref) {
    const LineView& t = ref.line;
    const Lesson& lesson = course_.lessons[static_cast<size_t>(ref.lesson)];
    if (t.size > static_cast<size_t>(kMaxLessonLine)) {
      // A source's storability check has said so already.
      if (!lesson.is_source) {
        add(ref, kMaxLessonLine, true,
            std::string(kMsgLineTooLong) + ": " + std::to_string(t.size) + " bytes (at most " +
                std::to_string(kMaxLessonLine) + ")");
      }
      return false;
    }
    if (t.size == 0) return false;
    if (t.text[0] == '&') return false;
    if (t.text[0] == ',') {
      stored_runs_ = 0;
      bool leaves = run_line(ref);
      finish_switches();
      if (stored_runs_ > kFanOutWarning && !flow_walk_) {
        add(ref, 0, false,
            "this line runs " +
                std::string(stored_runs_ >= kManyRuns ? "more than 10^18"
                                                      : std::to_string(stored_runs_)) +
                " stored lines (message slots or branches that each run others more than "
                "once): it cannot finish in reasonable time");
      }
      return leaves;
    }
    check_text_line(found_, ref);
    return false;
  }

  // Runs `f` with the lesson state saved and restored: for stored texts that run later
  // than where they stand.
  template <typename F>
  void isolated(F f) {
    LessonState saved = state_;
    f();
    state_ = std::move(saved);
  }

  // Runs `f` apart, with every stored text it would run taken as unknown: for texts
  // checked where they are written rather than where they run.
  template <typename F>
  void deferred(F f) {
    bool saved = deferred_;
    deferred_ = true;
    isolated(f);
    deferred_ = saved;
  }

  // Runs message slot n as a command line, for a use at `at` of `use`; true when it
  // always leaves the lesson.
  bool run_slot_as(int n, const TextRef& use, int at, bool elsewhere) {
    if (collecting_) slot_run_[n] = true;
    Slot& s = state_.slots[n];
    if (!s.ref.valid() && !deferred_) {
      if (s.held == Known::kKnown) return false;  // the blank of start-up runs nothing
      if (s.held == Known::kEntry) reads_entry();
    }
    if (!s.ref.valid() || deferred_) {
      // Not known here: it may set up the question, or store and run sequence entries.
      state_.question.unknown_run = true;
      if (!deferred_ && state_.sequence_known == Known::kKnown) {
        state_.sequence_known = Known::kUnknown;
      }
      if (!collecting_ && !deferred_) flow_.may_wait[static_cast<size_t>(lesson_)] = true;
      return false;
    }
    s.run = true;
    const char* text = s.ref.text();
    if (std::find(running_.begin(), running_.end(), text) != running_.end()) {
      add(use, at, true,
          std::string(kMsgNestedTooDeeply) + ": message slot " + std::to_string(n) +
              " runs itself");
      return false;
    }
    std::string saved = found_.context;
    std::string from = "from line " + std::to_string(use.line.line);
    if (use.lesson != s.ref.lesson) {
      from = "from " + shown(course_.lessons[static_cast<size_t>(use.lesson)].name) + " line " +
             std::to_string(use.line.line);
    }
    found_.context = " (in message slot " + std::to_string(n) + ", run as commands " +
                     (elsewhere ? std::string("in another lesson") : from) + ")";
    running_.push_back(text);
    bool leaves = follow(s.ref, false, [&] { return run_line(s.ref); });
    running_.pop_back();
    found_.context = saved;
    return leaves;
  }

  // --- stored texts followed once per state ----------------------------------------

  // Follows the stored text at `ref` with `run`, once for each distinct state it is met in:
  // met again, what it found is taken over without following it again. Branches that ask
  // again, and slots that run one another several times, would otherwise be followed once
  // for every order of them.
  template <typename F>
  bool follow(const TextRef& ref, bool as_written, F run) {
    std::string key = state_key(ref, as_written, deferred_, branch_answer_, state_);
    if (const Followed* f = followed_.find(key, depth_)) {
      take_over(*f, state_);
      if (f->errors) found_.errors++;  // that errors were met is what counts, not how often
      stored_runs_ = std::min(stored_runs_ + f->runs, kManyRuns);
      return f->leaves;
    }
    int errors_before = found_.errors;
    int64_t runs_before = stored_runs_;
    bool cut_before = cut_;
    cut_ = false;
    stored_runs_ = std::min(stored_runs_ + 1, kManyRuns);
    bool leaves = run();
    followed_.keep(std::move(key), Followed{leaves, found_.errors > errors_before,
                                            stored_runs_ - runs_before, state_, cut_, depth_});
    cut_ = cut_ || cut_before;
    return leaves;
  }

  // The commands of a branch, as they run when its answer is typed: apart from the rest of
  // the question. True when they always leave the lesson.
  bool run_branch(const Branch& b, bool as_written) {
    if (b.commands < 0) return false;
    // A branch that asks its own question again is followed once: its text is the same.
    const char* text = b.ref.text() + b.commands;
    if (std::find(running_.begin(), running_.end(), text) != running_.end()) return false;
    running_.push_back(text);
    std::string saved = branch_answer_;
    branch_answer_ = b.answer;
    bool leaves = follow(b.ref.at(b.commands), as_written, [&] {
      bool left = false;
      auto run = [&] { left = run_line(b.ref.at(b.commands)); };
      // As it runs, what it changes is the question's to weigh (see ask).
      if (as_written) {
        deferred(run);
      } else {
        run();
      }
      return left;
    });
    branch_answer_ = saved;
    running_.pop_back();
    return leaves;
  }

  // The scan of one command line, which a stored text run from inside a command's check
  // replaces for as long as it runs.
  struct Scan {
    TextRef ref;
    const char* line;
    int16_t index;
    int16_t keyword_at;
    const char* keyword;
  };

  // A command line from its second character, as run_command_line scans it, each command
  // followed by the check of its row in the command table; stops where the player would
  // stop. True when it always leaves the lesson, by a switch, the end, or a fault that
  // stops the player.
  bool run_line(const TextRef& ref) {
    const char* s = ref.text();
    if (s[0] == '\0') return false;
    // Stored texts that run one another are followed as deep as the player nests them
    // (each distinct one once, see follow), not without end.
    if (depth_ >= kMaxCheckDepth) {
      cut_ = true;
      return false;
    }
    Scan outer{ref_, line, index, keyword_at, keyword};
    depth_++;
    ref_ = ref;
    line = s;
    bool leaves = scan_line();
    depth_--;
    ref_ = outer.ref;
    line = outer.line;
    index = outer.index;
    keyword_at = outer.keyword_at;
    keyword = outer.keyword;
    return leaves;
  }

  bool scan_line() {
    bool leaves = false;
    char token[kTextSize];
    index = 1;
    for (;;) {
      int16_t start = argument_at();
      index = next_token(line, index, token);
      if (index < 0) return leaves;
      const CommandEntry* command = lookup_command(token);
      if (command == nullptr) {
        error(start, kMsgInvalidCommand, shown_in_set(token, course_.charset.set).c_str());
        return true;
      }
      keyword_at = start;
      keyword = command->keyword;
      size_t switches_before = depth_ == 1 ? switches().size() : 0;
      CheckOutcome outcome = command->check(*this);
      // A switch leaves the rest of the line to run: the lesson line's commands after it
      // change what it carries (see finish_switches).
      if (depth_ == 1) {
        for (size_t k = switches_before; k < switches().size(); k++) {
          line_switches_.emplace_back(k, carried_part(state_));
        }
      }
      if (stopped_) return true;
      switch (outcome) {
        case CheckOutcome::kGoesOn:
          break;
        case CheckOutcome::kLeaves:
          leaves = true;
          break;
        case CheckOutcome::kEndsLine:
          return leaves;
        case CheckOutcome::kLeavesAndEndsLine:
        case CheckOutcome::kFault:  // the player stops there
          return true;
      }
    }
  }

  const Course& course_;
  CheckResult& result_;
  bool collecting_;     // the first pass: learning how slots are used, reporting nothing
  Findings found_;      // what this pass reports, and the errors it met
  LessonFlow flow_;     // what each lesson leaves to the next
  ScannedArgs args_{};  // where the scanners leave parsed arguments
  int lesson_ = -1;
  LessonState state_;
  TextRef ref_;            // the line under scan
  bool deferred_ = false;  // checking a stored text where it is written
  static constexpr int kMaxCheckDepth = kMaxNesting;
  int depth_ = 0;  // command lines being checked, one inside another
  std::set<std::tuple<int, std::string, bool, std::string>> edges_seen_;
  std::vector<const char*> running_;  // slot and branch texts being run, innermost last
  std::string branch_answer_;         // the answer of the branch being checked
  FollowedMemo followed_;             // stored texts followed, by state_key
  static constexpr int64_t kManyRuns = int64_t{1} << 62;
  // More stored lines run by one lesson line than lectern-kit run allows by default.
  static constexpr int64_t kFanOutWarning = 1000000;
  int64_t stored_runs_ = 0;  // stored lines the lesson line being checked runs
  bool cut_ = false;         // the depth limit cut short what is being followed
  LessonExit line_exit_;     // the first switch of the lesson line under check
  // The walk along the lesson flow (see check_along_flow).
  static constexpr int kEntryStates = 8;
  bool flow_walk_ = false;         // walking a lesson with the state a way into it carries
  bool stopped_ = false;           // that walk met a fault that stops the player
  std::vector<bool> reads_entry_;  // each lesson's own walk met what it was entered with
  std::vector<std::vector<SwitchOut>> outs_;  // each lesson's switches, from its own walk
  std::vector<SwitchOut> flow_outs_;          // the switches of the walk along the flow
  std::set<std::string> out_keys_;            // the switches kept by the walk under way
  // The switches of the lesson line under check, with the state the command that
  // switched left.
  std::vector<std::pair<size_t, LessonState>> line_switches_;
};

}  // namespace

CheckResult check_course(const Course& course, bool whole_course) {
  CheckResult result;
  // Slots persist from lesson to lesson: learn first how each number is used anywhere.
  CheckResult unused;
  Checker first_pass(course, unused, true);
  for (size_t i = 0; i < course.lessons.size(); i++) {
    if (course.lessons[i].readable) first_pass.check_lesson(static_cast<int>(i));
  }
  Checker checker(course, result, false);
  std::copy(std::begin(first_pass.slot_run_), std::end(first_pass.slot_run_), checker.slot_run_);
  std::copy(std::begin(first_pass.slot_shown_), std::end(first_pass.slot_shown_),
            checker.slot_shown_);

  std::string course_name = course.dir.empty() ? "." : course.dir.substr(0, course.dir.size() - 1);
  if (!course.has_config) {
    result.diagnostics.push_back(
        {course.config_path,
         {0, 0, whole_course,
          std::string(kMsgCantOpenConfig) +
              " (lectern-kit config new makes one); positions are checked against " +
              std::to_string(kDefaultScreenRows) + " rows"}});
  } else if (course.screen_rows <= 0) {
    result.diagnostics.push_back(
        {course.config_path,
         {0, 0, true, formatted(kMsgLineNumberTooLarge, 0) + " (a screen of no rows)"}});
  }
  for (size_t i = 0; i < course.lessons.size(); i++) {
    const Lesson& lesson = course.lessons[i];
    if (!lesson.readable) {
      result.diagnostics.push_back(
          {lesson.path, {0, 0, true, "cannot read: " + lesson.read_error}});
      continue;
    }
    for (const Diagnostic& d : lesson.diagnostics) result.diagnostics.push_back({lesson.path, d});
    checker.check_lesson(static_cast<int>(i));
  }

  checker.check_across_lessons();
  checker.check_along_flow(whole_course ? course.find_lesson("first") : -1);
  check_course_charset(course, result);
  if (whole_course) check_stored_lessons(course, result);
  if (whole_course) check_rows(course, result);
  if (whole_course) check_marks(course, result);

  if (whole_course) {
    int first = course.find_lesson("first");
    if (first < 0) {
      result.diagnostics.push_back(
          {course_name, {0, 0, true, formatted(kMsgCantOpenFile, "first.x")}});
    } else {
      std::vector<bool> reached = lessons_reached(course, result.edges, first);
      for (size_t i = 0; i < course.lessons.size(); i++) {
        if (!reached[i] && course.lessons[i].readable) {
          result.diagnostics.push_back(
              {course.lessons[i].path,
               {1, 1, false, "nothing reaches this lesson from first (by g or a timeout)"}});
        }
      }
    }
  }

  settle_findings(course, result);
  return result;
}

}  // namespace lectern
