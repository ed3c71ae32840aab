// visible_clock.cpp: the time the learner can see.
#include "terminal/visible_clock.h"

#include <time.h>

namespace lectern {

int64_t monotonic_ns() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int64_t VisibleClock::now() const {
  if (hidden_) return hidden_at_;
  return source_() - left_out_ - stopped_.load(std::memory_order_relaxed);
}

void VisibleClock::hide() {
  if (hidden_) return;
  hidden_at_ = now();
  hidden_ = true;
}

void VisibleClock::show() {
  if (!hidden_) return;
  hidden_ = false;
  // A stop while hidden is counted once: the visible time resumes where it stood.
  left_out_ = source_() - stopped_.load(std::memory_order_relaxed) - hidden_at_;
}

}  // namespace lectern
