// fuzz_bookmark.cpp: the bookmark reader on any bytes, for the bundled course and the French
// one; what it takes is written back the same and resumes a play that ends as every play does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "kit/play/headless_play.h"
#include "player/bookmark.h"
#include "player/player.h"
#include "screen/memory_console.h"

namespace {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

// A bundled course from its sources, loaded once: the seeds are bookmarks of both.
lectern::CourseFiles& course(const char* dir) {
  auto* loaded = new lectern::CourseFiles();
  std::string error;
  require(loaded->load(dir, error), "the bundled course loads");
  return *loaded;
}
lectern::CourseFiles& demo() {
  static lectern::CourseFiles& files = course(LECTERN_SOURCE_DIR "/courses");
  return files;
}
// Its screens hold windows-1252 letters, which only a course of that set takes.
lectern::CourseFiles& demo_fr() {
  static lectern::CourseFiles& files = course(LECTERN_SOURCE_DIR "/courses/demo-fr");
  return files;
}

// Reads one bookmark; what is taken must write back as itself and resume a play that ends
// as any play does.
void read_and_resume(const uint8_t* data, size_t size, lectern::CourseFiles& files) {
  auto ps = std::make_unique<lectern::PlayerState>();
  ps->files = &files;
  auto screen = std::make_unique<lectern::ScreenRecord>();
  const char* refused = nullptr;
  bool taken = lectern::bookmark_read(data, size, *ps, *screen, &refused);
  require(taken == (refused == nullptr), "a refusal is named");
  if (!taken) return;

  static unsigned char again[lectern::kBookmarkSize];
  size_t n = lectern::bookmark_write(*ps, *screen, again);
  auto back = std::make_unique<lectern::PlayerState>();
  back->files = &files;
  auto back_screen = std::make_unique<lectern::ScreenRecord>();
  require(lectern::bookmark_read(again, n, *back, *back_screen), "a rewritten bookmark is taken");
  static unsigned char twice[lectern::kBookmarkSize];
  require(
      lectern::bookmark_write(*back, *back_screen, twice) == n && std::memcmp(again, twice, n) == 0,
      "a bookmark rewritten reads back the same");

  lectern::MemoryConsole console;
  for (const char* c = "paris\rnile\rasia\ro\rbogot\xe1\r\x1b\rx\r"; *c != '\0'; c++) {
    console.add_key(static_cast<unsigned char>(*c));
  }
  console.set_time_budget(int64_t{600} * 1000 * 1000);
  ps->console = &console;
  ps->line_budget = 2000;
  lectern::FatalError outcome = lectern::resume_player(*ps);
  require(outcome.message[0] == '\n', "the resumed play ends with a message");
  require(ps->nesting == 0, "every command level unwound");
  require(ps->branch_count >= 0 && ps->branch_count <= lectern::kBranches, "branch count in range");
}

}  // namespace

// The input as a bookmark, and as the fields of one sealed with a right checksum, so that
// the fuzzer reaches the field checks without having to find checksums; each for both
// courses.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static unsigned char sealed[lectern::kBookmarkSize];
  size_t n = lectern::bookmark_seal(data, size, sealed);
  for (lectern::CourseFiles* files : {&demo(), &demo_fr()}) {
    read_and_resume(data, size, *files);
    read_and_resume(sealed, n, *files);
  }
  return 0;
}
