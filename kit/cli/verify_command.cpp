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
#include "kit/play/record_replay.h"
#include "player/course_questions.h"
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

// One row a record, written once the batch is read: the same-keys column needs them all.
struct Row {
  std::string file, name, problem, completed, left_at, score, passed, played, keys;
  bool verified = false;
};

// The course the records were played on, as its stored lessons: the stored lessons the
// fingerprint names are replayed, as the page played them, so that a source edited since
// they were packed does not change the verdict. `block` holds what `files` read.
bool load_stored_course(const std::string& dir, std::string& block, BlockFiles& files,
                        std::ostream& err) {
  Course course;
  std::string error;
  if (!load_course_dir(dir, course, error) || !course.has_config) {
    err << dir << ": error: " << (error.empty() ? kNoCourseHere : error) << "\n";
    return false;
  }
  if (!pack_course_block(course, dir, block, err)) return false;
  if (!files.load(block)) {
    err << dir << ": error: the course's stored files cannot be packed\n";
    return false;
  }
  return true;
}

// --mastery as a whole per cent, -1 when not given; false when it is no such per cent.
bool read_mastery(const KitArgs& parsed, long& mastery) {
  mastery = -1;
  if (!parsed.has("--mastery")) return true;
  const std::string given = parsed.value("--mastery");
  char* stop = nullptr;
  mastery = std::strtol(given.c_str(), &stop, 10);
  return !given.empty() && *stop == '\0' && mastery >= 0 && mastery <= 100;
}

// The line that tells a verified record, unless the table is written instead.
void tell_verified(const Row& row, const PlayRecord& record, const RecordReplay& r,
                   std::ostream& out) {
  // A record without a name (record --record without --name) shows none, not an empty one.
  out << row.file << ": " << (record.name.empty() ? "" : row.name + ": ") << "reaches its outcome: "
      << (r.completed         ? "completed"
          : r.ended           ? "ended by a way out, not completed"
          : r.left_at.empty() ? "unfinished"
                              : "unfinished, left at lesson " + r.left_at);
  if (r.shows_score) out << ", score " << r.score << " (" << r.right << " of " << r.asked << ")";
  if (!row.passed.empty()) out << (row.passed == "yes" ? ", passed" : ", not passed");
  out << ", " << row.played << " s played";
  if (record.version == 1) out << " (a version-1 record, scored by the rule before marks)";
  out << "\n";
}

// The row of one record `file`: read, checked against the course of `fingerprint`, and
// replayed on `files`; a failure is told on `err`.
Row verify_one(const std::string& file, const std::string& fingerprint, BlockFiles& files,
               const Marks& marks, const std::vector<std::pair<std::string, int32_t>>& questions,
               long mastery, std::string& keys, std::ostream* out, std::ostream& err) {
  Row row;
  row.file = shown(file);
  PlayRecord record;
  int64_t last_key_at = 0;
  if (!read_record_file(file, record, row.problem)) {
    // told below
  } else {
    row.problem = record_problem(record, fingerprint, last_key_at);
  }
  if (!row.problem.empty()) {
    err << row.file << ": error: " << row.problem << "\n";
    return row;
  }
  keys = block_fingerprint(record.keys);
  row.name = shown_utf8(record.name);
  const RecordReplay r = replay_record(record, files, marks, questions);
  if (!r.same) {
    row.problem = r.problem;
    err << row.file << ": error: " << row.problem << "\n";
    return row;
  }
  row.verified = true;
  row.completed = r.completed ? "yes" : "no";
  row.left_at = r.left_at;
  row.score = r.shows_score ? r.score : "";
  if (mastery >= 0) row.passed = r.shows_score && r.right * 100 >= mastery * r.asked ? "yes" : "no";
  std::ostringstream played;
  played << std::fixed << std::setprecision(1) << static_cast<double>(last_key_at) / 1e6;
  row.played = played.str();
  if (out != nullptr) tell_verified(row, record, r, *out);
  return row;
}

// Points out the records of the batch with the same keys (by a digest of their keys, so
// that a batch keeps no keys but those of the record it replays), in their rows too;
// returns the pairs.
long tell_same_keys(const std::map<std::string, std::vector<size_t>>& by_keys,
                    std::vector<Row>& rows, std::ostream& err) {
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
  return same_pairs;
}

void write_table(const std::vector<Row>& rows, std::ostream& out) {
  out << "file,name,verified,problem,completed,left at,score,passed,same keys as,"
         "play time (s)\n";
  for (const Row& r : rows) {
    out << csv_field(r.file) << "," << csv_field(r.name) << "," << (r.verified ? "yes" : "no")
        << "," << csv_field(r.problem) << "," << r.completed << "," << csv_field(r.left_at) << ","
        << r.score << "," << r.passed << "," << csv_field(r.keys) << "," << r.played << "\n";
  }
}

// The batch in one line.
void write_summary(const std::vector<Row>& rows, long mastery, long same_pairs, std::ostream& sum) {
  long verified = 0, passed = 0;
  for (const Row& r : rows) {
    verified += r.verified ? 1 : 0;
    passed += r.passed == "yes" ? 1 : 0;
  }
  const long failed = static_cast<long>(rows.size()) - verified;
  sum << verified << " verified, " << failed << " failed";
  if (mastery >= 0) sum << ", " << passed << " passed at " << mastery << "%";
  sum << ", " << same_pairs << (same_pairs == 1 ? " pair" : " pairs") << " with the same keys\n";
}

}  // namespace

// lectern-kit verify, on its arguments read: the stored course loaded, each record
// verified into its row, then the same keys, the table and the summary.
static int verify_work(const KitArgs& parsed, std::ostream& out, std::ostream& err) {
  if (parsed.operands.empty()) return usage_error(err, "verify", "no play record");
  const std::string dir = folder_or_installed(parsed.value("--course", "."));
  const bool csv = parsed.has("--csv");
  std::string block;
  BlockFiles files;
  if (!load_stored_course(dir, block, files, err)) return kKitStatusFailed;
  const std::string fingerprint = block_fingerprint(block);
  long mastery = -1;
  if (!read_mastery(parsed, mastery)) {
    return usage_error(err, "verify", "--mastery takes a whole per cent from 0 to 100");
  }
  const Marks marks = course_marks(files);
  const auto questions =
      course_question_lines(reinterpret_cast<const unsigned char*>(block.data()), block.size());
  std::vector<Row> rows;
  std::map<std::string, std::vector<size_t>> by_keys;
  for (const std::string& file : parsed.operands) {
    std::string keys;
    rows.push_back(verify_one(file, fingerprint, files, marks, questions, mastery, keys,
                              csv ? nullptr : &out, err));
    if (!keys.empty()) by_keys[keys].push_back(rows.size() - 1);
  }
  const long same_pairs = tell_same_keys(by_keys, rows, err);
  if (csv) write_table(rows, out);
  // The summary goes on standard error beside a table, so that the table stays one.
  write_summary(rows, mastery, same_pairs, csv ? err : out);
  bool all = true;
  for (const Row& r : rows) all = all && r.verified;
  return all ? kKitStatusOk : kKitStatusFailed;
}

extern const Subcommand kVerifyCommand = {
    .name = "verify",
    .summary = "replay learners' play records and check their outcomes",
    .help = kVerifyHelp,
    .options = {{"--course", "a folder"}, {"--csv"}, {"--mastery", "a per cent"}},
    .run = verify_work,
};

}  // namespace lectern
