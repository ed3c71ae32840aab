// play_records.h: the play record of a headless play, as the page and record --record write
// it, for the tests of verify and report.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "kit/course/course.h"
#include "kit/course/course_block.h"
#include "kit/play/headless_play.h"
#include "record/play_record.h"

namespace lectern::kit_test {

// The record of a play of the course in `course` with the key script `script`, named
// `name`. With `left`, a play whose keys run out is saved as one left with Ctrl-C there
// (the page's "Save my unfinished record").
inline std::string headless_record(const std::string& course, const std::string& script,
                                   const std::string& name, bool left = false) {
  Course loaded;
  std::string error, block;
  std::ostringstream err;
  EXPECT_TRUE(load_course_dir(course, loaded, error) &&
              pack_course_block(loaded, course, block, err));
  CourseFiles files;
  EXPECT_TRUE(files.load(course, error)) << error;
  ScoreKeeper score(course_marks(files));
  PlayResult played = play_headless(files, script, &score);
  PlayRecord record;
  record.fingerprint = block_fingerprint(block);
  record.name = name;
  const bool interrupted = left && played.status == kStatusKeysOut;
  record.status = interrupted ? kStatusInterrupted : played.status;
  record.message = interrupted ? "\ninterrupted\n" : played.message;
  record.matched = score.right();
  record.asked = score.asked();
  record.keys = script;
  return play_record_text(record);
}

}  // namespace lectern::kit_test
