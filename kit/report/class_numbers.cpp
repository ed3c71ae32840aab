// class_numbers.cpp: a class's play records replayed one by one, each watched by an
// observer that adds what its play did to the class's numbers.
#include "kit/report/class_numbers.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "answers/answers.h"
#include "base/console.h"
#include "base/observer.h"
#include "base/player_state.h"
#include "kit/course/file_io.h"
#include "kit/formats/charset_text.h"
#include "kit/formats/text_forms.h"
#include "kit/play/key_script.h"
#include "kit/play/observers.h"
#include "kit/play/play_record.h"
#include "kit/report/judge_answer.h"
#include "lessons/tokens.h"
#include "player/player.h"
#include "screen/memory_console.h"

namespace lectern {

// A version of the course as --course gave it: its stored lessons packed as the page holds
// them, which a record whose fingerprint names them is replayed on.
struct ClassReport::Version {
  Course course;
  std::string block;
  BlockFiles files;
  std::string fingerprint;
};

ClassReport::ClassReport() = default;
ClassReport::~ClassReport() = default;

namespace {

// `text`'s characters (UTF-8) as code points; a byte that is not UTF-8 stands for itself.
std::vector<uint32_t> code_points(const std::string& text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    uint32_t c = 0;
    size_t n = utf8_decode(text.data() + i, text.size() - i, c);
    if (n == 0) {
      c = static_cast<unsigned char>(text[i]);
      n = 1;
    }
    out.push_back(c);
    i += n;
  }
  return out;
}

// A letter without regard to case, for the letters of the sets (ASCII and Latin-1's).
uint32_t folded(uint32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  return c;
}

// Characters to insert, delete, change or swap with the next to turn `a` into `b`, without
// regard to case.
size_t char_distance(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); i++) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); j++) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); i++) {
    for (size_t j = 1; j <= b.size(); j++) {
      bool same = folded(a[i - 1]) == folded(b[j - 1]);
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) &&
          folded(a[i - 2]) == folded(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The letters of `text` without their accents and case, as the set's letters fold.
std::vector<uint32_t> bare_letters(const std::vector<uint32_t>& text) {
  std::vector<uint32_t> out;
  for (uint32_t c : text) {
    if (is_combining_mark(c)) continue;
    char a = c < 0x80 ? static_cast<char>(c) : ascii_form(c);
    out.push_back(folded(static_cast<unsigned char>(a)));
  }
  return out;
}

}  // namespace

void mark_close(const std::string& typed, const std::vector<std::string>& right,
                WrongAnswer& wrong) {
  std::vector<uint32_t> t = code_points(typed);
  for (const std::string& r : right) {
    std::vector<uint32_t> c = code_points(r);
    size_t d = char_distance(t, c);
    const char* why = nullptr;
    if (d == 0) {
      why = "case";
    } else if (bare_letters(t) == bare_letters(c)) {
      why = "accents";
    } else if (d == 1 && c.size() >= 3) {
      why = "1 letter";
    } else if (d == 2 && c.size() >= 5) {
      why = "2 letters";
    }
    if (why != nullptr) {
      wrong.close_to = r;
      wrong.why = why;
      return;
    }
  }
}

namespace {

// The name of a lesson file as the player opens it ("capitals.x"): its base name.
std::string lesson_name(const char* file) {
  std::string name = file;
  if (name.size() > 2 && name.compare(name.size() - 2, 2, ".x") == 0) name.resize(name.size() - 2);
  return name;
}

// The prompt's row of `screen` and the rows above it (kPromptRows in all at most, blank
// rows at the top left out), as UTF-8 without trailing blanks: the question as shown.
constexpr int kPromptRows = 6;
std::string prompt_text(const ScreenRecord& screen) {
  auto row_text = [&](int r) {
    std::string s;
    for (int c = 0; c < kScreenCols; c++) s += cell_utf8(screen.cells[r][c], screen.charset);
    size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
  };
  if (screen.rows <= 0) return "";
  int last = std::min(std::max(screen.row, 0), screen.rows - 1);
  int first = std::max(0, last - kPromptRows + 1);
  while (first < last && row_text(first).empty()) first++;
  std::string out;
  for (int r = first; r <= last; r++) out += row_text(r) + (r < last ? "\n" : "");
  return out;
}

// The console of a replay, keeping the keys of the answer being typed as the learner typed
// them (the player raises an answer to capitals before judging it in a course that says
// so): each key the player reads, a rubout taking back the key before it, as its line
// entry does.
class TypingConsole : public ForwardingConsole {
 public:
  using ForwardingConsole::ForwardingConsole;
  int console_get_key() override {
    int key = ForwardingConsole::console_get_key();
    int c = key & (charset_ != nullptr ? 0xFF : 0x7F);
    if (c == kKeyBackspace || c == kKeyDelete) {
      if (!typed.empty()) typed.pop_back();
    } else if (c != '\r' && c != '\n' && typed.size() < static_cast<size_t>(kMaxTypedAnswer)) {
      typed += static_cast<char>(c);
    }
    return key;
  }
  std::string typed;  // since the question was asked or its last answer judged
};

// What one play did at one question.
struct PlayQuestion {
  bool answered = false;
  bool first_right = false;
  bool right = false;
  std::map<std::string, WrongAnswer> wrong;  // as typed, and how close at its asking
};

// Watches one replay and adds it to the class's numbers when it ends.
class ReportObserver : public PlaceObserver {
 public:
  // Adds the play to `numbers`; `known` (the class so far) holds the questions whose prompt
  // an earlier play has already taken.
  ReportObserver(ClassNumbers& numbers, const ClassNumbers& known, const PlayerState& ps,
                 const MemoryConsole& console, TypingConsole& typing)
      : numbers_(numbers), known_(known), ps_(ps), console_(console), typing_(typing) {}

  void lesson_entered(const char* file) override {
    tick(console_.now());
    lesson_ = lesson_name(file);
    if (reached_.insert(lesson_).second) {
      LessonNumbers& l = numbers_.lessons[lesson_];
      l.name = lesson_;
      l.rank += static_cast<double>(reached_.size() - 1);
      l.rank_count++;
    }
    time_[lesson_];
  }

  void question_asked(bool sequence) override {
    score_.question_asked(sequence);
    typing_.typed.clear();
    question_ = {lesson_name(here_.file.c_str()), here_.line};
    play_[question_];
    // The answers right at this asking: a play's path may change a question's entries.
    right_.clear();
    char answer[kTextSize];
    for (int k = 0; k < ps_.branch_count; k++) {
      bool closed = false;
      if (scan_answer_string(answer, ps_.branch_table[k], &closed) < 0) continue;
      if (judge_answer({k, origins_[k].file, origins_[k].line}))
        right_.push_back(charset_to_utf8(answer, ps_.charset));
    }
    if (ps_.branch_count == 0) right_.push_back(charset_to_utf8(ps_.expected_answer, ps_.charset));
    QuestionNumbers& q = numbers_.questions[question_];
    if (q.line != 0) return;
    q.lesson = question_.first;
    q.line = question_.second;
    // The first play to reach a question says what it shows.
    if (known_.questions.count(question_) == 0) q.prompt = prompt_text(console_.screen());
  }

  void answer_judged(const char* typed, int entry) override {
    score_.answer_judged(typed, entry);
    std::string as_typed = typing_.typed;
    typing_.typed.clear();
    if (typed[0] == '\0') return;  // an empty answer is not an attempt
    JudgedAnswer judged{entry, "", 0};
    if (entry >= 0 && entry < kBranches) {
      judged.entry_file = origins_[entry].file;
      judged.entry_line = origins_[entry].line;
    }
    bool right = judge_answer(judged);
    PlayQuestion& q = play_[question_];
    if (!q.answered) {
      q.answered = true;
      q.first_right = right;
      if (!right && first_wrong_.empty())
        first_wrong_ = question_.first + ":" + std::to_string(question_.second);
    }
    if (right) {
      q.right = true;
    } else {
      // The keys as typed, when they are what was judged; else the judged text itself.
      std::string raised = as_typed;
      if (ps_.upcase_answers) upcase_string(raised.data(), ps_.charset);
      std::string shown_text = shown_in_set(raised == typed ? as_typed : typed, ps_.charset);
      auto [at, added] = q.wrong.try_emplace(shown_text);
      if (added) mark_close(shown_text, right_, at->second);
    }
  }

  // The time up to `t` is spent in the current lesson, an idle span capped.
  void tick(int64_t t) {
    if (t > last_) {
      if (!lesson_.empty()) time_[lesson_] += std::min(t - last_, kIdleCapMicros);
      last_ = t;
    }
  }

  // Adds the play to the class: `learner` is its row, its outcome filled in.
  void finish(LearnerRow& learner) {
    tick(console_.now());
    learner.first_wrong = first_wrong_;
    learner.stopped_in = learner.completed ? "" : lesson_;
    if (!learner.completed && !lesson_.empty()) numbers_.lessons[lesson_].stopped++;
    for (const auto& [name, micros] : time_) {
      LessonNumbers& l = numbers_.lessons[name];
      l.reached++;
      l.micros.push_back(micros);
      learner.counted += micros;
    }
    for (const auto& [key, p] : play_) {
      QuestionNumbers& q = numbers_.questions[key];
      q.asked++;
      if (!p.answered) {
        q.unanswered++;
      } else if (p.first_right) {
        q.right_first++;
      } else if (p.right) {
        q.right_later++;
      } else {
        q.never++;
      }
      for (const auto& [typed, w] : p.wrong) {
        WrongAnswer& to = q.wrong[typed];
        to.learners++;
        if (to.close_to.empty()) {
          to.close_to = w.close_to;
          to.why = w.why;
        }
      }
    }
  }

  ScoreObserver score_;

 private:
  ClassNumbers& numbers_;
  const ClassNumbers& known_;
  const PlayerState& ps_;
  const MemoryConsole& console_;
  TypingConsole& typing_;
  std::string lesson_;
  std::pair<std::string, int32_t> question_;
  std::vector<std::string> right_;  // the answers right at the question's asking, UTF-8
  std::set<std::string> reached_;
  std::map<std::string, int64_t> time_;
  std::map<std::pair<std::string, int32_t>, PlayQuestion> play_;
  std::string first_wrong_;
  int64_t last_ = 0;
};

}  // namespace

bool ClassReport::add_course(const std::string& dir, std::ostream& err) {
  auto v = std::make_unique<Version>();
  std::string error;
  if (!load_course_dir(dir, v->course, error) || !v->course.has_config) {
    err << dir << ": error: " << (error.empty() ? "no readable config.lsn" : error) << "\n";
    return false;
  }
  if (!pack_course_block(v->course, dir, v->block, err)) return false;
  if (!v->files.load(v->block)) {
    err << dir << ": error: the course's stored files cannot be packed\n";
    return false;
  }
  v->fingerprint = block_fingerprint(v->block);
  for (const auto& other : versions_) {
    if (other->fingerprint == v->fingerprint) return true;  // the same version twice
  }
  if (versions_.empty()) {
    std::string path = dir;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    numbers_.title = shown_utf8(base_name(path == "." ? v->course.real_dir : path));
  }
  versions_.push_back(std::move(v));
  return true;
}

void ClassReport::add_unread(const std::string& file, const std::string& problem) {
  numbers_.records++;
  numbers_.failed.push_back({file, problem});
}

void ClassReport::add_record(const std::string& file, const std::string& text) {
  numbers_.records++;
  PlayRecord record;
  std::string problem, ignored;
  // A record that a transfer changed only in its line ends or its start is read as it was
  // written, as verify reads it.
  if (!read_play_record(text, record, problem) &&
      !read_play_record(record_as_written(text), record, ignored)) {
    numbers_.failed.push_back({file, "damaged: " + problem});
    return;
  }
  // The keys are read once through to see that they are a key script, and for the time of
  // the last one (the play's visible time); none is kept.
  KeyScriptReader reader(record.keys);
  ScriptedKey key{0, 0};
  int64_t last_at = 0;
  while (reader.next(key)) last_at = key.at;
  if (reader.failed()) {
    numbers_.failed.push_back({file, "damaged: its keys are no key script"});
    return;
  }
  Version* version = nullptr;
  for (const auto& v : versions_) {
    if (v->fingerprint == record.fingerprint) version = v.get();
  }
  if (version == nullptr) {
    numbers_.failed.push_back({file, "another version (" + record.fingerprint + ")"});
    return;
  }

  // The replay, as play_headless plays it, with the state and screen in the observer's view.
  auto ps = std::make_unique<PlayerState>();
  auto console = std::make_unique<MemoryConsole>();
  ClassNumbers play;  // this play's numbers, added to the class only when it verifies
  TypingConsole typing(*console);
  ReportObserver watch(play, numbers_, *ps, *console, typing);
  KeyScriptReader keys(record.keys);
  int64_t previous_at = 0;
  console->set_key_source([&](MemoryConsole::Key& k) {
    // The key handed out before this one has arrived: its time is spent.
    watch.tick(previous_at);
    ScriptedKey s;
    if (!keys.next(s)) return false;
    k = {s.code, s.at};
    previous_at = s.at;
    return true;
  });
  ps->console = &typing;
  ps->files = &version->files;
  ps->line_budget = kDefaultLineBudget;
  ps->observer = &watch;
  FatalError outcome = run_player(*ps);

  LearnerRow learner;
  learner.file = file;
  learner.name = shown_utf8(record.name);
  learner.version = record.fingerprint;
  learner.completed = outcome.status == 0;
  learner.matched = watch.score_.matched;
  learner.asked = watch.score_.asked;
  learner.played = last_at;
  if (outcome.status != record.status || outcome.message != record.message ||
      learner.matched != record.matched || learner.asked != record.asked) {
    numbers_.failed.push_back({file, "changed outcome: its keys do not reach what it claims"});
    return;
  }
  watch.finish(learner);
  numbers_.learners.push_back(std::move(learner));
  // This play's numbers into the class's.
  for (auto& [name, l] : play.lessons) {
    LessonNumbers& to = numbers_.lessons[name];
    to.name = name;
    to.reached += l.reached;
    to.stopped += l.stopped;
    to.micros.insert(to.micros.end(), l.micros.begin(), l.micros.end());
    to.rank += l.rank;
    to.rank_count += l.rank_count;
  }
  for (auto& [place, q] : play.questions) {
    auto [at, added] = numbers_.questions.try_emplace(place);
    QuestionNumbers& to = at->second;
    if (added) {
      to.lesson = q.lesson;
      to.line = q.line;
      to.prompt = std::move(q.prompt);
    }
    to.asked += q.asked;
    to.right_first += q.right_first;
    to.right_later += q.right_later;
    to.never += q.never;
    to.unanswered += q.unanswered;
    for (auto& [typed, w] : q.wrong) {
      WrongAnswer& into = to.wrong[typed];
      into.learners += w.learners;
      if (into.close_to.empty()) {
        into.close_to = w.close_to;
        into.why = w.why;
      }
    }
  }
}

std::vector<const QuestionNumbers*> ClassNumbers::ranked_questions() const {
  std::vector<const QuestionNumbers*> out;
  for (const auto& [key, q] : questions) out.push_back(&q);
  std::map<std::string, size_t> order;
  for (const LessonNumbers* l : ordered_lessons()) order[l->name] = order.size();
  std::stable_sort(out.begin(), out.end(), [&](const QuestionNumbers* a, const QuestionNumbers* b) {
    if (a->wrong_first() != b->wrong_first()) return a->wrong_first() > b->wrong_first();
    if (a->lesson != b->lesson) return order[a->lesson] < order[b->lesson];
    return a->line < b->line;
  });
  return out;
}

std::vector<const LessonNumbers*> ClassNumbers::ordered_lessons() const {
  std::vector<const LessonNumbers*> out;
  for (const auto& [name, l] : lessons) out.push_back(&l);
  std::stable_sort(out.begin(), out.end(), [](const LessonNumbers* a, const LessonNumbers* b) {
    double ra = a->rank_count == 0 ? 1e9 : a->rank / static_cast<double>(a->rank_count);
    double rb = b->rank_count == 0 ? 1e9 : b->rank / static_cast<double>(b->rank_count);
    // A detour met as early as the main path comes after it: fewer reach it.
    return ra != rb ? ra < rb : a->reached > b->reached;
  });
  return out;
}

long ClassNumbers::completed() const {
  long n = 0;
  for (const LearnerRow& l : learners) n += l.completed ? 1 : 0;
  return n;
}

std::string seconds_text(int64_t micros) {
  int64_t tenths = (micros + 50000) / 100000;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

int64_t median_of(std::vector<int64_t>& values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace lectern
