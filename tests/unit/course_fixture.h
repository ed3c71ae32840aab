// course_fixture.h: runs a small course on the in-memory console for scenario tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lessons/lesson_files.h"
#include "player/player.h"
#include "screen/memory_console.h"

namespace lectern::testing {

// One stored line holding all of `line`: its characters scrambled at their positions, its
// newlines (also those in the middle) kept raw, then the NUL.
inline std::string stored_line(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); i++) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    out += c == '\n' ? '\n' : static_cast<char>(scramble_byte(c, static_cast<unsigned char>(i)));
  }
  return out + '\0';
}

// Scrambles lesson text (lines separated by '\n', each kept with its newline) into the
// stored form of a lesson file.
inline std::string scramble(const std::string& text) {
  std::string out;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    size_t length = end == std::string::npos ? text.size() - start : end - start + 1;
    out += stored_line(text.substr(start, length));
    start += length;
  }
  return out;
}

// A config.lsn of `rows` rows and a calibration word.
inline std::string config_bytes(int rows = 25, int calibration = 250) {
  std::string c;
  c += static_cast<char>(rows);
  c += '\0';
  c += '\0';
  c += static_cast<char>(calibration & 0xFF);
  c += static_cast<char>((calibration >> 8) & 0xFF);
  c += std::string(4, '\0');
  return c;
}

// One run of the player over named lessons (text, scrambled here) and scripted keys.
struct Course {
  std::string config = config_bytes();
  bool with_config = true;                   // false: there is no config.lsn at all
  std::map<std::string, std::string> files;  // name -> stored bytes
  std::unique_ptr<PlayerState> ps = std::make_unique<PlayerState>();
  MemoryConsole console;
  MemoryFiles memory_files;
  FatalError outcome{};

  Course& lesson(const std::string& name, const std::string& text) {
    files[name + ".x"] = scramble(text);
    return *this;
  }
  Course& raw(const std::string& name, const std::string& bytes) {
    files[name] = bytes;
    return *this;
  }
  // Keys typed ahead (all at time 0, or at `at` microseconds).
  Course& keys(const std::string& typed, int64_t at = 0) {
    for (char c : typed) console.add_key(static_cast<unsigned char>(c), at);
    return *this;
  }
  Course& run() {
    if (with_config) files["config.lsn"] = config;
    for (auto& [name, bytes] : files) {
      memory_files.add(name.c_str(), reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size());
    }
    ps->console = &console;
    ps->files = &memory_files;
    outcome = run_player(*ps);
    return *this;
  }
  std::string message() const { return outcome.message; }
  int status() const { return outcome.status; }
  std::string screen() const { return console.screen().to_string(); }
  // Row r of the screen, trailing blanks removed.
  std::string row(int r) const {
    std::string s = screen();
    size_t pos = 0;
    for (int i = 0; i < r; i++) pos = s.find('\n', pos) + 1;
    return s.substr(pos, s.find('\n', pos) - pos);
  }
};

// One small course run to its end, and what it must leave behind.
struct Scenario {
  const char* name;
  std::string lesson;                               // first.x
  std::string keys = "";                            // typed ahead, all at time 0
  std::map<int, std::string> rows = {};             // screen rows to check
  std::string message = "\nend of display\n";       // the closing message
  std::function<void(const Course&)> check = {};    // further checks
  std::map<std::string, std::string> lessons = {};  // further lessons by base name
  std::string config = config_bytes();
};

// Runs `s` and checks its message, exit status (0 after "e", 2 when the keys ran out,
// else 1) and rows.
inline void run_scenario(const Scenario& s) {
  SCOPED_TRACE(s.name);
  Course c;
  c.config = s.config;
  c.lesson("first", s.lesson);
  for (const auto& [name, text] : s.lessons) c.lesson(name, text);
  c.keys(s.keys).run();
  EXPECT_EQ(c.message(), s.message);
  int status = s.message == "\nend of display\n" ? 0 : s.message == "\nkeys ran out\n" ? 2 : 1;
  EXPECT_EQ(c.status(), status);
  for (const auto& [r, text] : s.rows) EXPECT_EQ(c.row(r), text) << "row " << r;
  if (s.check) s.check(c);
}

// The player state on an in-memory console of `rows` rows, for calling the player's
// functions one at a time.
struct Rig {
  std::unique_ptr<PlayerState> owned = std::make_unique<PlayerState>();
  PlayerState& ps = *owned;
  MemoryConsole console;
  MemoryFiles files;

  explicit Rig(int rows = 25) {
    console.console_open(rows);
    ps.screen_last_row = static_cast<int16_t>(rows - 1);
    ps.console = &console;
    ps.files = &files;
  }
  std::string screen() const { return console.screen().to_string(); }
};

// The message of the fault that `action` ends with, or nothing when it returns.
inline std::optional<std::string> fault_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const FatalError& error) {
    return std::string(error.message);
  }
  return std::nullopt;
}

}  // namespace lectern::testing
