// micro.cpp: the player's hot paths in nanoseconds per command line, each beside a plain
// pass over the same bytes, so that a slower scanner, dispatcher or judge shows as a ratio.
#include <benchmark/benchmark.h>

#include <cstring>

#include "answers/answers.h"
#include "base/console.h"
#include "base/player_state.h"
#include "commands/dispatch.h"
#include "lessons/tokens.h"
#include "screen/screen_record.h"

namespace {

using lectern::PlayerState;

// Lines as lessons hold them: a screen-setting line and an answer set-up line.
const char kCommandLine[] = ",ps (3,5) ers (3,5) [10] sd [5] map mo bsp bsl tof p (4,6) ca\n";
const char kAskLine[] = ",ga (10,0) [1]\n";

// A console that keeps the screen as the in-memory one does, never waits, and types the
// same keys over and over, so that a run of any length needs no memory of its own.
class LoopConsole : public lectern::Console {
 public:
  explicit LoopConsole(const char* keys) : keys_(keys) { screen_.reset(25); }
  bool console_open(int rows) override {
    screen_.reset(rows);
    return true;
  }
  void console_restore() override {}
  void console_put_char(int c) override { screen_.put(c); }
  int console_get_key() override {
    int c = static_cast<unsigned char>(keys_[next_]);
    next_ = keys_[next_ + 1] == '\0' ? 0 : next_ + 1;
    return c;
  }
  int console_key_waiting() override { return 1; }
  void console_step_cursor() override { screen_.step(); }
  void console_set_cursor(int row, int col) override { screen_.set_cursor(row, col); }
  void console_clear() override { screen_.clear(); }
  bool console_wait_key(int64_t) override { return true; }
  void console_sleep(int64_t) override {}

 private:
  lectern::ScreenRecord screen_;
  const char* keys_;
  size_t next_ = 0;
};

PlayerState& fresh_state(lectern::Console& console) {
  static PlayerState ps;
  std::memset(static_cast<void*>(&ps), 0, sizeof ps);
  ps.console = &console;
  ps.screen_last_row = 24;
  ps.delay_unit = 1000;
  ps.erase_backspace = 1;
  for (char* slot : ps.message_slots) lectern::store_text(slot, " ");
  lectern::store_text(ps.message_slots[1], " pm (20,0) Not quite: try again.");
  return ps;
}

// The reference: a checksum of the line taken one byte at a time, the least that any
// scanner of the line must do.
void BM_reference_scan(benchmark::State& state) {
  for (auto _ : state) {
    const char* line = kCommandLine;
    benchmark::DoNotOptimize(line);
    uint32_t sum = 2166136261u;
    for (const char* p = line; *p != '\0'; p++)
      sum = (sum ^ static_cast<unsigned char>(*p)) * 16777619u;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_reference_scan);

// Every token of a command line.
void BM_next_token(benchmark::State& state) {
  char token[lectern::kTextSize];
  for (auto _ : state) {
    const char* line = kCommandLine;
    benchmark::DoNotOptimize(line);
    int16_t index = 1;
    while ((index = lectern::next_token(line, index, token)) >= 0) {
      benchmark::DoNotOptimize(token);
    }
  }
}
BENCHMARK(BM_next_token);

// A whole command line through the dispatcher: keyword lookup, arguments and effects.
void BM_dispatch(benchmark::State& state) {
  LoopConsole console("\n");
  PlayerState& ps = fresh_state(console);
  for (auto _ : state) {
    lectern::run_command_line(ps, kCommandLine);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_dispatch);

// A question with four branches, answered wrong once (the hint runs, shows and is blanked)
// and then right (the branch's commands run).
void BM_get_answer_branches(benchmark::State& state) {
  LoopConsole console("lyon\nparis\n");
  PlayerState& ps = fresh_state(console);
  ps.upcase_answers = 1;
  const char* branches[] = {
      " \"LONDON\" pm (20,0) No, that is England.", " \"BERLIN\" pm (20,0) No, that is Germany.",
      " \"ROME\" pm (20,0) No, that is Italy.", " \"PARIS\" pm (20,0) Right: Paris."};
  for (auto _ : state) {
    for (int k = 0; k < 4; k++) lectern::store_text(ps.branch_table[k], branches[k]);
    ps.branch_count = 4;
    lectern::run_command_line(ps, kAskLine);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_get_answer_branches);

// A letter-by-letter answer with one wrong letter on the way.
void BM_get_answer_letters(benchmark::State& state) {
  LoopConsole console("parx\bis");
  PlayerState& ps = fresh_state(console);
  ps.upcase_answers = 1;
  for (auto _ : state) {
    std::memcpy(ps.expected_answer, "PARIS", 6);
    lectern::run_command_line(ps, kAskLine);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_get_answer_letters);

}  // namespace

BENCHMARK_MAIN();
