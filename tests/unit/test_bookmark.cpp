// test_bookmark.cpp: a bookmark keeps a play compactly and is taken back only when every
// field holds what the player can hold: tampered ones are refused, whatever their checksum.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bookmark_plays.h"
#include "course_fixture.h"
#include "kit/play/key_script.h"
#include "player/bookmark.h"
#include "player/player.h"

namespace lectern::testing {
namespace {

// A small course kept at its one switch: the first lesson stores a branch and switches,
// the second asks the question on the screen the first left.
struct Kept {
  std::string config = config_bytes(25);
  std::string first = scramble("Title\n,i \"PARIS\" pm (4,0) right\n,g second\n");
  std::string second = scramble("Second\n,ga (3,0)\n,d e\n");
  MemoryFiles files;
  MemoryConsole console;
  std::unique_ptr<PlayerState> ps = std::make_unique<PlayerState>();
  std::unique_ptr<PlayerState> at_switch = std::make_unique<PlayerState>();
  std::unique_ptr<ScreenRecord> screen = std::make_unique<ScreenRecord>();

  Kept() {
    files.add("config.lsn", reinterpret_cast<const unsigned char*>(config.data()), config.size());
    files.add("first.x", reinterpret_cast<const unsigned char*>(first.data()), first.size());
    files.add("second.x", reinterpret_cast<const unsigned char*>(second.data()), second.size());
    ps->console = &console;
    ps->files = &files;
    LessonSwitchWatch watch{keep, this};
    run_player(*ps, &watch);
  }
  static void keep(PlayerState& state, void* context) {
    auto* k = static_cast<Kept*>(context);
    *k->at_switch = state;
    *k->screen = k->console.screen();
  }
  // Reads `bytes` into a fresh state of this course; the field refused, or "" when taken.
  std::string read(const Bytes& bytes) {
    auto target = std::make_unique<PlayerState>();
    target->files = &files;
    target->branch_count = 7;  // must stay as it is when the bookmark is refused
    auto got = std::make_unique<ScreenRecord>();
    got->reset(3);
    const char* refused = nullptr;
    bool taken = bookmark_read(bytes.data(), bytes.size(), *target, *got, &refused);
    EXPECT_EQ(taken, refused == nullptr);
    if (!taken) {
      EXPECT_EQ(target->branch_count, 7);
      EXPECT_EQ(target->lesson_name[0], '\0');
      EXPECT_EQ(got->rows, 3);
    }
    return taken ? "" : refused;
  }
};

TEST(Bookmark, KeepsThePlayAtTheSwitchAndGivesItBack) {
  Kept k;
  ASSERT_STREQ(k.at_switch->lesson_name, "second.x");
  Bytes bytes = write_bookmark(*k.at_switch, *k.screen);
  EXPECT_LT(bytes.size(), 200u);
  auto ps = std::make_unique<PlayerState>();
  ps->files = &k.files;
  ps->screen_last_row = 99;  // not the bookmark's: config.lsn is read again on resume
  auto screen = std::make_unique<ScreenRecord>();
  ASSERT_TRUE(bookmark_read(bytes.data(), bytes.size(), *ps, *screen));
  // Entries past their counts are never read again; all else is as it was.
  EXPECT_EQ(ps->branch_count, 0);
  EXPECT_STREQ(ps->message_slots[31], " ");
  EXPECT_EQ(ps->lesson_switched, 1);
  EXPECT_EQ(ps->text_row, k.at_switch->text_row);
  EXPECT_STREQ(ps->lesson_name, "second.x");
  EXPECT_EQ(ps->screen_last_row, 99);
  EXPECT_EQ(screen->to_string(), k.screen->to_string());
  EXPECT_EQ(screen->row, k.screen->row);
  EXPECT_EQ(screen->col, k.screen->col);
  EXPECT_EQ(write_bookmark(*ps, *screen), bytes);
}

// Fields edited before writing: the writer stores any value faithfully, so these are the
// tampered bookmarks that anyone can make with the checksum recomputed.
TEST(Bookmark, RefusesEveryFieldThePlayerNeverHolds) {
  struct Case {
    const char* what;
    std::function<void(PlayerState&, ScreenRecord&)> edit;
    const char* refused;  // "" for a value the player allows
  } cases[] = {
      // -100 branches once made a wrong answer be accepted.
      {"branches -100", [](PlayerState& p, ScreenRecord&) { p.branch_count = -100; },
       "branch_count"},
      {"branches 17", [](PlayerState& p, ScreenRecord&) { p.branch_count = 17; }, "branch_count"},
      {"branches 16", [](PlayerState& p, ScreenRecord&) { p.branch_count = 16; }, ""},
      {"sequences 17", [](PlayerState& p, ScreenRecord&) { p.sequence_count = 17; },
       "sequence_count"},
      {"sequences -1", [](PlayerState& p, ScreenRecord&) { p.sequence_count = -1; },
       "sequence_count"},
      {"next past the count",
       [](PlayerState& p, ScreenRecord&) { p.sequence_count = 2, p.sequence_next = 3; },
       "sequence_next"},
      {"next at the count",
       [](PlayerState& p, ScreenRecord&) { p.sequence_count = 2, p.sequence_next = 2; }, ""},
      {"next negative", [](PlayerState& p, ScreenRecord&) { p.sequence_next = -1; },
       "sequence_next"},
      {"flag 2", [](PlayerState& p, ScreenRecord&) { p.upcase_answers = 2; }, "upcase_answers"},
      {"flag -1", [](PlayerState& p, ScreenRecord&) { p.timeout_enabled = -1; }, "timeout_enabled"},
      {"a foreign lesson",
       [](PlayerState& p, ScreenRecord&) { std::strcpy(p.lesson_name, "elsewhere.x"); },
       "lesson_name"},
      {"a lesson without its .x",
       [](PlayerState& p, ScreenRecord&) { std::strcpy(p.lesson_name, "second"); }, "lesson_name"},
      {"a lesson out of the folder",
       [](PlayerState& p, ScreenRecord&) { std::strcpy(p.lesson_name, "../second.x"); },
       "lesson_name"},
      {"another lesson of the course",
       [](PlayerState& p, ScreenRecord&) { std::strcpy(p.lesson_name, "first.x"); }, ""},
      {"fewer rows", [](PlayerState&, ScreenRecord& s) { s.rows = 24; }, "rows"},
      {"more rows", [](PlayerState&, ScreenRecord& s) { s.rows = 26; }, "rows"},
      {"cursor below", [](PlayerState&, ScreenRecord& s) { s.row = 25; }, "row"},
      {"cursor above", [](PlayerState&, ScreenRecord& s) { s.row = -1; }, "row"},
      {"cursor right", [](PlayerState&, ScreenRecord& s) { s.col = 80; }, "col"},
      {"a bell in a cell", [](PlayerState&, ScreenRecord& s) { s.cells[0][0] = 7; }, "cells"},
      {"a line feed in a cell", [](PlayerState&, ScreenRecord& s) { s.cells[2][3] = 10; }, "cells"},
      {"a NUL in a cell", [](PlayerState&, ScreenRecord& s) { s.cells[24][0] = 0; }, "cells"},
      {"an 8-bit cell", [](PlayerState&, ScreenRecord& s) { s.cells[1][79] = 200; }, "cells"},
      {"a glyph cell", [](PlayerState&, ScreenRecord& s) { s.cells[1][79] = 1; }, ""},
      // What the player itself can leave stays allowed.
      {"positions anywhere",
       [](PlayerState& p, ScreenRecord&) {
         p.answer_row = -300, p.text_row = -1, p.cursor_col = 200, p.cursor_row = -5;
       },
       ""},
      {"any delay and timeout",
       [](PlayerState& p, ScreenRecord&) { p.delay_count = -5, p.timeout_count = -32768; }, ""},
      {"any sequence mark", [](PlayerState& p, ScreenRecord&) { p.sequence_mark = -100; }, ""},
  };
  Kept k;
  for (const Case& c : cases) {
    auto ps = std::make_unique<PlayerState>(*k.at_switch);
    auto screen = std::make_unique<ScreenRecord>(*k.screen);
    c.edit(*ps, *screen);
    EXPECT_EQ(k.read(write_bookmark(*ps, *screen)), c.refused) << c.what;
  }
}

// Fields no writer writes, sealed with a correct checksum.
TEST(Bookmark, RefusesTextsThatDoNotEndWithinTheirBuffersAndBytesOutOfPlace) {
  Kept k;
  Bytes good = write_bookmark(*k.at_switch, *k.screen);
  Bytes fields;
  ASSERT_TRUE(bookmark_fields(good.data(), good.size(), fields));
  ASSERT_EQ(k.read(seal(fields)), "");
  size_t name = fields[0];  // the lesson name's length, then its bytes, then slot 0
  ASSERT_EQ(name, std::strlen("second.x"));
  struct Case {
    const char* what;
    std::function<void(Bytes&)> edit;
    const char* refused;
  } cases[] = {
      {"a lesson name longer than its buffer", [](Bytes& f) { f[0] = kNameSize; }, "lesson_name"},
      {"a lesson name of all the bytes", [](Bytes& f) { f[0] = 255; }, "lesson_name"},
      {"a NUL in the lesson name", [](Bytes& f) { f[3] = 0; }, "lesson_name"},
      {"a slot longer than its buffer", [name](Bytes& f) { f[1 + name] = kTextSize; },
       "message_slots"},
      {"a cut bookmark", [](Bytes& f) { f.pop_back(); }, "cells"},
      {"a byte too many", [](Bytes& f) { f.push_back(' '); }, "size"},
      {"nothing", [](Bytes& f) { f.clear(); }, "lesson_name"},
  };
  for (const Case& c : cases) {
    Bytes edited = fields;
    c.edit(edited);
    EXPECT_EQ(k.read(seal(edited)), c.refused) << c.what;
  }

  struct Raw {
    const char* what;
    std::function<void(Bytes&)> edit;
    const char* refused;
  } raw[] = {
      {"a changed byte", [](Bytes& b) { b[b.size() / 2] ^= 1; }, "checksum"},
      {"a cut end", [](Bytes& b) { b.pop_back(); }, "checksum"},
      {"another version", [](Bytes& b) { b[2] = kBookmarkVersion + 1; }, "version"},
      {"no bookmark at all", [](Bytes& b) { b.assign(3, 'L'); }, "not a bookmark"},
      // The former layout: a layout word, rows, cursor, the state's bytes raw.
      {"a bookmark from before",
       [](Bytes& b) {
         b.assign({0x1c, 0x05, 0x43, 0x4c}), b.resize(60000);
       },
       "not a bookmark"},
  };
  for (const Raw& c : raw) {
    Bytes edited = good;
    c.edit(edited);
    EXPECT_EQ(k.read(edited), c.refused) << c.what;
  }
}

TEST(Bookmark, RefusesWhatTheCourseNoLongerHolds) {
  Kept k;
  Bytes bytes = write_bookmark(*k.at_switch, *k.screen);
  for (bool with_config : {true, false}) {
    MemoryFiles other;
    std::string config = config_bytes(25);
    if (with_config) {
      other.add("config.lsn", reinterpret_cast<const unsigned char*>(config.data()), config.size());
    }
    other.add("first.x", reinterpret_cast<const unsigned char*>(k.first.data()), k.first.size());
    auto ps = std::make_unique<PlayerState>();
    ps->files = &other;
    auto screen = std::make_unique<ScreenRecord>();
    const char* refused = nullptr;
    EXPECT_FALSE(bookmark_read(bytes.data(), bytes.size(), *ps, *screen, &refused));
    EXPECT_STREQ(refused, with_config ? "lesson_name" : "rows");
  }
}

// Every slot, branch and sequence entry full, on the smallest and the largest screen: the
// largest bookmark there is still fits, and comes back whole.
TEST(Bookmark, TheFullestStateComesBackWhole) {
  Kept k;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  auto fill = [&next](char* text, size_t size) {
    for (size_t i = 0; i + 1 < size; i++) text[i] = static_cast<char>(32 + next() % 95);
    text[size - 1] = '\0';
  };
  auto ps = std::make_unique<PlayerState>(*k.at_switch);
  for (auto& slot : ps->message_slots) fill(slot, sizeof slot);
  for (auto& entry : ps->branch_table) fill(entry, sizeof entry);
  for (auto& entry : ps->sequence_table) fill(entry, sizeof entry);
  fill(ps->expected_answer, sizeof ps->expected_answer);
  fill(ps->timeout_lesson, sizeof ps->timeout_lesson);
  ps->branch_count = kBranches;
  ps->sequence_count = kSequences;
  ps->sequence_next = kSequences;
  for (int rows : {25, kMaxScreenRows}) {
    std::string config = config_bytes(rows);
    MemoryFiles files;
    files.add("config.lsn", reinterpret_cast<const unsigned char*>(config.data()), config.size());
    files.add("second.x", reinterpret_cast<const unsigned char*>(k.second.data()), k.second.size());
    auto screen = std::make_unique<ScreenRecord>();
    screen->reset(rows);
    for (int r = 0; r < rows; r++) {
      for (auto& cell : screen->cells[r]) cell = static_cast<uint8_t>(33 + next() % 94);
    }
    screen->row = rows - 1;
    screen->col = kScreenCols - 1;
    Bytes bytes = write_bookmark(*ps, *screen);
    EXPECT_LE(bytes.size(), kBookmarkSize);
    RecordProperty("bytes_at_" + std::to_string(rows) + "_rows", static_cast<int>(bytes.size()));
    auto back = std::make_unique<PlayerState>();
    back->files = &files;
    auto back_screen = std::make_unique<ScreenRecord>();
    const char* refused = nullptr;
    ASSERT_TRUE(bookmark_read(bytes.data(), bytes.size(), *back, *back_screen, &refused))
        << refused;
    EXPECT_EQ(std::memcmp(static_cast<const KeptState*>(back.get()),
                          static_cast<const KeptState*>(ps.get()), sizeof(KeptState)),
              0);
    EXPECT_EQ(back_screen->to_string(), screen->to_string());
  }
}

// The bundled course along each of its key scripts: every switch keeps a bookmark of at
// most 3,000 bytes (4,096 characters of base64 with room to spare), which reads back.
TEST(Bookmark, TheDemoCoursesBookmarksStaySmall) {
  std::vector<std::string> scripts = key_scripts(LECTERN_SOURCE_DIR "/courses/tests");
  ASSERT_FALSE(scripts.empty());
  size_t largest = 0;
  int switches = 0;
  for (const std::string& name : scripts) {
    SCOPED_TRACE(name);
    ScriptedPlay play("demo", LECTERN_SOURCE_DIR "/courses/tests/" + name);
    ASSERT_GE(play.dir, 0) << "the bundled course is not packed";
    for (const auto& at : play.switches) {
      largest = std::max(largest, at.bookmark.size());
      EXPECT_EQ(play.read(at.bookmark, *play.files), "");
    }
    switches += static_cast<int>(play.switches.size());
  }
  EXPECT_GT(switches, 5);
  EXPECT_LE(largest, 3000u);
  RecordProperty("largest_bookmark_bytes", static_cast<int>(largest));
}

// A course's files with its charset.lsn gone: the same lessons as a 7-bit course.
struct WithoutCharset : LessonFiles {
  LessonFiles& course;
  explicit WithoutCharset(LessonFiles& c) : course(c) {}
  bool open(const char* name, TextStream& stream) override {
    return std::strcmp(name, kCharsetFileName) != 0 && course.open(name, stream);
  }
};

// The French demo, whose screens hold windows-1252 letters: a bookmark kept at any switch
// reads back and resumes to the straight play's end, on its screen and accents.
TEST(Bookmark, AnEightBitCoursesPlayResumesAtEverySwitchAsTheStraightPlay) {
  const std::string tests = LECTERN_SOURCE_DIR "/courses/demo-fr/tests/";
  std::vector<std::string> scripts = key_scripts(tests);
  ASSERT_FALSE(scripts.empty());
  int accented = 0;
  for (const std::string& name : scripts) {
    SCOPED_TRACE(name);
    ScriptedPlay straight("demo-fr", tests + name);
    ASSERT_GE(straight.dir, 0) << "the French course is not packed";
    for (size_t i = 0; i < straight.switches.size(); i++) {
      SCOPED_TRACE("switch " + std::to_string(i));
      const auto& at = straight.switches[i];
      auto resumed = std::make_unique<PlayerState>();
      resumed->files = straight.files.get();
      auto kept = std::make_unique<ScreenRecord>();
      ASSERT_TRUE(bookmark_read(at.bookmark.data(), at.bookmark.size(), *resumed, *kept));
      if (has_high_cell(*kept)) accented++;
      MemoryConsole console;
      for (size_t k = at.next_key; k < straight.keys.size(); k++) {
        console.add_key(straight.keys[k].code, std::max<int64_t>(0, straight.keys[k].at - at.at));
      }
      console.keep_screen(*kept);
      resumed->console = &console;
      FatalError end = resume_player(*resumed);
      EXPECT_EQ(end.status, straight.end.status);
      EXPECT_STREQ(end.message, straight.end.message);
      EXPECT_EQ(console.screen().to_string(), straight.console.screen().to_string());
      EXPECT_EQ(std::memcmp(console.screen().cells, straight.console.screen().cells,
                            sizeof console.screen().cells),
                0);
      EXPECT_EQ(console.screen().row, straight.console.screen().row);
      EXPECT_EQ(console.screen().col, straight.console.screen().col);
    }
  }
  EXPECT_GT(accented, 0) << "no switch kept a screen with accented letters";
}

// A cell from 128 up is taken only as a character of the course's set: the French demo's
// bookmark with one accented cell changed, and the same bookmark in a 7-bit course.
TEST(Bookmark, TakesAnEightBitCellOnlyAsACharacterOfTheCoursesSet) {
  ScriptedPlay play("demo-fr", LECTERN_SOURCE_DIR "/courses/demo-fr/tests/tour.keys");
  ASSERT_GE(play.dir, 0) << "the French course is not packed";
  const Bytes* accented = nullptr;
  for (const auto& at : play.switches) {
    auto ps = std::make_unique<PlayerState>();
    ps->files = play.files.get();
    auto screen = std::make_unique<ScreenRecord>();
    if (bookmark_read(at.bookmark.data(), at.bookmark.size(), *ps, *screen) &&
        has_high_cell(*screen)) {
      accented = &at.bookmark;
    }
  }
  ASSERT_NE(accented, nullptr) << "no switch kept a screen with accented letters";
  Bytes fields;
  ASSERT_TRUE(bookmark_fields(accented->data(), accented->size(), fields));
  // The screen's cells come last: the last byte from 128 up among the fields is a cell.
  size_t cell = fields.size();
  while (cell > 0 && fields[cell - 1] < 128) cell--;
  ASSERT_GT(cell, 0u);
  cell--;
  WithoutCharset seven_bit(*play.files);
  struct Case {
    const char* what;
    unsigned char byte;
    const char* in_set;  // "" when windows-1252 takes it
  } cases[] = {
      {"the accented letter itself", fields[cell], ""},
      {"e acute", 0xE9, ""},
      {"the euro sign", 0x80, ""},
      {"y diaeresis, the last", 0xFF, ""},
      {"a no-break space", 0xA0, ""},
      {"0x81, unassigned", 0x81, "cells"},
      {"0x8D, unassigned", 0x8D, "cells"},
      {"0x8F, unassigned", 0x8F, "cells"},
      {"0x90, unassigned", 0x90, "cells"},
      {"0x9D, unassigned", 0x9D, "cells"},
  };
  for (const Case& c : cases) {
    Bytes edited = fields;
    edited[cell] = c.byte;
    Bytes sealed = seal(edited);
    EXPECT_EQ(play.read(sealed, *play.files), c.in_set) << c.what;
    EXPECT_EQ(play.read(sealed, seven_bit), "cells") << c.what << " in a 7-bit course";
  }
  // Untouched, the French bookmark is still refused by the course without its set.
  EXPECT_EQ(play.read(*accented, seven_bit), "cells");
}

}  // namespace
}  // namespace lectern::testing
