// record_replay.h: a learner's play record replayed, and whether its keys reach its claim.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "lessons/lesson_files.h"
#include "record/play_record.h"
#include "record/score.h"

namespace lectern {

// What a record's keys reach when replayed.
struct RecordReplay {
  bool same = false;    // they reach the outcome the record claims
  std::string problem;  // when not: "changed outcome: it claims ...; its keys reach ..."
  bool completed = false;
  bool ended = false;  // the play ended (status 0), completed or by a way out
  bool shows_score = false;
  long right = 0, asked = 0;
  std::string score;    // the per cent of right answers, rounded
  std::string left_at;  // the lesson where a play left before its end stood, or ""
};

// "" when `record` can be replayed on the course of `fingerprint`, else why not (keys
// that are no key script, another version of the course); `last_key_at` is set to the
// time its last key arrives.
std::string record_problem(const PlayRecord& record, const std::string& fingerprint,
                           int64_t& last_key_at);

// Replays `record`, which record_problem accepts, headless on `files` (the stored lessons
// the fingerprint names), scored with the author's `marks` by the rule of the record's
// version: one saved before marks keeps the score it was given. An unfinished record (the
// page's "Save my unfinished record") was left where its keys end, and reaches its claim
// when its replay runs out of keys there. `questions` are the course's question lines
// (course_question_lines of its block), by which a play without scored questions is judged.
RecordReplay replay_record(const PlayRecord& record, LessonFiles& files, const Marks& marks,
                           const std::vector<std::pair<std::string, int32_t>>& questions);

// What record_of_play came to.
enum class RecordMade {
  kMade,
  kCannotPack,  // the course cannot be read or packed (told on `err`)
  kOtherwise,   // the stored lessons end otherwise than the play: sources stood in for them
};

// The play record of a play of the course in `dir` with the keys `script`, which ended
// with `status` and `message` and was scored `right` of `asked`: into `record`, named by
// the fingerprint of the stored lessons, which verify and the page play. A play on sources
// that stood in for them may end otherwise there, and such a record would never verify.
RecordMade record_of_play(const std::string& dir, const std::string& script, int status,
                          const std::string& message, long right, long asked, PlayRecord& record,
                          std::ostream& err);

// `matched` of `asked` as a whole per cent, rounded half up; 100 when nothing was asked.
std::string percent(long matched, long asked);

}  // namespace lectern
