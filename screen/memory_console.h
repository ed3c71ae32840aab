// memory_console.h: an in-memory console with scripted keys and a virtual clock.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "base/console.h"
#include "screen/screen_record.h"

namespace lectern {

// The console of tests and headless runs. Waits advance a virtual clock instead of
// sleeping; scripted keys arrive at set virtual times. When the player waits for a key
// that will never come, the run ends with "keys ran out" (status 2); past `time_budget`
// microseconds of virtual time (0: none) it ends with status 3.
class MemoryConsole : public Console {
 public:
  struct Key {
    int code;    // a byte, or kUnicodeKey with a character
    int64_t at;  // virtual microseconds
  };

  MemoryConsole() { screen_.reset(0); }
  // Where keys come from once the queued ones are read: true with the next key, false when
  // there are no more. The console asks for each key only when it needs it, and keeps none
  // that it has read, so that a long script is never held whole.
  using KeySource = std::function<bool(Key&)>;

  // Queues a key arriving at virtual time `at`.
  void add_key(int code, int64_t at = 0) { keys_.push_back({code, at}); }
  void set_key_source(KeySource source) { source_ = std::move(source); }
  void set_time_budget(int64_t micros) { time_budget_ = micros; }

  const ScreenRecord& screen() const { return screen_; }
  int64_t now() const { return now_; }
  // The queued keys not yet read (of a key source, only one that has been asked for).
  size_t keys_left() const { return keys_.size() - next_key_; }
  bool opened() const { return opened_; }
  // The next console_open shows `kept` instead of a blank screen when its rows match, as a
  // play resumed from a bookmark finds it.
  void keep_screen(const ScreenRecord& kept) { kept_ = &kept; }

  bool console_open(int rows) override;
  void console_charset(const Charset* set) override {
    charset_ = set;
    screen_.charset = set;
  }
  void console_restore() override {}
  void console_put_char(int c) override { screen_.put(c); }
  int console_get_key() override;
  int console_key_waiting() override;
  void console_step_cursor() override { screen_.step(); }
  void console_set_cursor(int row, int col) override { screen_.set_cursor(row, col); }
  void console_clear() override { screen_.clear(); }
  bool console_wait_key(int64_t micros) override;
  void console_sleep(int64_t micros) override;

 private:
  void advance_to(int64_t t);
  const Key* peek_key();         // the next key, or nullptr when there is none
  const Key* peek_raw();         // the same, keys the course's set lacks included
  int key_byte(int code) const;  // the byte a key stands for, or -1 when it is none

  ScreenRecord screen_;
  const ScreenRecord* kept_ = nullptr;
  std::vector<Key> keys_;
  size_t next_key_ = 0;
  KeySource source_;
  int64_t now_ = 0;
  int64_t time_budget_ = 0;
  bool opened_ = false;
};

}  // namespace lectern
