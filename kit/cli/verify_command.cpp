// verify_command.cpp: lectern-kit verify, the replay of learners' play records.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/limits.h"
#include "base/observer.h"
#include "kit/cli/course_names.h"
#include "kit/cli/subcommands.h"
#include "kit/course/course.h"
#include "kit/course/course_block.h"
#include "kit/course/file_io.h"
#include "kit/formats/csv_field.h"
#include "kit/play/headless_play.h"
#include "kit/play/key_script.h"
#include "kit/play/record_file.h"
#include "record/play_record.h"

namespace lectern {

static const char kVerifyHelp[] =
    "Usage: lectern-kit verify RECORD... [--course DIR] [--csv] [--mastery N]\n"
    "Replays each play record (\"Save my record\" on the course's page, or record --record)\n"
    "headless in virtual time on the stored lessons of the course in DIR (default the current\n"
    "directory), as the page plays them, never a source beside them, and says whether its\n"
    "keys reach the outcome it claims: the closing message, completion and score.\n"
    "A record of another version of the course, a changed outcome and a damaged file are\n"
    "named as such (status 1 when any record fails); records of the batch whose keys are\n"
    "the same are pointed out. Verify proves that these keys reach this outcome on this\n"
    "course; it cannot tell who typed them. A last line sums the batch up.\n"
    "A record saved before the author's marks (version 1) is judged by the rule it was\n"
    "scored by, and said to be.\n"
    "  --course DIR  the course the records were played on\n"
    "  --csv         a table on standard output instead (file, name, verified, problem,\n"
    "                completed, left at, score, passed, same keys as, play time in\n"
    "                seconds); failures are told on standard error either way\n"
    "  --mastery N   the score in per cent that passes (0 to 100), for the passed column\n"
    "                and the summary\n";

namespace {

std::string percent(long matched, long asked) {
  return std::to_string(asked == 0 ? 100 : (matched * 200 + asked) / (2 * asked));
}

// Whether `script` is a well-formed key script, with the time its last key arrives (0 for
// none) as `last_at`: read key by key, so that no list of its keys is kept.
bool key_script_ends_at(std::string_view script, int64_t& last_at) {
  KeyScriptReader reader(script);
  last_at = 0;
  for (ScriptedKey k; reader.next(k);) last_at = k.at;
  return !reader.failed();
}

}  // namespace

// lectern-kit verify, on its arguments read.
static int verify_work(const KitArgs& parsed, std::ostream& out, std::ostream& err) {
  if (parsed.operands.empty()) return usage_error(err, "verify", "no play record");
  const std::string dir = folder_or_installed(parsed.value("--course", "."));
  const bool csv = parsed.has("--csv");
  Course course;
  std::string error, block;
  if (!load_course_dir(dir, course, error) || !course.has_config) {
    err << dir << ": error: " << (error.empty() ? kNoCourseHere : error) << "\n";
    return kKitStatusFailed;
  }
  if (!pack_course_block(course, dir, block, err)) return kKitStatusFailed;
  // The stored lessons the fingerprint names are replayed, as the page played them: a
  // source edited since they were packed must not change the verdict.
  BlockFiles files;
  if (!files.load(block)) {
    err << dir << ": error: the course's stored files cannot be packed\n";
    return kKitStatusFailed;
  }
  const std::string fingerprint = block_fingerprint(block);

  long mastery = -1;
  if (parsed.has("--mastery")) {
    const std::string given = parsed.value("--mastery");
    char* stop = nullptr;
    mastery = std::strtol(given.c_str(), &stop, 10);
    if (given.empty() || *stop != '\0' || mastery < 0 || mastery > 100) {
      return usage_error(err, "verify", "--mastery takes a whole per cent from 0 to 100");
    }
  }
  const Marks marks = course_marks(files);

  // One row a record, written once the batch is read: the same-keys column needs them all.
  struct Row {
    std::string file, name, problem, completed, left_at, score, passed, played, keys;
    bool verified = false;
  };
  std::vector<Row> rows;
  int status = kKitStatusOk;
  // Records with the same keys, by a digest of their keys: a batch keeps no keys but those
  // of the record it replays.
  std::map<std::string, std::vector<size_t>> by_keys;
  for (const std::string& file : parsed.operands) {
    Row row;
    row.file = shown(file);
    const std::string& name = row.file;
    PlayRecord record;
    int64_t last_key_at = 0;
    std::string problem;
    if (!read_record_file(file, record, problem)) {
      // told below
    } else if (!key_script_ends_at(record.keys, last_key_at)) {
      problem = "damaged: its keys are no key script";
    } else if (record.fingerprint != fingerprint) {
      problem = "a record of another version of the course (course " + record.fingerprint +
                ", this one " + fingerprint + ")";
    }
    if (!problem.empty()) {
      err << name << ": error: " << problem << "\n";
      row.problem = problem;
      rows.push_back(row);
      status = kKitStatusFailed;
      continue;
    }
    row.name = shown_utf8(record.name);
    // A record is counted by the rule of its version: one saved before the author's marks
    // keeps the score it was given.
    ScoreKeeper watch(record.version == 1 ? Marks{} : marks, record_rule(record.version));
    PlayResult replay = play_headless(files, record.keys, &watch);
    const PlayScore reached_score = watch.outcome(replay.status);
    const std::string score = percent(watch.right(), watch.asked());
    const bool shows_score = record.version == 1 ? replay.status == 0 : reached_score.has_score;
    std::ostringstream played;
    played << std::fixed << std::setprecision(1) << static_cast<double>(last_key_at) / 1e6;
    std::string claim = "status " + std::to_string(record.status) + ", score " +
                        percent(record.matched, record.asked) + " (" +
                        std::to_string(record.matched) + " of " + std::to_string(record.asked) +
                        ")";
    std::string reached = "status " + std::to_string(replay.status) + ", score " + score + " (" +
                          std::to_string(watch.right()) + " of " + std::to_string(watch.asked()) +
                          ")";
    // An unfinished record (the page's "Save my unfinished record") was left where its keys
    // end: its replay runs out of keys there.
    const bool left_here = record.status == kStatusInterrupted &&
                           record.message == "\ninterrupted\n" && replay.status == kStatusKeysOut;
    bool same =
        (left_here || (replay.status == record.status && replay.message == record.message)) &&
        watch.right() == record.matched && watch.asked() == record.asked;
    // Where a play left before its end stood (an unfinished record is the class's funnel).
    std::string left_at;
    if (replay.status != 0) left_at = watch.lesson();
    if (left_here) replay.message = record.message;
    if (!same) {
      if (replay.message != record.message) {
        claim += ", message " + escaped_text(record.message);
        reached += ", message " + escaped_text(replay.message);
      }
      row.problem = "changed outcome: it claims " + claim;
      row.problem += "; its keys reach ";
      row.problem += reached;
      err << name << ": error: " << row.problem << "\n";
      status = kKitStatusFailed;
    } else {
      row.verified = true;
      row.completed = reached_score.completed ? "yes" : "no";
      row.left_at = left_at;
      row.score = shows_score ? score : "";
      if (mastery >= 0 && shows_score) {
        row.passed = watch.right() * 100 >= mastery * watch.asked() ? "yes" : "no";
      } else if (mastery >= 0) {
        row.passed = "no";
      }
      row.played = played.str();
      if (!csv) {
        // A record without a name (record --record without --name) shows none, not an
        // empty one.
        out << name << ": " << (record.name.empty() ? "" : row.name + ": ")
            << "reaches its outcome: "
            << (reached_score.completed ? "completed"
                : replay.status == 0    ? "ended by a way out, not completed"
                : left_at.empty()       ? "unfinished"
                                        : "unfinished, left at lesson " + left_at);
        if (shows_score) {
          out << ", score " << score << " (" << watch.right() << " of " << watch.asked() << ")";
        }
        if (!row.passed.empty()) out << (row.passed == "yes" ? ", passed" : ", not passed");
        out << ", " << row.played << " s played";
        if (record.version == 1) out << " (a version-1 record, scored by the rule before marks)";
        out << "\n";
      }
    }
    by_keys[block_fingerprint(record.keys)].push_back(rows.size());
    rows.push_back(row);
  }
  long same_pairs = 0;
  for (const auto& [keys, at] : by_keys) {
    if (at.size() < 2) continue;
    same_pairs += static_cast<long>(at.size() - 1);
    err << rows[at[0]].file << ": note: the same keys as";
    for (size_t i = 1; i < at.size(); i++) err << (i > 1 ? ", " : " ") << rows[at[i]].file;
    err << "\n";
    for (size_t k : at) {
      for (size_t other : at) {
        if (other == k) continue;
        rows[k].keys += (rows[k].keys.empty() ? "" : " ") + rows[other].file;
      }
    }
  }
  long verified = 0, passed = 0;
  for (const Row& r : rows) {
    verified += r.verified ? 1 : 0;
    passed += r.passed == "yes" ? 1 : 0;
  }
  if (csv) {
    out << "file,name,verified,problem,completed,left at,score,passed,same keys as,"
           "play time (s)\n";
    for (const Row& r : rows) {
      out << csv_field(r.file) << "," << csv_field(r.name) << "," << (r.verified ? "yes" : "no")
          << "," << csv_field(r.problem) << "," << r.completed << "," << csv_field(r.left_at) << ","
          << r.score << "," << r.passed << "," << csv_field(r.keys) << "," << r.played << "\n";
    }
  }
  // The batch in one line, on standard error beside a table, so that the table stays one.
  std::ostream& sum = csv ? err : out;
  const long failed = static_cast<long>(rows.size()) - verified;
  sum << verified << " verified, " << failed << " failed";
  if (mastery >= 0) sum << ", " << passed << " passed at " << mastery << "%";
  sum << ", " << same_pairs << (same_pairs == 1 ? " pair" : " pairs") << " with the same keys\n";
  return status;
}

extern const Subcommand kVerifyCommand = {
    .name = "verify",
    .summary = "replay learners' play records and check their outcomes",
    .help = kVerifyHelp,
    .options = {{"--course", "a folder"}, {"--csv"}, {"--mastery", "a per cent"}},
    .run = verify_work,
};

}  // namespace lectern
