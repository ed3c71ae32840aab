// key_recorder.h: a console that passes every operation on and writes down the keys, with
// when they came on the play's visible timeline, as a key script.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"

namespace lectern {

// Wraps the console a play really runs on (the terminal, the page) and keeps each key read
// with its time as a headless run counts time: only the waits for keys and the delays
// advance it, so time spent drawing does not push a key past a deadline it beat. Each key
// also keeps the bounds it must stay within to meet the same end: after the last timeout
// that passed without it, and by the deadline of the wait (or poll) that found it. The one
// timeline and key-script writer of the console's `record`, the page and their records.
class KeyRecorder : public ForwardingConsole {
 public:
  // `clock` gives monotonic microseconds.
  KeyRecorder(Console& inner, std::function<int64_t()> clock)
      : ForwardingConsole(inner), clock_(std::move(clock)) {}

  int console_get_key() override;
  int console_key_waiting() override;
  bool console_wait_key(int64_t micros) override;
  void console_sleep(int64_t micros) override;

  size_t key_count() const { return keys_.size(); }
  // The play's visible time so far, in microseconds.
  int64_t now() const { return now_; }
  // The keys as a key script that `lectern-kit run --keys` replays to the same end: {wait S}
  // in milliseconds where that keeps every key on its side of every deadline, finer where
  // it would not; a line break after each Enter.
  std::string script() const;

 protected:
  // Told the script's text of each key as it is read, in order: script() is these texts
  // joined (and a final line break). Nothing by default.
  virtual void key_written(const std::string& text) { (void)text; }

 private:
  struct Key {
    int code;
    int64_t at;     // virtual microseconds
    int64_t after;  // it must come later than this (a deadline that passed), or -1
    int64_t by;     // and no later than this (the deadline of the wait that took it)
  };

  // The script's text of key `k`, after the keys before it: `last` is the time the script
  // has reached and `last_at` the time the key before came; both move on to this key.
  std::string entry(const Key& k, int64_t& last, int64_t& last_at) const;

  std::function<int64_t()> clock_;
  int64_t now_ = 0;
  int64_t passed_ = -1;   // the latest deadline that passed without a key
  bool found_ = false;    // a wait or poll found the next key waiting
  int64_t found_by_ = 0;  // the deadline it was found by
  std::vector<Key> keys_;
  int64_t written_last_ = 0;
  int64_t written_last_at_ = 0;
};

}  // namespace lectern
