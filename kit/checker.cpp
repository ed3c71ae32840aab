// checker.cpp: the static check of a course, following the dispatcher's own scanners.
#include "kit/checker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "base/limits.h"
#include "base/player_state.h"
#include "commands/dispatch.h"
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
  TextRef at(int index) const { return {lesson, line, offset + static_cast<size_t>(index)}; }
  int column(int index) const { return line.column(offset + static_cast<size_t>(index)); }
};

// A token for a message: control codes shown as ^X, high bytes as \xHH.
std::string shown(const char* s) {
  std::string out;
  for (; *s != '\0'; s++) {
    unsigned char c = static_cast<unsigned char>(*s);
    if (c < 32 || c == 127) {
      out += '^';
      out += static_cast<char>(c == 127 ? '?' : c + 64);
    } else if (c >= 128) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int skip_blanks(const char* s, int i) {
  while (is_blank(static_cast<unsigned char>(s[i]))) i++;
  return i;
}

bool has_lower_case(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

enum class MapState { kUnknown, kOn, kOff };

// The commands whose arguments or effects the checker follows; the others take none.
enum class Op {
  kOther,
  kEx,
  kG,
  kTon,
  kP,
  kEte,
  kI,
  kSmn,
  kPm,
  kGa,
  kGs,
  kSa,
  kSeq,
  kSn,
  kMs,
  kD,
  kErs,
  kPs,
  kR,
  kSd,
  kRet,
  kMap,
  kMo,
  kE
};

// A command of the player's table, with what the checker makes of it.
struct KnownCommand {
  const CommandEntry* entry;
  Op op;
};

// The command whose keyword is the whole of `token`, as lookup_command finds it, or nullptr.
// The table is split by first letter once, as every command of every line is looked up.
const KnownCommand* find_command(const char* token) {
  struct Buckets {
    std::vector<KnownCommand> by_first[256];
    Buckets() {
      static const std::pair<const char*, Op> kOps[] = {
          {"ex", Op::kEx},   {"g", Op::kG},   {"ton", Op::kTon}, {"p", Op::kP},
          {"ete", Op::kEte}, {"i", Op::kI},   {"smn", Op::kSmn}, {"pm", Op::kPm},
          {"ga", Op::kGa},   {"gs", Op::kGs}, {"sa", Op::kSa},   {"seq", Op::kSeq},
          {"sn", Op::kSn},   {"ms", Op::kMs}, {"d", Op::kD},     {"ers", Op::kErs},
          {"ps", Op::kPs},   {"r", Op::kR},   {"sd", Op::kSd},   {"ret", Op::kRet},
          {"map", Op::kMap}, {"mo", Op::kMo}, {"e", Op::kE}};
      for (const CommandEntry& entry : kCommandTable) {
        Op op = Op::kOther;
        for (const auto& [keyword, o] : kOps) {
          if (std::strcmp(keyword, entry.keyword) == 0) op = o;
        }
        by_first[static_cast<unsigned char>(entry.keyword[0])].push_back({&entry, op});
      }
    }
  };
  static const Buckets buckets;
  for (const KnownCommand& c : buckets.by_first[static_cast<unsigned char>(token[0])]) {
    if (std::strcmp(c.entry->keyword, token) == 0) return &c;
  }
  return nullptr;
}

class Checker {
 public:
  Checker(const Course& course, CheckResult& result, bool collecting)
      : course_(course), result_(result), collecting_(collecting), ps_(new PlayerState()) {
    last_row_ = course.screen_rows - 1;
  }

  // Slot numbers that some lesson runs as commands, or shows as text.
  bool slot_run_[kMessageSlots] = {};
  bool slot_shown_[kMessageSlots] = {};

  void check_lesson(int index) {
    lesson_ = index;
    const Lesson& lesson = course_.lessons[static_cast<size_t>(index)];
    for (Slot& s : slots_) s = Slot{};
    sequence_.clear();
    reset_question();
    map_ = MapState::kUnknown;
    int ended_on = 0;  // the line after which the lesson has switched or ended
    bool warned_dead = false;
    for (size_t i = 0; i < lesson.lines.size(); i++) {
      LineView line = lesson.lines[i];
      if (ended_on != 0 && !warned_dead && line.size > 0 && line.text[0] != '&') {
        warned_dead = true;
        if (ended_on > 0) {
          warn(TextRef{index, line, 0}, 0,
               "never reached: line " + std::to_string(ended_on) +
                   " always leaves the lesson before it");
        }
      }
      int errors_before = errors_;
      bool leaves = check_line(TextRef{index, line, 0});
      // After a fault the lines below are not worth a word of their own.
      if (leaves && ended_on == 0) ended_on = errors_ > errors_before ? -1 : line.line;
    }
    if (ended_on == 0) {
      int last = lesson.lines.empty() ? 1 : lesson.lines.back().line;
      add(lesson.path, {last, 1, false,
                        "the lesson can run off its end (\"unexpected end of file\"): no line "
                        "of it always switches the lesson (g) or ends it (e)"});
    }
    // A slot stored here for another lesson to use is checked as that use.
    for (int n = 0; n < kMessageSlots; n++) {
      Slot& s = slots_[n];
      if (!s.ref.valid()) continue;
      if (slot_shown_[n] && !s.shown) check_screen_text(s.ref, 0);
      if (slot_run_[n] && !s.run) deferred([&] { run_slot(n, s.ref, 0, true); });
    }
  }

 private:
  struct Slot {
    TextRef ref;
    bool run = false;    // run as commands in this lesson
    bool shown = false;  // shown as text in this lesson
  };
  struct Branch {
    std::string answer;
    TextRef ref;
    int index;     // of the answer string in ref
    int commands;  // where its commands begin in ref (the separator), or -1
  };

  // --- diagnostics --------------------------------------------------------------------

  void add(const std::string& file, const Diagnostic& d) {
    if (d.is_error) errors_++;
    if (collecting_) return;
    result_.diagnostics.push_back({file, d});
  }
  void report(const TextRef& ref, int index, bool error, const std::string& message) {
    add(course_.lessons[static_cast<size_t>(ref.lesson)].path,
        {ref.line.line, ref.column(index), error, message + context_});
  }
  void error(const TextRef& ref, int index, const std::string& message) {
    report(ref, index, true, message);
  }
  void warn(const TextRef& ref, int index, const std::string& message) {
    report(ref, index, false, message);
  }

  // --- lines --------------------------------------------------------------------------

  // One lesson line; true when it always leaves the lesson.
  bool check_line(const TextRef& ref) {
    const LineView& t = ref.line;
    const Lesson& lesson = course_.lessons[static_cast<size_t>(ref.lesson)];
    if (t.size > static_cast<size_t>(kMaxLessonLine)) {
      // A source's storability check has said so already.
      if (!lesson.is_source) {
        error(ref, kMaxLessonLine,
              "line too long: " + std::to_string(t.size) + " bytes (at most " +
                  std::to_string(kMaxLessonLine) + ")");
      }
      return false;
    }
    if (t.size == 0) return false;
    if (t.text[0] == '&') return false;
    if (t.text[0] == ',') return run_line(ref);
    check_screen_text(ref, 0);
    return false;
  }

  // Screen text from `index`: a caret must not stand at its end or before a line feed.
  void check_screen_text(const TextRef& ref, int index) {
    const char* s = ref.text();
    // A caret takes the character after it, so the search goes on past that one.
    for (const char* p = std::strchr(s + index, '^'); p != nullptr; p = std::strchr(p + 2, '^')) {
      if (p[1] == '\0' || p[1] == '\n') {
        error(ref, static_cast<int>(p - s), "incorrect control character: a caret ends the text");
        return;
      }
    }
  }

  // Runs `f` with the state of the question, the slots and the mode saved and restored:
  // for stored texts that run later than where they stand.
  template <typename F>
  void isolated(F f) {
    auto saved_slots = std::vector<Slot>(slots_, slots_ + kMessageSlots);
    auto saved_branches = branches_;
    auto saved_expected = expected_;
    bool saved_expected_set = expected_set_;
    MapState saved_map = map_;
    bool saved_warned = warned_branches_;
    bool saved_unknown = unknown_run_;
    auto saved_sequence = sequence_;
    f();
    std::copy(saved_slots.begin(), saved_slots.end(), slots_);
    branches_ = saved_branches;
    expected_ = saved_expected;
    expected_set_ = saved_expected_set;
    map_ = saved_map;
    warned_branches_ = saved_warned;
    unknown_run_ = saved_unknown;
    sequence_ = saved_sequence;
  }

  void reset_question() {
    unknown_run_ = false;
    branches_.clear();
    expected_.clear();
    expected_set_ = false;
    warned_branches_ = false;
  }

  // A position argument: bounds as move_cursor tests them, the column first.
  bool position_in_screen(const TextRef& ref, int at) {
    if (ps_->arg_col > kScreenCols - 1) {
      error(ref, at, "column number too large: " + std::to_string(ps_->arg_col));
      return false;
    }
    if (ps_->arg_row > last_row_) {
      error(ref, at,
            "line number too large: " + std::to_string(ps_->arg_row) + " (the screen has " +
                std::to_string(last_row_ + 1) + " rows)");
      return false;
    }
    return true;
  }

  bool message_number_ok(const TextRef& ref, int at) {
    if (ps_->arg_number >= kMessageSlots) {
      error(ref, at, "message number too large: " + std::to_string(ps_->arg_number));
      return false;
    }
    if (ps_->arg_number < 0) {
      error(ref, at, "message number negative: " + std::to_string(ps_->arg_number));
      return false;
    }
    return true;
  }

  // Records a switch to `name`; false when the player cannot open it.
  bool edge(const TextRef& ref, int at, const std::string& name, bool timeout) {
    int to = course_.find_lesson(name);
    bool exists = to >= 0 || !course_.find_file(name).empty();
    if (!exists) error(ref, at, "can't open file " + name + ".x");
    if (collecting_) return exists;
    if (edges_seen_.insert({lesson_, name, timeout, branch_answer_}).second) {
      result_.edges.push_back({lesson_, name, to, exists, timeout, branch_answer_});
    }
    return exists;
  }

  // Runs message slot n as a command line; true when it always leaves the lesson.
  bool run_slot(int n, const TextRef& use, int at, bool elsewhere = false) {
    if (collecting_) slot_run_[n] = true;
    Slot& s = slots_[n];
    if (!s.ref.valid() || deferred_) {
      unknown_run_ = true;  // not known here: it may set up the question
      return false;
    }
    s.run = true;
    const char* text = s.ref.text();
    if (std::find(running_.begin(), running_.end(), text) != running_.end()) {
      error(use, at,
            "commands nested too deeply: message slot " + std::to_string(n) + " runs itself");
      return false;
    }
    std::string saved = context_;
    context_ = " (in message slot " + std::to_string(n) + ", run as commands " +
               (elsewhere ? std::string("in another lesson")
                          : "from line " + std::to_string(use.line.line)) +
               ")";
    running_.push_back(text);
    bool leaves = run_line(s.ref);
    running_.pop_back();
    context_ = saved;
    return leaves;
  }

  void show_slot(int n) {
    if (collecting_) slot_shown_[n] = true;
    Slot& s = slots_[n];
    if (!s.ref.valid() || deferred_) return;
    s.shown = true;
    std::string saved = context_;
    context_ = " (in message slot " + std::to_string(n) + ", shown as text)";
    check_screen_text(s.ref, 0);
    context_ = saved;
  }

  // An "i" entry: its answer string, its separator, and its commands as a command line.
  void store_branch(const TextRef& ref, int index, int keyword) {
    const char* entry = ref.text() + index;
    if (branches_.size() >= static_cast<size_t>(kBranches) && !warned_branches_) {
      warn(ref, keyword,
           "too many if commands: more than " + std::to_string(kBranches) +
               " branches before one question");
      warned_branches_ = true;
    }
    char answer[kTextSize];
    bool closed = false;
    int count = try_answer_string(answer, entry, &closed);
    if (count < 0) {
      error(ref, skip_blanks(ref.text(), index), "no answer string: the branch has none");
      return;
    }
    int quote = skip_blanks(ref.text(), index);
    Branch branch{answer, ref, quote, -1};
    if (!closed) {
      warn(ref, quote, "the answer string has no closing quote: the branch runs no commands");
    } else {
      int sep = index + count;
      char c = ref.text()[sep];
      if (c != '\0' && !is_blank(static_cast<unsigned char>(c))) {
        warn(ref, sep,
             "the branch's commands lose their first character: no blank after the closing "
             "quote");
      }
      branch.commands = sep;
      // Checked here as written; what it runs from the slots is checked when it is asked.
      run_branch(branch, true);
    }
    branches_.push_back(branch);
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
    bool leaves = false;
    auto run = [&] { leaves = run_line(b.ref.at(b.commands)); };
    if (as_written) {
      deferred(run);
    } else {
      isolated(run);
    }
    branch_answer_ = saved;
    running_.pop_back();
    return leaves;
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

  // The question of "ga" or "gs", asked with wrong-answer slot n; true when every answer
  // that ends it leaves the lesson.
  bool ask(const TextRef& ref, int at, int n, const char* keyword) {
    if (branches_.empty() && !expected_set_ && !unknown_run_) {
      warn(ref, at,
           std::string(keyword) +
               " asks nothing: no branch (i) and no expected answer (sa) stands "
               "before it, so it reads no key");
    }
    if (map_ == MapState::kOn) {
      for (const Branch& b : branches_) {
        if (has_lower_case(b.answer)) {
          warn(b.ref, b.index,
               "the answer string \"" + shown(b.answer.c_str()) +
                   "\" holds lower-case letters, but answers are upper-cased (map): it never "
                   "matches");
        }
      }
      if (branches_.empty() && has_lower_case(expected_)) {
        warn(expected_ref_, expected_index_,
             "the expected answer \"" + shown(expected_.c_str()) +
                 "\" holds lower-case letters, but answers are upper-cased (map): it is never "
                 "typed right");
      }
    }
    bool leaves = !branches_.empty();
    for (const Branch& b : std::vector<Branch>(branches_)) {
      if (!run_branch(b, false)) leaves = false;
    }
    run_slot(n, ref, at);
    reset_question();
    return leaves;
  }

  // A required number argument; false (with `missing` reported) when there is none.
  bool required_number(const TextRef& ref, int16_t& index, const char* missing) {
    int16_t next = parse_number(*ps_, index, ref.text());
    if (next < 0) {
      error(ref, skip_blanks(ref.text(), index), missing);
      return false;
    }
    index = next;
    return true;
  }

  // An optional position argument; false when one is there but off the screen.
  bool optional_position(const TextRef& ref, int16_t& index) {
    int16_t next = parse_position(*ps_, index, ref.text());
    if (next < 0) return true;
    if (!position_in_screen(ref, skip_blanks(ref.text(), index))) return false;
    index = next;
    return true;
  }

  // An optional message number; n is left alone when none follows.
  bool optional_slot(const TextRef& ref, int16_t& index, int& n) {
    int16_t next = parse_number(*ps_, index, ref.text());
    if (next < 0) return true;
    if (!message_number_ok(ref, skip_blanks(ref.text(), index))) return false;
    n = ps_->arg_number;
    index = next;
    return true;
  }

  // A command line from its second character, as run_command_line scans it; stops where
  // the player would stop. True when it always leaves the lesson, by a switch, the end, or
  // a fault that stops the player.
  bool run_line(const TextRef& ref) {
    const char* s = ref.text();
    if (s[0] == '\0') return false;
    // Stored texts that run one another are followed a few levels deep, not without end.
    if (depth_ >= kMaxCheckDepth) return false;
    struct Level {
      int& depth;
      explicit Level(int& d) : depth(d) { depth++; }
      ~Level() { depth--; }
    } level(depth_);
    bool leaves = false;
    char token[kTextSize];
    int16_t index = 1;
    for (;;) {
      int start = skip_blanks(s, index);
      index = next_token(index, s, token);
      if (index < 0) return leaves;
      const KnownCommand* command = find_command(token);
      if (command == nullptr) {
        error(ref, start, "invalid command: " + shown(token));
        return true;
      }
      int outcome = run_command(ref, *command, index, start);
      if (outcome == kFault) return true;  // the player stops there
      if (outcome == kLeaves) leaves = true;
      if (outcome == kLeavesAndEndsLine) return true;
      if (outcome == kEndsLine) return leaves;
    }
  }

  enum Outcome { kGoesOn, kEndsLine, kLeaves, kLeavesAndEndsLine, kFault };

  Outcome run_command(const TextRef& ref, const KnownCommand& command, int16_t& index, int start) {
    const Op k = command.op;
    const char* s = ref.text();
    char name[kTextSize];
    if (k == Op::kEx) {
      int at = skip_blanks(s, index);
      if (!required_number(ref, index, "no message number")) return kFault;
      if (!message_number_ok(ref, at)) return kFault;
      return run_slot(ps_->arg_number, ref, start) ? kLeaves : kGoesOn;
    }
    if (k == Op::kG || k == Op::kTon) {
      if (k == Op::kTon) {
        if (!required_number(ref, index, "no timeout value")) return kFault;
        if (ps_->arg_number <= 0) {
          warn(ref, start,
               "a timeout of " + std::to_string(ps_->arg_number) +
                   " periods switches at once, before any key is read");
        }
      }
      int at = skip_blanks(s, index);
      int16_t next = next_token(index, s, name);
      if (next < 0) {
        error(ref, at, "no file name");
        return kFault;
      }
      index = next;
      bool exists = edge(ref, at, name, k == Op::kTon);
      if (k == Op::kTon) return kGoesOn;  // a missing lesson fails only when the time runs out
      if (!exists) return kFault;
      reset_question();
      return kLeaves;
    }
    if (k == Op::kP || k == Op::kEte) return optional_position(ref, index) ? kGoesOn : kFault;
    if (k == Op::kI) {
      store_branch(ref, index, start);
      return kEndsLine;
    }
    if (k == Op::kSmn) {
      int at = skip_blanks(s, index);
      if (!required_number(ref, index, "no message number")) return kFault;
      if (!message_number_ok(ref, at)) return kFault;
      slots_[ps_->arg_number] = Slot{ref.at(index), false};
      return kEndsLine;
    }
    if (k == Op::kPm) {
      if (!optional_position(ref, index)) return kFault;
      int n = -1;
      if (!optional_slot(ref, index, n)) return kFault;
      if (n >= 0) {
        show_slot(n);
        return kGoesOn;
      }
      // The text starts one separating character after the last token read.
      check_screen_text(ref, s[index] == '\0' ? index : index + 1);
      return kEndsLine;
    }
    if (k == Op::kGa || k == Op::kGs) {
      if (!optional_position(ref, index)) return kFault;
      int n = 0;
      if (!optional_slot(ref, index, n)) return kFault;
      return ask(ref, start, n, command.entry->keyword) ? kLeaves : kGoesOn;
    }
    if (k == Op::kSa) {
      char answer[kTextSize];
      bool closed = false;
      int count = try_answer_string(answer, s + index, &closed);
      if (count < 0) {
        error(ref, skip_blanks(s, index), "no answer string");
        return kFault;
      }
      expected_ = answer;
      expected_set_ = true;
      expected_ref_ = ref;
      expected_index_ = skip_blanks(s, index);
      index = static_cast<int16_t>(index + count);
      return kGoesOn;
    }
    if (k == Op::kSeq) {
      deferred([&] { run_line(ref.at(index)); });
      if (!deferred_) sequence_.push_back(ref.at(index));
      return kEndsLine;
    }
    if (k == Op::kSn) return required_number(ref, index, "no sequence value") ? kGoesOn : kFault;
    if (k == Op::kMs || k == Op::kD) {
      int16_t next = parse_number(*ps_, index, s);
      if (next >= 0) index = next;
      return kGoesOn;
    }
    if (k == Op::kErs) {
      if (!optional_position(ref, index)) return kFault;
      return required_number(ref, index, "no number of spaces") ? kGoesOn : kFault;
    }
    if (k == Op::kPs) {
      int at = skip_blanks(s, index);
      int16_t next = parse_position(*ps_, index, s);
      if (next < 0) {
        error(ref, at, "no cursor position");
        return kFault;
      }
      if (!position_in_screen(ref, at)) return kFault;
      index = next;
      return kGoesOn;
    }
    if (k == Op::kR) {
      if (next_token(index, s, name) >= 0) {
        warn(ref, skip_blanks(s, index), "never run: the rest of the line after r");
      }
      reset_question();
      return kEndsLine;
    }
    if (k == Op::kSd) return required_number(ref, index, "no delay value") ? kGoesOn : kFault;
    if (k == Op::kRet) {
      // The entry stored first runs first; one stored out of sight is not known here.
      if (sequence_.empty() || deferred_) {
        unknown_run_ = true;
        return kGoesOn;
      }
      TextRef entry = sequence_.front();
      sequence_.erase(sequence_.begin());
      return run_line(entry) ? kLeaves : kGoesOn;
    }
    if (k == Op::kMap) map_ = MapState::kOn;
    if (k == Op::kMo) map_ = MapState::kOff;
    if (k == Op::kE) return kLeavesAndEndsLine;
    // n, ca, sc, ret, end, bsp, bsl, tof: no arguments.
    return kGoesOn;
  }

  const Course& course_;
  CheckResult& result_;
  bool collecting_;  // the first pass: learning how slots are used, reporting nothing
  std::unique_ptr<PlayerState> ps_;  // where the scanners leave parsed arguments
  int last_row_;
  int lesson_ = -1;
  int errors_ = 0;  // errors found so far, reported or not
  Slot slots_[kMessageSlots];
  std::vector<Branch> branches_;
  bool warned_branches_ = false;
  bool unknown_run_ = false;  // text not known here has run since the question began
  bool deferred_ = false;     // checking a stored text where it is written
  static constexpr int kMaxCheckDepth = 16;
  int depth_ = 0;                  // command lines being checked, one inside another
  std::vector<TextRef> sequence_;  // sequence entries stored in sight, first first
  std::string expected_;
  bool expected_set_ = false;
  TextRef expected_ref_;
  int expected_index_ = 0;
  MapState map_ = MapState::kUnknown;
  std::set<std::tuple<int, std::string, bool, std::string>> edges_seen_;
  std::vector<const char*> running_;  // slot and branch texts being run, innermost last
  std::string context_;               // where a stored text is being run from
  std::string branch_answer_;         // the answer of the branch being checked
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
          "can't open configuration file; positions are checked against 25 rows"}});
  } else if (course.screen_rows <= 0) {
    result.diagnostics.push_back(
        {course.config_path, {0, 0, true, "line number too large: 0 (a screen of no rows)"}});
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

  if (whole_course) {
    int first = course.find_lesson("first");
    if (first < 0) {
      result.diagnostics.push_back({course_name, {0, 0, true, "can't open file first.x"}});
    } else {
      std::vector<std::vector<int>> next(course.lessons.size());
      for (const CourseEdge& e : result.edges) {
        if (e.to >= 0) next[static_cast<size_t>(e.from)].push_back(e.to);
      }
      std::vector<bool> reached(course.lessons.size(), false);
      std::vector<int> todo = {first};
      reached[static_cast<size_t>(first)] = true;
      while (!todo.empty()) {
        int at = todo.back();
        todo.pop_back();
        for (int to : next[static_cast<size_t>(at)]) {
          if (!reached[static_cast<size_t>(to)]) {
            reached[static_cast<size_t>(to)] = true;
            todo.push_back(to);
          }
        }
      }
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
    return d.file + (d.d.is_error ? ": error: " : ": warning: ") + d.d.message;
  }
  return format_diagnostic(d.file, d.d);
}

}  // namespace lectern
