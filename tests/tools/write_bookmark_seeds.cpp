// write_bookmark_seeds.cpp: writes the bookmark fuzz target's seeds (fuzz/seeds/bookmark/)
// from the demos as they stand, into LECTERN_SEEDS (that folder when unset): `make fuzz-seeds`
// after a change to a demo. A program of its own, not among the tests that ctest runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "tests/unit/bookmark_plays.h"

namespace lectern::testing {
namespace {

// Each tampered seed is checked to be refused at the field it names, so that the fuzzer
// starts a step away from every refusal.
TEST(BookmarkSeeds, WrittenFromTheDemos) {
  const char* env = std::getenv("LECTERN_SEEDS");
  const std::string out = env != nullptr ? env : LECTERN_SOURCE_DIR "/fuzz/seeds/bookmark";
  auto save = [&out](const std::string& name, const Bytes& bytes) {
    std::ofstream file(out + "/" + name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << out << "/" << name;
  };
  auto fields_of = [](const Bytes& bytes) {
    Bytes fields;
    EXPECT_TRUE(bookmark_fields(bytes.data(), bytes.size(), fields));
    return fields;
  };
  // Every switch of every demo script, and of the French tour; the fields of a few too.
  std::unique_ptr<ScriptedPlay> tour;
  for (const std::string& name : key_scripts(LECTERN_SOURCE_DIR "/courses/tests")) {
    auto play = std::make_unique<ScriptedPlay>("demo", LECTERN_SOURCE_DIR "/courses/tests/" + name);
    ASSERT_GE(play->dir, 0) << "the bundled course is not packed";
    std::string stem = name.substr(0, name.size() - 5);
    for (size_t i = 0; i < play->switches.size(); i++) {
      save(stem + "-" + std::to_string(i), play->switches[i].bookmark);
    }
    if (!play->switches.empty() && (stem == "tour" || stem == "tour-timeout")) {
      save("fields-" + stem + "-" + std::to_string(play->switches.size() - 1),
           fields_of(play->switches.back().bookmark));
    }
    if (stem == "tour") tour = std::move(play);
  }
  ScriptedPlay fr("demo-fr", LECTERN_SOURCE_DIR "/courses/demo-fr/tests/tour.keys");
  ASSERT_GE(fr.dir, 0) << "the French course is not packed";
  for (size_t i = 0; i < fr.switches.size(); i++) {
    save("fr-tour-" + std::to_string(i), fr.switches[i].bookmark);
  }
  // The last switch whose screen holds accented letters: its last byte from 128 up is a cell.
  size_t accented = fr.switches.size();
  for (size_t i = 0; i < fr.switches.size(); i++) {
    auto p = std::make_unique<PlayerState>();
    p->files = fr.files.get();
    auto s = std::make_unique<ScreenRecord>();
    const Bytes& b = fr.switches[i].bookmark;
    if (bookmark_read(b.data(), b.size(), *p, *s) && has_high_cell(*s)) accented = i;
  }
  ASSERT_LT(accented, fr.switches.size());
  Bytes fr_fields = fields_of(fr.switches[accented].bookmark);
  save("fields-fr-tour-" + std::to_string(accented), fr_fields);

  // Tampered ones, each a step from being taken, from the demo tour's last switch.
  ASSERT_TRUE(tour != nullptr && !tour->switches.empty());
  const Bytes& base = tour->switches.back().bookmark;
  auto ps = std::make_unique<PlayerState>();
  ps->files = tour->files.get();
  auto screen = std::make_unique<ScreenRecord>();
  ASSERT_TRUE(bookmark_read(base.data(), base.size(), *ps, *screen));
  int rows = screen->rows;
  struct Edit {
    const char* name;
    std::function<void(PlayerState&, ScreenRecord&)> edit;
    const char* refused;  // what the seed is refused at, "" when it is taken
  } edits[] = {
      {"tampered-branches-minus-100", [](PlayerState& p, ScreenRecord&) { p.branch_count = -100; },
       "branch_count"},
      {"tampered-sequences-17", [](PlayerState& p, ScreenRecord&) { p.sequence_count = 17; },
       "sequence_count"},
      {"tampered-next-past-count",
       [](PlayerState& p, ScreenRecord&) { p.sequence_count = 2, p.sequence_next = 3; },
       "sequence_next"},
      {"tampered-flag-2", [](PlayerState& p, ScreenRecord&) { p.upcase_answers = 2; },
       "upcase_answers"},
      {"tampered-foreign-lesson",
       [](PlayerState& p, ScreenRecord&) { std::strcpy(p.lesson_name, "elsewhere.x"); },
       "lesson_name"},
      {"tampered-rows-one-more", [rows](PlayerState&, ScreenRecord& s) { s.rows = rows + 1; },
       "rows"},
      {"tampered-cursor-row", [rows](PlayerState&, ScreenRecord& s) { s.row = rows; }, "row"},
      {"tampered-bell-cell", [](PlayerState&, ScreenRecord& s) { s.cells[0][0] = 7; }, "cells"},
      {"tampered-high-cell", [](PlayerState&, ScreenRecord& s) { s.cells[1][79] = 0xE9; }, "cells"},
      {"allowed-positions",
       [](PlayerState& p, ScreenRecord&) {
         p.answer_row = -300, p.text_row = -1, p.cursor_col = 200, p.cursor_row = -5;
       },
       ""},
  };
  for (const Edit& e : edits) {
    auto edited = std::make_unique<PlayerState>(*ps);
    auto edited_screen = std::make_unique<ScreenRecord>(*screen);
    e.edit(*edited, *edited_screen);
    Bytes bytes = write_bookmark(*edited, *edited_screen);
    EXPECT_EQ(tour->read(bytes, *tour->files), e.refused) << e.name;
    save(e.name, bytes);
  }
  Bytes fields = fields_of(base);
  Bytes cut = fields;
  cut.resize(cut.size() / 2);
  save("tampered-cut-fields", seal(cut));
  Bytes unterminated = fields;
  unterminated[0] = kNameSize;
  save("tampered-name-unterminated", seal(unterminated));
  Bytes version = base;
  version[2] = 0;
  save("tampered-version-0", version);
  // The French screen with its last accented cell one that windows-1252 leaves unassigned.
  size_t cell = fr_fields.size();
  while (cell > 0 && fr_fields[cell - 1] < 128) cell--;
  ASSERT_GT(cell, 0u);
  fr_fields[cell - 1] = 0x81;
  EXPECT_EQ(fr.read(seal(fr_fields), *fr.files), "cells");
  save("tampered-fr-unassigned-cell", seal(fr_fields));
}

}  // namespace
}  // namespace lectern::testing
