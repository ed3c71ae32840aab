// main.cpp: the browser build's entry, the player on the page's console and course.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>

#include "base/limits.h"
#include "base/observer.h"
#include "base/player_state.h"
#include "player/bookmark.h"
#include "player/player.h"
#include "web/browser_console.h"
#include "web/key_log.h"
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
EM_JS(void, js_outcome, (int status, const char* message),
      { Module.lecternHost.outcome(status, UTF8ToString(message)); });
EM_JS(void, js_key, (int code, double at), { Module.lecternHost.key(code, at); });
EM_JS(void, js_asked, (), { Module.lecternHost.asked(); });
EM_JS(void, js_judged, (int matched), { Module.lecternHost.judged(matched != 0); });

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

// Tells the page of each question asked and each answer judged, for the score that a
// learning platform is given: whether the answer matched one the lesson expects.
class QuestionWatch : public lectern::PlayerObserver {
 public:
  void lesson_entered(const char*) override {}
  void line_run(const char*, int32_t) override {}
  void entry_stored(int) override {}
  void question_asked(bool) override { js_asked(); }
  void answer_judged(const char*, int entry) override { js_judged(entry != lectern::kAnswerWrong); }
  void wrong_message_shown(int) override {}
  void timeout_fired(const char*) override {}
};

enum Data { kCourse = 0, kBookmark = 1 };

// The page's data `which`, copied into memory that lives as long as the page.
unsigned char* take_data(int which, size_t* size) {
  *size = static_cast<size_t>(js_data_size(which));
  auto* bytes = static_cast<unsigned char*>(std::malloc(*size + 1));
  if (bytes != nullptr) js_data_copy(which, bytes);
  return bytes;
}

PageHost host;
QuestionWatch questions;
lectern::BrowserConsole console(host);
lectern::KeyLog key_log(
    console, [] { return static_cast<int64_t>(js_now()); },
    [](int code, int64_t at) { js_key(code, static_cast<double>(at)); });
lectern::PackedFiles files;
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

}  // namespace

int main() {
  size_t course_size = 0, bookmark_size = 0;
  unsigned char* course = take_data(kCourse, &course_size);
  unsigned char* saved = take_data(kBookmark, &bookmark_size);
  ps.console = &key_log;
  ps.files = &files;
  ps.observer = &questions;
  lectern::FatalError outcome{};
  const lectern::LessonSwitchWatch watch{keep_bookmark, nullptr};
  if (course == nullptr) {
    outcome = {lectern::kStatusFault, "\nno memory for the course's files\n"};
  } else if (!files.load(course, course_size)) {
    outcome = {lectern::kStatusFault, "\nthe course's files are damaged\n"};
  } else if (saved != nullptr && bookmark_size > 0 &&
             lectern::bookmark_read(saved, bookmark_size, ps, kept)) {
    console.keep_screen(kept);
    // The page names the lesson resumed at, whatever kept the bookmark (a platform keeps
    // only its bytes).
    js_lesson(reinterpret_cast<const unsigned char*>(ps.lesson_name),
              static_cast<int>(std::strlen(ps.lesson_name)));
    outcome = lectern::resume_player(ps, &watch);
  } else {
    // Local storage is the page's input: a bookmark the player cannot take is dropped.
    if (saved != nullptr && bookmark_size > 0) js_bookmark_refused();
    outcome = lectern::run_player(ps, &watch);
  }
  std::free(saved);
  js_outcome(outcome.status, outcome.message);
  return 0;
}
