// record_replay.cpp: a play record's keys replayed against what the record claims.
#include "kit/play/record_replay.h"

#include "base/limits.h"
#include "kit/course/course.h"
#include "kit/course/course_block.h"
#include "kit/formats/text_forms.h"
#include "kit/play/headless_play.h"
#include "kit/play/key_script.h"

namespace lectern {

namespace {

// Whether `script` is a well-formed key script, with the time its last key arrives (0 for
// none) as `last_at`: read key by key, so that no list of its keys is kept.
bool key_script_ends_at(std::string_view script, int64_t& last_at) {
  KeyScriptReader reader(script);
  last_at = 0;
  // A script that breaks partway still leaves the time of the last key read before the break, so
  // the time counts as the script's end only when true is returned.
  for (ScriptedKey k; reader.next(k);) last_at = k.at;
  return !reader.failed();
}

std::string outcome_words(int status, long matched, long asked) {
  return "status " + std::to_string(status) + ", score " + percent(matched, asked) + " (" +
         std::to_string(matched) + " of " + std::to_string(asked) + ")";
}

}  // namespace

std::string percent(long matched, long asked) {
  // Adding half the divisor before the whole-number division does the rounding: 2 of 3 gives (400
  // + 3) / 6 = 67, and 1 of 8 gives (200 + 8) / 16 = 13. Nothing asked is answered first, since it
  // would divide by zero.
  return std::to_string(asked == 0 ? 100 : (matched * 200 + asked) / (2 * asked));
}

std::string record_problem(const PlayRecord& record, const std::string& fingerprint,
                           int64_t& last_key_at) {
  // Checked before the fingerprint, so `last_key_at` is set even for a record of another version.
  if (!key_script_ends_at(record.keys, last_key_at)) return "damaged: its keys are no key script";
  if (record.fingerprint != fingerprint) {
    return "a record of another version of the course (course " + record.fingerprint +
           ", this one " + fingerprint + ")";
  }
  return "";
}

RecordReplay replay_record(const PlayRecord& record, LessonFiles& files, const Marks& marks,
                           const std::vector<std::pair<std::string, int32_t>>& questions) {
  // A version 1 record is scored with empty marks, whatever marks the course has now.
  ScoreKeeper watch(record.version == 1 ? Marks{} : marks, record_rule(record.version));
  watch.set_course_questions(questions);
  PlayResult replay = play_headless(files, record.keys, &watch);
  const PlayScore reached_score = watch.outcome(replay.status);
  RecordReplay r;
  r.right = watch.right();
  r.asked = watch.asked();
  r.score = percent(r.right, r.asked);
  r.completed = reached_score.completed;
  r.ended = replay.status == 0;
  r.shows_score = record.version == 1 ? replay.status == 0 : reached_score.has_score;
  // All three must hold: the record says interrupted, carries exactly that message, and the replay
  // stopped for want of keys. The two statuses differ by nature here, so comparing them directly
  // would refuse each unfinished record.
  const bool left_here = record.status == kStatusInterrupted &&
                         record.message == "\ninterrupted\n" && replay.status == kStatusKeysOut;
  // The counts must match in both cases: an unfinished record claiming 3 of 4 whose keys reach 2
  // of 4 is not the same.
  r.same = (left_here || (replay.status == record.status && replay.message == record.message)) &&
           r.right == record.matched && r.asked == record.asked;
  if (replay.status != 0) r.left_at = watch.lesson();
  // Takes the record's message so that a differing score is not also told as a differing message
  // below.
  if (left_here) replay.message = record.message;
  if (!r.same) {
    std::string claim = outcome_words(record.status, record.matched, record.asked);
    std::string reached = outcome_words(replay.status, r.right, r.asked);
    if (replay.message != record.message) {
      claim += ", message " + escaped_text(record.message);
      reached += ", message " + escaped_text(replay.message);
    }
    r.problem = "changed outcome: it claims " + claim + "; its keys reach " + reached;
  }
  return r;
}

RecordMade record_of_play(const std::string& dir, const std::string& script, int status,
                          const std::string& message, long right, long asked, PlayRecord& record,
                          std::ostream& err) {
  Course course;
  std::string error, block;
  if (!load_course_dir(dir, course, error)) {
    err << dir << ": error: " << error << "\n";
    return RecordMade::kCannotPack;
  }
  if (!pack_course_block(course, dir, block, err)) return RecordMade::kCannotPack;
  BlockFiles stored;
  const bool loaded = stored.load(block);
  // When the block did not load, empty marks and a default result stand in; the test below looks
  // at `loaded` first, so they are never compared.
  ScoreKeeper stored_score(loaded ? course_marks(stored) : Marks{});
  PlayResult on_stored = loaded ? play_headless(stored, script, &stored_score) : PlayResult{};
  if (!loaded || on_stored.status != status || on_stored.message != message ||
      stored_score.right() != right || stored_score.asked() != asked) {
    return RecordMade::kOtherwise;
  }
  // `record` is written only from here on, once the stored lessons gave the same outcome; on the
  // earlier returns it is as the caller passed it. Its name is left to the caller.
  record.fingerprint = block_fingerprint(block);
  record.status = status;
  record.message = message;
  record.matched = right;
  record.asked = asked;
  record.keys = script;
  return RecordMade::kMade;
}

}  // namespace lectern
