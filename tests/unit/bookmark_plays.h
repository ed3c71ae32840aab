// bookmark_plays.h: the demos played along their key scripts with a bookmark kept at every
// lesson switch, for the bookmark's tests and the writer of the bookmark fuzz target's seeds.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "course_fixture.h"
#include "kit/play/key_script.h"
#include "player/bookmark.h"
#include "player/player.h"

namespace lectern::testing {

using Bytes = std::vector<unsigned char>;

inline Bytes write_bookmark(const PlayerState& ps, const ScreenRecord& screen) {
  static unsigned char out[kBookmarkSize];
  size_t n = bookmark_write(ps, screen, out);
  return Bytes(out, out + n);
}

inline Bytes seal(const Bytes& fields) {
  static unsigned char out[kBookmarkSize];
  size_t n = bookmark_seal(fields.data(), fields.size(), out);
  return Bytes(out, out + n);
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The names of a folder's key scripts.
inline std::vector<std::string> key_scripts(const std::string& dir) {
  std::vector<std::string> scripts;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() > 5 && name.substr(name.size() - 5) == ".keys") scripts.push_back(name);
    }
    closedir(d);
  }
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

// A built course (below the build folder) played along one of its key scripts, with a
// bookmark kept at every switch and the keys and time still to come there.
struct ScriptedPlay {
  struct Switch {
    Bytes bookmark;
    size_t next_key;  // the first key read after it
    int64_t at;       // its virtual time
  };
  int dir;
  std::unique_ptr<DirectoryFiles> files;
  std::vector<MemoryConsole::Key> keys;
  std::vector<Switch> switches;
  MemoryConsole console;
  std::unique_ptr<PlayerState> ps = std::make_unique<PlayerState>();
  FatalError end{};

  ScriptedPlay(const std::string& course, const std::string& script)
      : dir(open((LECTERN_BINARY_DIR "/courses/" + course).c_str(),
                 O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
        files(std::make_unique<DirectoryFiles>(dir)) {
    std::string text = read_file(script);
    KeyScriptReader reader(text);
    for (ScriptedKey key; reader.next(key);) keys.push_back({key.code, key.at});
    EXPECT_FALSE(reader.failed()) << script;
    for (const auto& key : keys) console.add_key(key.code, key.at);
    ps->console = &console;
    ps->files = files.get();
    LessonSwitchWatch watch{
        [](PlayerState& state, void* context) {
          auto* p = static_cast<ScriptedPlay*>(context);
          p->switches.push_back({write_bookmark(state, p->console.screen()),
                                 p->keys.size() - p->console.keys_left(), p->console.now()});
        },
        this};
    end = run_player(*ps, &watch);
  }
  ~ScriptedPlay() {
    if (dir >= 0) close(dir);
  }
  // Reads `bytes` as this course's bookmark; the field refused, or "" when taken.
  std::string read(const Bytes& bytes, LessonFiles& course) const {
    auto back = std::make_unique<PlayerState>();
    back->files = &course;
    auto screen = std::make_unique<ScreenRecord>();
    const char* refused = nullptr;
    return bookmark_read(bytes.data(), bytes.size(), *back, *screen, &refused) ? "" : refused;
  }
};

inline bool has_high_cell(const ScreenRecord& screen) {
  for (int r = 0; r < screen.rows; r++) {
    for (uint8_t cell : screen.cells[r]) {
      if (cell >= 128) return true;
    }
  }
  return false;
}

}  // namespace lectern::testing
