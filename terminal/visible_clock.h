// visible_clock.h: the time the learner can see, which stands still while the player is
// stopped or its screen is hidden.
#pragma once

#include <atomic>
#include <cstdint>

namespace lectern {

// CLOCK_MONOTONIC in nanoseconds; async-signal-safe.
int64_t monotonic_ns();

// A monotonic clock in nanoseconds that leaves out the time the lesson screen could not be
// seen: the spans given to add_stopped (a stop, counted by the stop handler) and the spans
// between hide and show (the notice of a terminal too small). Deadlines set on it stand
// still meanwhile and resume with the time that was left.
class VisibleClock {
 public:
  using Source = int64_t (*)();  // the monotonic time in nanoseconds

  explicit VisibleClock(Source source = monotonic_ns) : source_(source) {}

  // The visible time now; it does not move while hidden.
  int64_t now() const;
  // The screen is hidden from now until show (a second hide changes nothing).
  void hide();
  void show();
  // `ns` during which the player was stopped; async-signal-safe.
  void add_stopped(int64_t ns) { stopped_.fetch_add(ns, std::memory_order_relaxed); }

 private:
  Source source_;
  std::atomic<int64_t> stopped_{0};
  static_assert(std::atomic<int64_t>::is_always_lock_free, "the stop handler adds to it");
  int64_t left_out_ = 0;  // hidden time, not counting the stops within it
  bool hidden_ = false;
  int64_t hidden_at_ = 0;  // the visible time when hidden
};

}  // namespace lectern
