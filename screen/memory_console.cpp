// memory_console.cpp: the in-memory console and its virtual clock.
#include "screen/memory_console.h"

#include <cstring>

#include "base/fatal.h"

namespace lectern {

bool MemoryConsole::console_open(int rows) {
  screen_.reset(rows);
  // The kept screen's bytes stand in the course's set, which console_charset gave already.
  if (kept_ != nullptr && kept_->rows == screen_.rows) {
    std::memcpy(&screen_, kept_, sizeof screen_);
    screen_.charset = charset_;
  }
  kept_ = nullptr;
  opened_ = true;
  return true;
}

void MemoryConsole::advance_to(int64_t t) {
  if (t > now_) now_ = t;
  if (time_budget_ > 0 && now_ > time_budget_) {
    fatal_error(kStatusBudget, "\ntime budget spent\n");
  }
}

int MemoryConsole::key_byte(int code) const {
  if ((code & kUnicodeKey) == 0) return code;
  int b = charset_byte(charset_, static_cast<uint32_t>(code & (kUnicodeKey - 1)));
  return b >= 0x80 ? b : -1;
}

const MemoryConsole::Key* MemoryConsole::peek_key() {
  for (;;) {
    const Key* k = peek_raw();
    if (k == nullptr || key_byte(k->code) >= 0) return k;
    next_key_++;  // a character the course's set lacks is no key, as on a terminal
  }
}

const MemoryConsole::Key* MemoryConsole::peek_raw() {
  if (next_key_ < keys_.size()) return &keys_[next_key_];
  if (!source_) return nullptr;
  Key k{};
  if (!source_(k)) {
    source_ = nullptr;
    return nullptr;
  }
  keys_.clear();  // every queued key has been read
  next_key_ = 0;
  keys_.push_back(k);
  return &keys_[0];
}

int MemoryConsole::console_key_waiting() {
  const Key* k = peek_key();
  return k != nullptr && k->at <= now_ ? 1 : 0;
}

int MemoryConsole::console_get_key() {
  const Key* k = peek_key();
  if (k == nullptr) fatal_error(kStatusKeysOut, "\nkeys ran out\n");
  int code = key_byte(k->code);
  advance_to(k->at);
  next_key_++;
  return code & (charset_ != nullptr ? 0xFF : 0x7F);
}

bool MemoryConsole::console_wait_key(int64_t micros) {
  if (console_key_waiting()) return true;
  const Key* k = peek_key();
  if (k != nullptr && (micros < 0 || k->at <= now_ + micros)) {
    advance_to(k->at);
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
