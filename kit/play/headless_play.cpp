// headless_play.cpp: a course's files from memory, and headless plays with scripted keys.
#include "kit/play/headless_play.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "kit/course/course_folder.h"
#include "kit/course/file_io.h"
#include "kit/formats/pack_unpack.h"
#include "kit/formats/path_names.h"
#include "kit/play/key_script.h"
#include "player/player.h"
#include "screen/memory_console.h"

namespace lectern {

// Turns a course folder into in-memory files and plays them without a terminal. CourseFiles::load
// reads the config, charset, marks and lessons, packing each source lesson, and CourseFiles::open
// later gives the player streams over those strings, so a load must succeed before a play.
// play_headless joins the files, the scripted keys and a memory console in one PlayerState, runs
// the player and gathers its status, message, fault place and final screen.
bool CourseFiles::load(const std::string& dir, std::string& error) {
  CourseFolder folder;
  return folder.open(dir, error) && load(folder, error);
}

bool CourseFiles::load(const CourseFolder& folder, std::string& error) {
  stored_.clear();
  if (!load_course(folder, course_, error)) return false;
  if (!course_.has_config) {
    error = kNoCourseHere;
    return false;
  }
  if (!folder.read_file(base_name(course_.config_path), config_, error)) {
    error.insert(0, shown(course_.config_path) + ": ");
    return false;
  }
  // load_course can return true with a charset error still noted in the course, so it is checked
  // here before a charset is made from it.
  if (!course_.charset.error.empty()) {
    error = course_.charset.error;
    return false;
  }
  charset_ = course_.charset.present
                 ? make_charset_file(course_.charset.set, course_.charset.language)
                 : "";
  // The author's marks, which the page's block carries beside the stored lessons.
  marks_.clear();
  if (std::find(course_.entries.begin(), course_.entries.end(), kMarksFileName) !=
          course_.entries.end() &&
      !folder.read_file(kMarksFileName, marks_, error)) {
    error.insert(0, shown(course_.dir + kMarksFileName) + ": ");
    return false;
  }
  std::string data;
  Marks source_marks;
  std::vector<std::string> packed_sources;
  for (const Lesson& lesson : course_.lessons) {
    if (!folder.read_file(lesson.file, data, error)) {
      error.insert(0, shown(lesson.path) + ": ");
      return false;
    }
    if (!lesson.is_source) {
      // Each lesson pushes one string, here or after packing, so stored_[k] belongs to
      // course_.lessons[k]; open relies on that when it indexes by find_lesson.
      stored_.push_back(data);
      continue;
    }
    Conversion packed = pack_lesson(data, course_.charset.set);
    if (!packed.ok()) {
      error = shown(lesson.path) + ": cannot be packed (lectern-kit check shows why)";
      return false;
    }
    stored_.push_back(std::move(packed.output));
    for (Mark m : packed.marks) {
      // pack_lesson is given the bytes and the set but not the lesson's name, so its marks are
      // tied to their lesson here.
      m.lesson = lesson.name;
      source_marks.marks.push_back(std::move(m));
    }
    packed_sources.push_back(lesson.name);
  }
  // A source's marks stand in for those marks.lsn holds of its lesson, as pack would
  // write them.
  if (!source_marks.marks.empty()) {
    Marks listed;
    std::string problem;
    // Marks that cannot be read are dropped whole, even those listed before the fault; the
    // sources' own marks are still written.
    if (!read_marks(marks_, listed, problem)) listed.marks.clear();
    for (const Mark& m : listed.marks) {
      // Keeps a listed mark only when its lesson was not packed above, ignoring case: with intro
      // packed, a mark for INTRO is dropped and one for outro stays.
      if (std::none_of(packed_sources.begin(), packed_sources.end(), [&](const std::string& n) {
            return strcasecmp(n.c_str(), m.lesson.c_str()) == 0;
          })) {
        source_marks.marks.push_back(m);
      }
    }
    marks_ = write_marks(source_marks);
  }
  return true;
}

bool CourseFiles::open(const char* name, TextStream& stream) {
  const std::string* bytes = nullptr;
  std::string file = name;
  if (strcasecmp(name, "config.lsn") == 0) {
    bytes = &config_;
  } else if (strcasecmp(name, kCharsetFileName) == 0 && course_.charset.present) {
    bytes = &charset_;
  } else if (strcmp(name, kMarksFileName) == 0 && !marks_.empty()) {
    bytes = &marks_;
  } else if (is_stored_name(file)) {
    // Drops the two-character ending: of the 7 characters of "intro.x" the first 5, "intro", are
    // looked up. A lesson the course does not have leaves bytes null, and open returns false.
    int k = course_.find_lesson(file.substr(0, file.size() - 2));
    if (k >= 0) bytes = &stored_[static_cast<size_t>(k)];
  }
  if (bytes == nullptr) return false;
  stream_open_memory(stream, reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size());
  return true;
}

std::string screen_text(const ScreenRecord& screen) {
  return screen.to_string() + "cursor " + std::to_string(screen.row) + " " +
         std::to_string(screen.col) + "\n";
}

PlayResult play_headless(LessonFiles& files, std::string_view script, PlayerObserver* observer,
                         long long max_lines) {
  auto ps = std::make_unique<PlayerState>();
  auto console = std::make_unique<MemoryConsole>();
  KeyScriptReader keys(script);
  // The lambda holds keys by reference, so keys must live until run_player returns. Keys are read
  // from the script one by one as the console asks for them.
  console->set_key_source([&keys](MemoryConsole::Key& key) {
    ScriptedKey k;
    if (!keys.next(k)) return false;
    key = {k.code, k.at};
    return true;
  });
  ps->console = console.get();
  ps->files = &files;
  ps->line_budget = max_lines;
  ps->observer = observer;
  FatalError outcome = run_player(*ps);
  PlayResult result;
  result.status = outcome.status;
  result.message = outcome.message;
  char place[kFaultPlaceSize];
  if (format_fault_place(*ps, outcome, place, sizeof place)) result.place = place;
  result.screen = screen_text(console->screen());
  return result;
}

}  // namespace lectern
