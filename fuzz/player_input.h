// player_input.h: turns one fuzz input into a course (config.lsn, lessons, keys) and runs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lessons/lesson_files.h"
#include "player/player.h"
#include "screen/memory_console.h"

namespace lectern::fuzz {

// Sections of an input are separated by this marker, in the order: the raw bytes of
// config.lsn, the key script, the lesson first.x, then up to two more lessons, each opening
// with its base name on a line of its own. Readable, so seeds can be written by hand.
inline constexpr std::string_view kSeparator = "\n~~~\n";

// Lesson text in the plain form that authors write, stored the way the player reads it: a
// line feed ends a stored line (its newline byte then the NUL); every other byte is stored
// scrambled by its position. The position starts again after every NUL that is stored, so
// any stored file at all can be written in the plain form.
inline std::string store_plain(std::string_view text) {
  std::string out;
  unsigned position = 0;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += '\n';
      out += '\0';
      position = 0;
      continue;
    }
    unsigned char s = scramble_byte(c, static_cast<unsigned char>(position));
    out += static_cast<char>(s);
    // The reader ends the line on a NUL and takes a raw 0x0A as a newline; it counts both.
    position = s == 0 ? 0 : position + 1;
  }
  return out;
}

// One course cut from a fuzz input, ready to run on the in-memory console.
struct FuzzCourse {
  std::string config;
  std::vector<std::string> names;   // file names, "first.x" first
  std::vector<std::string> stored;  // the stored bytes of each lesson
  std::unique_ptr<PlayerState> ps = std::make_unique<PlayerState>();
  MemoryConsole console;
  MemoryFiles files;
  size_t key_count = 0;

  // Budgets that end a course which would run for ever: virtual time and lines read.
  static constexpr int64_t kTimeBudget = 3600LL * 1000 * 1000;  // one virtual hour
  static constexpr int64_t kLineBudget = 1000;

  explicit FuzzCourse(std::string_view input) {
    std::vector<std::string_view> parts;
    while (parts.size() < 4) {
      size_t at = input.find(kSeparator);
      if (at == std::string_view::npos) break;
      parts.push_back(input.substr(0, at));
      input.remove_prefix(at + kSeparator.size());
    }
    parts.push_back(input);
    config = std::string(parts[0]);
    // Key script: bytes below 128 are keys; a byte of 128 or more lets time pass first,
    // 10 ms for each step of its low seven bits plus one.
    int64_t at = 0;
    if (parts.size() > 1) {
      for (char ch : parts[1]) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x80) {
          at += (int64_t{c & 0x7F} + 1) * 10000;
        } else {
          console.add_key(c, at);
          key_count++;
        }
      }
    }
    for (size_t i = 2; i < parts.size(); i++) {
      std::string_view text = parts[i];
      std::string name = "first";
      if (i > 2) {
        size_t eol = text.find('\n');
        name = std::string(text.substr(0, eol));
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
      }
      names.push_back(name + ".x");
      stored.push_back(store_plain(text));
    }
  }

  // Runs the course once; the strings must stay in place meanwhile.
  FatalError run() {
    files.add("config.lsn", reinterpret_cast<const unsigned char*>(config.data()), config.size());
    for (size_t i = 0; i < names.size(); i++) {
      files.add(names[i].c_str(), reinterpret_cast<const unsigned char*>(stored[i].data()),
                stored[i].size());
    }
    ps->console = &console;
    ps->files = &files;
    ps->line_budget = kLineBudget;
    console.set_time_budget(kTimeBudget);
    return run_player(*ps);
  }
};

}  // namespace lectern::fuzz
