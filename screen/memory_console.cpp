// memory_console.cpp: the in-memory console and its virtual clock.
#include "screen/memory_console.h"

#include "runner/fatal.h"

namespace lectern {

bool MemoryConsole::console_open(int rows) {
  screen_.reset(rows);
  opened_ = true;
  return true;
}

void MemoryConsole::advance_to(int64_t t) {
  if (t > now_) now_ = t;
  if (time_budget_ > 0 && now_ > time_budget_) {
    fatal_error(kStatusBudget, "\ntime budget spent\n");
  }
}

int MemoryConsole::console_key_waiting() {
  return next_key_ < keys_.size() && keys_[next_key_].at <= now_ ? 1 : 0;
}

int MemoryConsole::console_get_key() {
  if (next_key_ >= keys_.size()) fatal_error(kStatusKeysOut, "\nkeys ran out\n");
  advance_to(keys_[next_key_].at);
  return keys_[next_key_++].code & 0x7F;
}

bool MemoryConsole::console_wait_key(int64_t micros) {
  if (console_key_waiting()) return true;
  if (next_key_ < keys_.size() && (micros < 0 || keys_[next_key_].at <= now_ + micros)) {
    advance_to(keys_[next_key_].at);
    return true;
  }
  if (micros < 0) fatal_error(kStatusKeysOut, "\nkeys ran out\n");
  advance_to(now_ + micros);
  return false;
}

void MemoryConsole::console_sleep(int64_t micros) {
  if (micros > 0) advance_to(now_ + micros);
}

}  // namespace lectern
