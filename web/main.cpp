// main.cpp: the browser build's entry, the player on the page's console and course.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/charset.h"
#include "base/limits.h"
#include "base/observer.h"
#include "base/player_state.h"
#include "player/bookmark.h"
#include "player/course_questions.h"
#include "player/player.h"
#include "record/fingerprint.h"
#include "record/key_recorder.h"
#include "record/play_record.h"
#include "record/score.h"
#include "web/browser_console.h"
#include "web/packed_files.h"

// The page's side of the host (the page script's lecternHost object).
EM_JS(void, js_open, (int rows, int key_queue), { Module.lecternHost.open(rows, key_queue); });
EM_JS(int, js_interrupted, (), { return Module.lecternHost.interrupted() ? 1 : 0; });
EM_JS(double, js_now, (), { return Module.lecternHost.now() * 1000; });
EM_JS(void, js_write, (const char* text, int n),
      { Module.lecternHost.write(HEAPU8.subarray(text, text + n)); });
EM_JS(int, js_read_byte, (), { return Module.lecternHost.readByte(); });
EM_JS(void, js_wait, (double micros, int wake_on_input), {
  return Asyncify.handleSleep(
      function(wake_up) { Module.lecternHost.wait(micros, wake_on_input != 0, wake_up); });
});
EM_JS(int, js_data_size, (int which), { return Module.lecternHost.data(which).length; });
EM_JS(void, js_data_copy, (int which, unsigned char* to),
      { HEAPU8.set(Module.lecternHost.data(which), to); });
EM_JS(void, js_bookmark, (const unsigned char* bytes, int n),
      { Module.lecternHost.bookmark(HEAPU8.slice(bytes, bytes + n)); });
EM_JS(void, js_bookmark_refused, (), { Module.lecternHost.bookmarkRefused(); });
EM_JS(void, js_lesson, (const unsigned char* name, int n),
      { Module.lecternHost.lesson(HEAPU8.slice(name, name + n)); });
// The play's end, with what it came to by the author's marks: the page reports these and
// asks record() for the play record's text (null for a resumed play, whose first keys are
// not here). The text is the kit's own, so that verify replays it to the same end.
EM_JS(void, js_outcome,
      (int status, const char* message, int completed, int has_score, int right, int asked,
       int percent, int from_start),
      {
  var verdict = {completed : completed != 0,
                 hasScore : has_score != 0,
                 right : right,
                 asked : asked,
                 percent : percent,
                 record : function(){if (!from_start) return null;
  var p = _lectern_record_text();
  return p ? UTF8ToString(p) : null;
          },
}
;
Module.lecternHost.outcome(status, UTF8ToString(message), verdict);
});
// The scored questions asked and right so far, after each question asked and answer judged.
EM_JS(void, js_score, (int asked, int right), { Module.lecternHost.score(asked, right); });
// A scored question's first attempt: its lesson and line, the answer as judged (in UTF-8,
// a character-set course's bytes decoded), whether it was right, and the milliseconds from
// the question to it.
EM_JS(void, js_question, (const char* lesson, int line, const char* answer, int right, double ms), {
  Module.lecternHost.question({
    lesson : UTF8ToString(lesson),
    line : line,
    answer : UTF8ToString(answer),
    right : right != 0,
    latency : ms,
  });
});

namespace {

class PageHost : public lectern::WebHost {
 public:
  // The page holds as many typed bytes ahead of the player as a terminal holds keys.
  void host_open(int rows) override { js_open(rows, lectern::kKeyQueueSize); }
  bool host_interrupted() override { return js_interrupted() != 0; }
  void host_write(const char* text, size_t n) override { js_write(text, static_cast<int>(n)); }
  int host_read_byte() override { return js_read_byte(); }
  int64_t host_now() override { return static_cast<int64_t>(js_now()); }
  void host_wait(int64_t micros, bool wake_on_input) override {
    js_wait(static_cast<double>(micros), wake_on_input ? 1 : 0);
  }
};

// Tells the page of the score as it changes, for a learning platform's reports.
class QuestionWatch : public lectern::ScoreKeeper {
 public:
  using ScoreKeeper::ScoreKeeper;
  void question_asked(bool sequence) override {
    ScoreKeeper::question_asked(sequence);
    js_score(static_cast<int>(asked()), static_cast<int>(right()));
  }
  void answer_judged(const char* typed, int entry) override {
    ScoreKeeper::answer_judged(typed, entry);
    js_score(static_cast<int>(asked()), static_cast<int>(right()));
  }
};

// The page's data: the course block, the saved bookmark, the learner's name (UTF-8) for
// the record, and the counts "ASKED RIGHT" kept with a platform's bookmark.
enum Data { kCourse = 0, kBookmark = 1, kLearner = 2, kCounts = 3 };

// The page's data `which`, copied into memory that lives as long as the page.
unsigned char* take_data(int which, size_t* size) {
  *size = static_cast<size_t>(js_data_size(which));
  auto* bytes = static_cast<unsigned char*>(std::malloc(*size + 1));
  if (bytes != nullptr) js_data_copy(which, bytes);
  return bytes;
}

PageHost host;
lectern::BrowserConsole console(host);
lectern::KeyRecorder key_log(console, [] { return static_cast<int64_t>(js_now()); });
lectern::PackedFiles files;
QuestionWatch* questions = nullptr;
std::string fingerprint;
bool from_start = false;
lectern::FatalError outcome{};
std::string record_text;
lectern::PlayerState ps;
lectern::ScreenRecord kept;
unsigned char bookmark[lectern::kBookmarkSize];

void keep_bookmark(lectern::PlayerState& state, void*) {
  js_lesson(reinterpret_cast<const unsigned char*>(state.lesson_name),
            static_cast<int>(std::strlen(state.lesson_name)));
  size_t n = lectern::bookmark_write(state, console.screen(), bookmark);
  js_bookmark(bookmark, static_cast<int>(n));
  console.let_page_run();
}

// `bytes` of the course (its character set's letters, or 7-bit text) as UTF-8; a byte that
// is no letter of the set stands as U+FFFD, and a NUL is left out.
std::string utf8_of(const std::string& bytes) {
  std::string out;
  for (char ch : bytes) {
    auto b = static_cast<uint8_t>(ch);
    if (b == 0) continue;
    uint32_t c = b < 0x80 ? b : ps.charset != nullptr ? lectern::charset_char(ps.charset, b) : 0;
    char form[4];
    out.append(form, lectern::utf8_encode(c != 0 ? c : 0xFFFD, form));
  }
  return out;
}

// The counts kept with a platform's bookmark ("ASKED RIGHT"), which the page checked.
void resumed_counts(QuestionWatch& watch) {
  size_t size = 0;
  unsigned char* text = take_data(kCounts, &size);
  if (text == nullptr) return;
  text[size] = 0;
  // Read as "%ld %ld" would read them, by strtol: sscanf would link the C library's whole
  // scanner, its floating-point part too, into the module.
  const char* first = reinterpret_cast<char*>(text);
  char* end = nullptr;
  long asked = std::strtol(first, &end, 10);
  const char* second = end;
  long right = std::strtol(second, &end, 10);
  if (second != first && end != second && asked >= 0 && right >= 0 && right <= asked &&
      asked <= 100000) {
    watch.resume_counts(asked, right);
  }
  std::free(text);
}

}  // namespace

// The play record of the play that ended, with the learner's name the page holds now: the
// text `lectern-kit verify` replays. Null before the end and for a resumed play.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lectern_record_text() {
  if (!from_start || questions == nullptr) return nullptr;
  size_t size = 0;
  unsigned char* name = take_data(kLearner, &size);
  lectern::PlayRecord record;
  record.fingerprint = fingerprint;
  if (name != nullptr) record.name.assign(reinterpret_cast<char*>(name), size);
  std::free(name);
  record.status = outcome.status;
  record.message = outcome.message;
  record.matched = questions->right();
  record.asked = questions->asked();
  record.keys = key_log.script();
  record_text = lectern::play_record_text(record);
  return record_text.c_str();
}

int main() {
  size_t course_size = 0, bookmark_size = 0;
  unsigned char* course = take_data(kCourse, &course_size);
  unsigned char* saved = take_data(kBookmark, &bookmark_size);
  ps.console = &key_log;
  ps.files = &files;
  const lectern::LessonSwitchWatch watch{keep_bookmark, nullptr};
  bool loaded = false;
  if (course == nullptr) {
    outcome = {lectern::kStatusFault, "\nno memory for the course's files\n"};
  } else if (!files.load(course, course_size)) {
    outcome = {lectern::kStatusFault, "\nthe course's files are damaged\n"};
  } else {
    loaded = true;
    fingerprint = lectern::course_fingerprint(
        std::string_view(reinterpret_cast<const char*>(course), course_size));
  }
  // The score is counted by the author's marks, which the course block carries.
  static QuestionWatch watcher(loaded ? lectern::course_marks(files) : lectern::Marks{},
                               lectern::ScoreRule::kVersion2, [] { return key_log.now(); });
  if (loaded) {
    watcher.set_course_questions(lectern::course_question_lines(course, course_size));
  }
  questions = &watcher;
  ps.observer = &watcher;
  watcher.on_first_attempt = [](const lectern::QuestionResult& q) {
    js_question(utf8_of(q.lesson).c_str(), q.line, utf8_of(q.first_answer).c_str(),
                q.result == lectern::QuestionResult::Result::kRightFirst ? 1 : 0,
                q.asked_at >= 0 ? static_cast<double>(q.answered_at - q.asked_at) / 1000 : 0);
  };
  if (!loaded) {
    // outcome says why
  } else if (saved != nullptr && bookmark_size > 0 &&
             lectern::bookmark_read(saved, bookmark_size, ps, kept)) {
    console.keep_screen(kept);
    resumed_counts(watcher);
    // The page names the lesson resumed at, whatever kept the bookmark (a platform keeps
    // only its bytes).
    js_lesson(reinterpret_cast<const unsigned char*>(ps.lesson_name),
              static_cast<int>(std::strlen(ps.lesson_name)));
    outcome = lectern::resume_player(ps, &watch);
  } else {
    // Local storage is the page's input: a bookmark the player cannot take is dropped.
    if (saved != nullptr && bookmark_size > 0) js_bookmark_refused();
    from_start = true;
    outcome = lectern::run_player(ps, &watch);
  }
  std::free(saved);
  const lectern::PlayScore score = watcher.outcome(outcome.status);
  js_outcome(outcome.status, outcome.message, score.completed ? 1 : 0, score.has_score ? 1 : 0,
             static_cast<int>(score.right), static_cast<int>(score.asked), score.percent(),
             from_start ? 1 : 0);
  return 0;
}
