// checker.cpp: the static check of a course, walking its lines with the player's command table.
#include "kit/check/checker.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "base/limits.h"
#include "base/messages.h"
#include "base/player_state.h"
#include "commands/dispatch.h"
#include "kit/check/check_charset.h"
#include "kit/check/check_rows.h"
#include "kit/check/check_slips.h"
#include "kit/course/course_charset.h"
#include "kit/formats/text_forms.h"
#include "lessons/tokens.h"

namespace lectern {

namespace {

// Where a text being checked lies: a lesson line from `offset` on. Stored lines are such
// tails of the command lines that stored them.
struct TextRef {
  int lesson = -1;
  LineView line;
  size_t offset = 0;

  bool valid() const { return line.text != nullptr; }
  const char* text() const { return line.text + offset; }
  TextRef at(int i) const { return {lesson, line, offset + static_cast<size_t>(i)}; }
  int column(int i) const { return line.column(offset + static_cast<size_t>(i)); }
};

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

enum class MapState { kUnknown, kOn, kOff };

struct Slot {
  TextRef ref;
  bool run = false;    // run as commands in this lesson
  bool shown = false;  // shown as text in this lesson
};

struct Branch {
  std::string answer;
  TextRef ref;
  int quote;     // index of the answer string in ref
  int commands;  // where its commands begin in ref (the separator), or -1
};

// What is known of the question being set up, from one "r", "g", "ga" or "gs" to the next.
struct Question {
  std::vector<Branch> branches;
  bool overflow_warned = false;
  bool unknown_run = false;  // text not known here has run since the question began
  std::string expected;
  bool expected_set = false;
  TextRef expected_ref;
  int expected_at = 0;
};

// What a stored text that runs later than where it stands is checked apart from: the
// slots, the question, the answer mode and the sequence entries.
struct LessonState {
  Slot slots[kMessageSlots];
  Question question;
  MapState map = MapState::kUnknown;
  std::vector<TextRef> sequence;  // sequence entries stored in sight, first first
};

class Checker final : public CommandCheck {
 public:
  Checker(const Course& course, CheckResult& result, bool collecting)
      : course_(course), result_(result), collecting_(collecting) {
    args = &args_;
    last_row = static_cast<int16_t>(course.screen_rows - 1);
    size_for_course();
  }

  // Slot numbers that some lesson runs as commands, or shows as text.
  bool slot_run_[kMessageSlots] = {};
  bool slot_shown_[kMessageSlots] = {};

  void check_lesson(int which) {
    lesson_ = which;
    const Lesson& lesson = course_.lessons[static_cast<size_t>(which)];
    state_ = LessonState{};
    followed_.clear();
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
      int errors_before = errors_;
      line_exit_ = Exit{};
      bool leaves = check_line(TextRef{which, view, 0});
      // The first line that always leaves is how a lesson without a question goes on.
      if (leaves && ended_on == 0 && !collecting_) exits_[static_cast<size_t>(which)] = line_exit_;
      // After a fault the lines below are not worth a word of their own.
      if (leaves && ended_on == 0) ended_on = errors_ > errors_before ? -1 : view.line;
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
      if (slot_shown_[n] && !s.shown) check_text(s.ref, 0);
      if (slot_run_[n] && !s.run) deferred([&] { run_slot_as(n, s.ref, 0, true); });
    }
  }

  // --- what the commands' checks ask of the checker -----------------------------------

  void report(int at, bool is_error, const char* message) override {
    add(ref_, at, is_error, message);
  }

  void check_screen_text(int at) override { check_text(ref_, at); }

  bool run_slot(int n) override { return run_slot_as(n, ref_, keyword_at, false); }

  void show_slot(int n) override {
    if (collecting_) slot_shown_[n] = true;
    Slot& s = state_.slots[n];
    if (!s.ref.valid() || deferred_) return;
    s.shown = true;
    std::string saved = context_;
    context_ = " (in message slot " + std::to_string(n) + ", shown as text)";
    check_text(s.ref, 0);
    context_ = saved;
  }

  void store_slot(int n, int at) override { state_.slots[n] = Slot{ref_.at(at)}; }

  bool switch_lesson(int at, const char* name, bool timeout) override {
    int to = course_.find_lesson(name);
    bool exists = to >= 0 || !course_.find_file(name).empty();
    if (!exists) {
      std::string message =
          formatted(kMsgCantOpenFile, shown((std::string(name) + ".x").c_str()).c_str());
      std::string near = nearest_lesson(name);
      if (!near.empty()) message += " (did you mean " + shown(near) + "?)";
      report(at, true, message.c_str());
    }
    if (collecting_) return exists;
    if (!timeout && in_lesson_lines() && !line_exit_.ref.valid()) line_exit_ = Exit{to, ref_, at};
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

  bool ask(int n) override {
    if (!collecting_) may_wait_[static_cast<size_t>(lesson_)] = true;
    // A wrong answer shows its hint for the delay count.
    if (n != 0 || state_.slots[n].ref.valid()) delay_count_used();
    Question& q = state_.question;
    if (q.branches.empty() && !q.expected_set && !q.unknown_run) {
      warn(keyword_at,
           "%s asks nothing: no branch (i) and no expected answer (sa) stands before it, so it "
           "reads no key",
           keyword);
    }
    if (state_.map == MapState::kOn) {
      for (const Branch& b : q.branches) {
        if (has_lower_case(b.answer, course_.charset.set)) {
          add(b.ref, b.quote, false,
              "the answer string \"" + shown_in_set(b.answer, course_.charset.set) +
                  "\" holds lower-case letters, but answers are upper-cased (map): it never "
                  "matches");
        }
      }
      if (q.branches.empty() && has_lower_case(q.expected, course_.charset.set)) {
        add(q.expected_ref, q.expected_at, false,
            "the expected answer \"" + shown_in_set(q.expected, course_.charset.set) +
                "\" holds lower-case letters, but answers are upper-cased (map): it is never "
                "typed right");
      }
    }
    bool leaves = !q.branches.empty();
    // Copied: running a branch may set up a question of its own. One answer runs one
    // branch, so the lines run are those of the branch that runs the most.
    int64_t runs_before = stored_runs_, most = 0;
    for (const Branch& b : std::vector<Branch>(q.branches)) {
      stored_runs_ = runs_before;
      if (!run_branch(b, false)) leaves = false;
      most = std::max(most, stored_runs_ - runs_before);
    }
    stored_runs_ = runs_before + most;
    run_slot(n);
    reset_question();
    return leaves;
  }

  void reset_question() override { state_.question = Question{}; }

  void store_sequence(int at) override {
    TextRef entry = ref_.at(at);
    deferred([&] { run_line(entry); });
    // The player holds kSequences entries and stops at one more: none past them is kept,
    // as each would only make the states the walk follows distinct, and its memory grow.
    if (!deferred_ && state_.sequence.size() < static_cast<size_t>(kSequences)) {
      state_.sequence.push_back(entry);
    }
  }

  bool run_sequence_entry() override {
    // The entry stored first runs first; one stored out of sight is not known here.
    if (state_.sequence.empty() || deferred_) {
      state_.question.unknown_run = true;
      if (!collecting_ && !deferred_) may_wait_[static_cast<size_t>(lesson_)] = true;
      return false;
    }
    TextRef entry = state_.sequence.front();
    state_.sequence.erase(state_.sequence.begin());
    return run_line(entry);
  }

  void set_upcase(bool on) override { state_.map = on ? MapState::kOn : MapState::kOff; }

  void delay_count_set(int at, int count, bool by_pause) override {
    if (!by_pause && count > largest_sd_) largest_sd_ = count;
    if (!in_lesson_lines()) return;
    DelayFlow& f = delays_[static_cast<size_t>(lesson_)];
    f.before = f.set ? f.count : -1;
    f.set = true;
    f.count = count;
    f.by_pause = by_pause;
    f.ref = ref_;
    f.at = at;
  }

  void delay_count_used() override {
    if (!in_lesson_lines()) return;
    DelayFlow& f = delays_[static_cast<size_t>(lesson_)];
    if (!f.set) f.used_before_set = true;
  }

  // --- what is followed across lessons ------------------------------------------------

  // How a lesson stands to the delay count: whether it pauses or shows a hint with the
  // count before it sets one, and the last count its own lines set.
  struct DelayFlow {
    bool used_before_set = false;
    bool set = false;
    int count = 0;
    bool by_pause = false;
    TextRef ref;
    int at = 0;
    int before = -1;  // the count its lines set before that one, or -1
  };
  // The switch by "g" of the first line that always leaves a lesson.
  struct Exit {
    int to = -1;
    TextRef ref;
    int at = 0;
  };

  void size_for_course() {
    size_t n = course_.lessons.size();
    delays_.assign(n, DelayFlow{});
    exits_.assign(n, Exit{});
    may_wait_.assign(n, false);
  }
  std::vector<DelayFlow> delays_;
  std::vector<Exit> exits_;
  std::vector<bool> may_wait_;  // the lesson may wait for a key (asks, or runs unknown text)
  int largest_sd_ = 0;

  // Warns of a lesson cycle that never waits for a key, and of a "d [n]" whose short count
  // the hints of the lessons it leads to are shown with.
  void check_across_lessons() {
    size_t n = course_.lessons.size();
    std::vector<int> state(n, 0);  // 0 unvisited, 1 on the current walk, 2 done
    for (size_t start = 0; start < n; start++) {
      std::vector<int> walk;
      int at = static_cast<int>(start);
      while (at >= 0 && state[static_cast<size_t>(at)] == 0 &&
             !may_wait_[static_cast<size_t>(at)]) {
        state[static_cast<size_t>(at)] = 1;
        walk.push_back(at);
        at = exits_[static_cast<size_t>(at)].ref.valid() ? exits_[static_cast<size_t>(at)].to : -1;
      }
      if (at >= 0 && state[static_cast<size_t>(at)] == 1) {
        // The walk came back to `at`: the lessons from there on are a cycle.
        auto from = std::find(walk.begin(), walk.end(), at);
        std::string path;
        for (auto k = from; k != walk.end(); ++k)
          path += shown(course_.lessons[static_cast<size_t>(*k)].name) + " -> ";
        path += shown(course_.lessons[static_cast<size_t>(at)].name);
        const Exit& e = exits_[static_cast<size_t>(*std::min_element(from, walk.end()))];
        add(e.ref, e.at, false,
            "the play runs forever here: no lesson of " + path +
                " asks a question, so nothing waits for a key, and each switches to the next");
      }
      for (int k : walk) state[static_cast<size_t>(k)] = 2;
    }

    std::set<int> warned;
    for (const CourseEdge& edge : result_.edges) {
      if (edge.to < 0 || warned.count(edge.from) > 0) continue;
      const DelayFlow& f = delays_[static_cast<size_t>(edge.from)];
      if (!f.set || !f.by_pause || !delays_[static_cast<size_t>(edge.to)].used_before_set) continue;
      int set_before = f.before >= 0 ? f.before : largest_sd_;
      if (set_before <= 0 || f.count * 4 > set_before) continue;
      warned.insert(edge.from);
      add(f.ref, f.at, false,
          "d [" + std::to_string(f.count) + "] also leaves the delay count at " +
              std::to_string(f.count) + " for every later d and hint: " +
              shown(course_.lessons[static_cast<size_t>(edge.to)].name) +
              " shows its hints with it, where " + std::to_string(set_before) +
              " was set; set it back with sd [" + std::to_string(set_before) + "] after the pause");
    }
  }

 private:
  // --- diagnostics --------------------------------------------------------------------

  void add(const std::string& file, const Diagnostic& d) {
    if (d.is_error) errors_++;
    if (collecting_) return;
    result_.diagnostics.push_back({file, d});
  }
  void add(const TextRef& ref, int at, bool is_error, const std::string& message) {
    add(course_.lessons[static_cast<size_t>(ref.lesson)].path,
        {ref.line.line, ref.column(at), is_error, message + context_});
  }

  // Whether the scan is of a lesson's own line, in the order the lesson runs.
  bool in_lesson_lines() const { return !collecting_ && !deferred_ && depth_ == 1; }

  // The lesson of the course whose name is nearest to `name`, a slip of a letter or two
  // away (a quarter of its letters), or "".
  std::string nearest_lesson(const std::string& name) const {
    std::string best;
    size_t best_distance = std::max<size_t>(1, name.size() / 4) + 1;
    for (const Lesson& l : course_.lessons) {
      size_t d = edit_distance(name, l.name);
      if (d < best_distance) {
        best_distance = d;
        best = l.name;
      }
    }
    return best;
  }

  // Letters to insert, delete, change or swap with the next to turn `a` into `b`, without
  // regard to case.
  static size_t edit_distance(const std::string& a, const std::string& b) {
    auto same = [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) ==
             std::tolower(static_cast<unsigned char>(y));
    };
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); i++) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); j++) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); i++) {
      for (size_t j = 1; j <= b.size(); j++) {
        d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                            d[i - 1][j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
        if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) {
          d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
      }
    }
    return d[a.size()][b.size()];
  }

  // A text line shown from column 0: a character past the 80th goes to the next row.
  void check_width(const TextRef& ref) {
    const LineView& t = ref.line;
    // Every byte moves the cursor at most one column right, so a line of no more bytes
    // than columns always fits, and most lines need no walk.
    size_t shown = t.size > 0 && t.text[t.size - 1] == '\n' ? t.size - 1 : t.size;
    if (shown <= static_cast<size_t>(kScreenCols)) return;
    int col = 0;
    for (size_t i = 0; i < t.size; i++) {
      unsigned char c = static_cast<unsigned char>(t.text[i]);
      size_t at = i;
      if (c == '\n') {
        col = 0;
        continue;
      }
      if (c == '^' && i + 1 < t.size) {
        unsigned char next = static_cast<unsigned char>(t.text[++i]);
        c = next == '@' ? 127 : (next == '^' ? '^' : static_cast<unsigned char>(next & 0x1F));
      }
      if (c == 13) {
        col = 0;
      } else if (c == 8) {
        if (col > 0) col--;
      } else if (c != 10 && c != 7) {
        if (col == kScreenCols) {
          add(ref, static_cast<int>(at), false,
              "the text is wider than the " + std::to_string(kScreenCols) +
                  " columns of the screen: from here it wraps onto the next row, mid-word");
          return;
        }
        col++;
      }
    }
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
      if (stored_runs_ > kFanOutWarning) {
        add(ref, 0, false,
            "this line runs " +
                std::string(stored_runs_ >= kManyRuns ? "more than 10^18"
                                                      : std::to_string(stored_runs_)) +
                " stored lines (message slots or branches that each run others more than "
                "once): it cannot finish in reasonable time");
      }
      return leaves;
    }
    int comma = indented_command_at(t.text);
    if (comma >= 0) {
      add(ref, comma, false,
          "a text line, shown comma and all: a command line starts with its comma, with no "
          "blank before it");
    }
    check_text(ref, 0, false);
    check_width(ref);
    return false;
  }

  // Screen text from `from`: a caret must not stand at its end or before a line feed.
  // Screen text from `from`: of a message (pm, a slot shown) or, not `message`, a text line.
  void check_text(const TextRef& ref, int from, bool message = true) {
    const char* s = ref.text();
    int swallowed = message ? swallowed_commands_at(s, from) : -1;
    if (swallowed >= 0) {
      std::string tail = s + swallowed;
      while (!tail.empty() && is_blank(static_cast<unsigned char>(tail.back()))) tail.pop_back();
      add(ref, swallowed, false,
          "the text runs to the end of the line, so these commands are shown, not run: " +
              shown(tail) + " (put them on a command line of their own)");
    }
    // A caret takes the character after it, so the search goes on past that one.
    for (const char* p = std::strchr(s + from, '^'); p != nullptr; p = std::strchr(p + 2, '^')) {
      if (p[1] == '\0' || p[1] == '\n') {
        add(ref, static_cast<int>(p - s), true,
            std::string(kMsgIncorrectControl) + ": a caret ends the text");
        return;
      }
    }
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
    if (!s.ref.valid() || deferred_) {
      state_.question.unknown_run = true;  // not known here: it may set up the question
      if (!collecting_ && !deferred_) may_wait_[static_cast<size_t>(lesson_)] = true;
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
    std::string saved = context_;
    context_ = " (in message slot " + std::to_string(n) + ", run as commands " +
               (elsewhere ? std::string("in another lesson")
                          : "from line " + std::to_string(use.line.line)) +
               ")";
    running_.push_back(text);
    bool leaves = follow(s.ref, false, [&] { return run_line(s.ref); });
    running_.pop_back();
    context_ = saved;
    return leaves;
  }

  // --- stored texts followed once per state ----------------------------------------

  // What following a stored text in one state found: whether it always leaves, whether it
  // met an error, the stored lines it ran, and the state it left; and the depth it was
  // followed from, when the depth limit cut it short.
  struct Followed {
    bool leaves;
    bool errors;
    int64_t runs;
    LessonState after;
    bool cut;
    int depth;
  };

  static void key_int(std::string& key, int64_t v) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  static void key_text(std::string& key, const std::string& s) {
    key_int(key, static_cast<int64_t>(s.size()));
    key += s;
  }
  static void key_ref(std::string& key, const TextRef& r) {
    key_int(key, r.lesson);
    key_int(key, static_cast<int64_t>(reinterpret_cast<uintptr_t>(r.line.text)));
    key_int(key, static_cast<int64_t>(r.offset));
  }

  // What the check of the stored text at `ref` depends on: the text, how and how deep it
  // is followed, and the lesson state (slots, question, answer mode, sequence), leaving out
  // the marks of slots used, which only ever record.
  std::string state_key(const TextRef& ref, bool as_written) const {
    std::string key;
    key_ref(key, ref);
    key_int(key, as_written);
    key_int(key, deferred_);
    key_text(key, branch_answer_);
    for (const Slot& slot : state_.slots) key_ref(key, slot.ref);
    const Question& q = state_.question;
    key_int(key, static_cast<int64_t>(q.branches.size()));
    for (const Branch& b : q.branches) {
      key_text(key, b.answer);
      key_ref(key, b.ref);
      key_int(key, b.quote);
      key_int(key, b.commands);
    }
    key_int(key, q.overflow_warned * 4 + q.unknown_run * 2 + q.expected_set);
    key_text(key, q.expected);
    key_ref(key, q.expected_ref);
    key_int(key, q.expected_at);
    key_int(key, static_cast<int>(state_.map));
    for (const TextRef& entry : state_.sequence) key_ref(key, entry);
    return key;
  }

  // Follows the stored text at `ref` with `run`, once for each distinct state it is met in:
  // met again, what it found is taken over without following it again. Branches that ask
  // again, and slots that run one another several times, would otherwise be followed once
  // for every order of them.
  template <typename F>
  bool follow(const TextRef& ref, bool as_written, F run) {
    std::string key = state_key(ref, as_written);
    auto found = followed_.find(key);
    // Followed less deep before than it can be followed now: followed again.
    if (found != followed_.end() && found->second.cut && depth_ < found->second.depth) {
      followed_.erase(found);
      found = followed_.end();
    }
    if (found != followed_.end()) {
      const Followed& f = found->second;
      Slot marks[kMessageSlots];
      std::copy(std::begin(state_.slots), std::end(state_.slots), marks);
      state_ = f.after;
      for (int n = 0; n < kMessageSlots; n++) {
        state_.slots[n].run |= marks[n].run;
        state_.slots[n].shown |= marks[n].shown;
      }
      if (f.errors) errors_++;  // that errors were met is what counts, not how often
      stored_runs_ = std::min(stored_runs_ + f.runs, kManyRuns);
      return f.leaves;
    }
    int errors_before = errors_;
    int64_t runs_before = stored_runs_;
    bool cut_before = cut_;
    cut_ = false;
    stored_runs_ = std::min(stored_runs_ + 1, kManyRuns);
    bool leaves = run();
    followed_.emplace(std::move(key), Followed{leaves, errors_ > errors_before,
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
      if (as_written) {
        deferred(run);
      } else {
        isolated(run);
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
      switch (command->check(*this)) {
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
  ScannedArgs args_{};  // where the scanners leave parsed arguments
  int lesson_ = -1;
  int errors_ = 0;  // errors found so far, reported or not
  LessonState state_;
  TextRef ref_;            // the line under scan
  bool deferred_ = false;  // checking a stored text where it is written
  static constexpr int kMaxCheckDepth = kMaxNesting;
  int depth_ = 0;  // command lines being checked, one inside another
  std::set<std::tuple<int, std::string, bool, std::string>> edges_seen_;
  std::vector<const char*> running_;          // slot and branch texts being run, innermost last
  std::string context_;                       // where a stored text is being run from
  std::string branch_answer_;                 // the answer of the branch being checked
  std::map<std::string, Followed> followed_;  // stored texts followed, by state_key
  static constexpr int64_t kManyRuns = int64_t{1} << 62;
  // More stored lines run by one lesson line than lectern-kit run allows by default.
  static constexpr int64_t kFanOutWarning = 1000000;
  int64_t stored_runs_ = 0;  // stored lines the lesson line being checked runs
  bool cut_ = false;         // the depth limit cut short what is being followed
  Exit line_exit_;           // the first switch of the lesson line under check
};

// The stored lessons beside the sources of a course that the player plays from its folder
// (one that holds config.lsn or stored lessons): each source needs its .x, no older than
// itself.
void check_stored_lessons(const Course& course, CheckResult& result) {
  bool played_here = course.has_config ||
                     std::any_of(course.entries.begin(), course.entries.end(), is_stored_name);
  for (const Lesson& lesson : course.lessons) {
    if (!lesson.is_source) continue;
    std::string stored = course.find_file(lesson.name);
    std::string pack = "; lectern-kit pack ";
    pack += shown(lesson.file);
    pack += " makes it";
    if (!is_stored_name(stored)) {
      if (played_here) {
        result.diagnostics.push_back({lesson.path,
                                      {0, 0, false,
                                       "no stored lesson " + shown(lesson.name) +
                                           ".x beside it, so the player cannot open it" + pack}});
      }
      continue;
    }
    struct stat source_st, stored_st;
    if (stat(lesson.path.c_str(), &source_st) != 0 ||
        stat((course.dir + stored).c_str(), &stored_st) != 0) {
      continue;
    }
    auto ns = [](const struct stat& st) {
      return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    };
    if (ns(stored_st) < ns(source_st)) {
      std::string message = shown(stored);
      message += " is older than this source, so the player shows the old text";
      message += pack;
      message += " again";
      result.diagnostics.push_back({lesson.path, {0, 0, false, message}});
    }
  }
}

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
          std::string(kMsgCantOpenConfig) + "; positions are checked against " +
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
  check_course_charset(course, result);
  if (whole_course) check_stored_lessons(course, result);
  if (whole_course) check_rows(course, result);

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

  // One report per place and message, in file order.
  std::map<std::string, int> rank;
  for (size_t i = 0; i < course.lessons.size(); i++) {
    rank.emplace(course.lessons[i].path, static_cast<int>(i) + 1);
  }
  auto file_rank = [&](const std::string& file) {
    auto found = rank.find(file);
    return found == rank.end() ? 0 : found->second;
  };
  std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(),
                   [&](const CourseDiagnostic& a, const CourseDiagnostic& b) {
                     return std::make_tuple(file_rank(a.file), a.d.line, a.d.column) <
                            std::make_tuple(file_rank(b.file), b.d.line, b.d.column);
                   });
  std::vector<CourseDiagnostic> unique;
  std::set<std::tuple<std::string, int, int, std::string>> seen;
  for (const CourseDiagnostic& d : result.diagnostics) {
    // The same fault met through two uses of a stored text is reported once.
    std::string base = d.d.message.substr(0, d.d.message.find(" (in message slot"));
    if (!seen.insert({d.file, d.d.line, d.d.column, base}).second) continue;
    unique.push_back(d);
    (d.d.is_error ? result.errors : result.warnings)++;
  }
  result.diagnostics = unique;
  return result;
}

std::string format_course_diagnostic(const CourseDiagnostic& d) {
  if (d.d.line <= 0) {
    return shown(d.file) + (d.d.is_error ? ": error: " : ": warning: ") + d.d.message;
  }
  return format_diagnostic(d.file, d.d);
}

}  // namespace lectern
