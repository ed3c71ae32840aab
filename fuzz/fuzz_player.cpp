// fuzz_player.cpp: the whole player on the in-memory console, fed a course and keys at once.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/limits.h"
#include "fuzz/player_input.h"

namespace {

// Stops the fuzzer with a readable reason when a run breaks one of the player's promises.
void require(bool ok, const char* what, const lectern::FatalError& outcome) {
  // A broken promise has to end the process here, since the entry point returns 0 otherwise and
  // replay_main ignores that value.
  if (ok) return;
  std::fprintf(stderr, "broken promise: %s (status %d, message \"%s\")\n", what, outcome.status,
               outcome.message);
  std::abort();
}

}  // namespace

// Runs the course once, then checks what it left in the outcome, the player state and the console.
// Termination of the message comes first because later checks compare it as a C string.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lectern::fuzz::FuzzCourse course(std::string_view(reinterpret_cast<const char*>(data), size));
  lectern::FatalError outcome = course.run();
  const lectern::PlayerState& ps = *course.ps;

  // A message without a NUL gives a length equal to the array size, which the next check refuses.
  size_t length = strnlen(outcome.message, sizeof outcome.message);
  require(length < sizeof outcome.message, "message is terminated", outcome);
  // A lone newline would pass as both first and last character, hence the 2; testing it first also
  // keeps length - 1 from wrapping at 0.
  require(length >= 2 && outcome.message[0] == '\n' && outcome.message[length - 1] == '\n',
          "every ending has a message between newlines", outcome);
  bool ended = std::strcmp(outcome.message, "\nend of display\n") == 0;
  // Holds both ways: this status with another message fails, and so does this message with another
  // status.
  require((outcome.status == lectern::kStatusEnd) == ended, "status 0 only after e", outcome);
  require(outcome.status >= lectern::kStatusEnd && outcome.status <= lectern::kStatusBudget,
          "status is one of the known ones", outcome);
  require(ps.nesting == 0, "every command level unwound", outcome);
  require(!ps.lesson_file.is_open, "lesson file closed at the end", outcome);
  require(std::strlen(ps.lesson_name) < sizeof ps.lesson_name, "lesson name fits", outcome);
  require(std::strlen(ps.timeout_lesson) < sizeof ps.timeout_lesson, "timeout name fits", outcome);
  require(ps.branch_count >= 0 && ps.branch_count <= lectern::kBranches, "branch count in range",
          outcome);
  require(ps.sequence_count >= 0 && ps.sequence_count <= lectern::kSequences,
          "sequence count in range", outcome);
  // The next entry may equal the count, as with 0 of 0 in an empty table.
  require(ps.sequence_next >= 0 && ps.sequence_next <= ps.sequence_count,
          "next sequence entry within the table", outcome);
  // Each slot is a plain pointer here, so sizeof would not give the text's bound.
  for (const char* slot : ps.message_slots) {
    require(strnlen(slot, lectern::kTextSize) < lectern::kTextSize, "message slot terminated",
            outcome);
  }
  const lectern::ScreenRecord& screen = course.console.screen();
  // With 0 rows no cursor row could be below the row count.
  if (course.console.opened() && screen.rows > 0) {
    require(screen.row >= 0 && screen.row < screen.rows && screen.col >= 0 &&
                screen.col < lectern::kScreenCols,
            "console cursor on the screen", outcome);
  }
  // Script bytes from 0x80 up only advance time and are not in key_count.
  require(course.console.keys_left() <= course.key_count, "keys read at most once", outcome);
  return 0;
}
