// verify_command.cpp: lectern-kit verify, the replay of learners' play records.
#include <sys/stat.h>
#include <unistd.h>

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
#include "kit/play/headless_play.h"
#include "kit/play/key_script.h"
#include "kit/play/play_record.h"

namespace lectern {

static const char kVerifyHelp[] =
    "Usage: lectern-kit verify RECORD... [--course DIR] [--csv]\n"
    "Replays each play record (\"Save my record\" on the course's page, or record --record)\n"
    "headless in virtual time on the stored lessons of the course in DIR (default the current\n"
    "directory), as the page plays them, never a source beside them, and says whether its\n"
    "keys reach the outcome it claims: the closing message, completion and score.\n"
    "A record of another version of the course, a changed outcome and a damaged file are\n"
    "named as such (status 1 when any record fails); records of the batch whose keys are\n"
    "the same are pointed out. Verify proves that these keys reach this outcome on this\n"
    "course; it cannot tell who typed them.\n"
    "  --course DIR  the course the records were played on\n"
    "  --csv         a table on standard output instead (file, name, completed, score,\n"
    "                time played); failures are told on standard error either way\n";

namespace {

std::string percent(long matched, long asked) {
  return std::to_string(asked == 0 ? 100 : (matched * 200 + asked) / (2 * asked));
}

// `s` with a formula's first character (= + - @, tab, CR) made text by an apostrophe at
// the start of every piece that a split on a comma, a semicolon or a tab can make of it:
// a spreadsheet in a French or German locale splits on semicolons, where quoting does not
// hold a cell together. A piece that opens with quotes is looked at past them, as a reader
// drops them.
std::string neutralised_formulas(const std::string& s) {
  static constexpr std::string_view kFormulaStart = "=+-@\t\r", kSplits = ",;\t";
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); i++) {
    if (i == 0 || kSplits.find(s[i - 1]) != std::string_view::npos) {
      size_t first = s.find_first_not_of('"', i);
      if (first != std::string::npos && kFormulaStart.find(s[first]) != std::string_view::npos) {
        out += '\'';
      }
    }
    out += s[i];
  }
  return out;
}

// A field as a spreadsheet reads it back: quoted when it holds a comma, a quote or a line
// end, and no piece of it beginning as a formula does (a learner may name themselves
// "=HYPERLINK(...)" or "Dupont;=1+2"), so that the teacher's spreadsheet shows it as text
// and runs nothing.
std::string csv_field(const std::string& s) {
  std::string text = neutralised_formulas(s);
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Reads the play record `file` into `record`: false with `problem`. A record over
// kMaxRecordBytes is refused before it is read. A record that a transfer changed only in
// its line ends or its start (record_as_written) is read as it was written; any other
// damage is told as the record itself has it.
bool read_record_file(const std::string& file, PlayRecord& record, std::string& problem) {
  std::string text, error;
  struct stat st;
  if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kMaxRecordBytes) {
    problem = "larger than " + std::to_string(kMaxRecordBytes >> 20) +
              " MiB, the most a play record holds";
    return false;
  }
  int fd = open_for_reading(file, error);
  bool read = fd >= 0 && read_rest(fd, text, error);
  if (fd >= 0) close(fd);
  if (!read) {
    problem = "cannot read: " + error;
    return false;
  }
  if (read_play_record(text, record, problem)) return true;
  {
    std::string as_written = record_as_written(text);
    if (as_written == text) {
      problem.insert(0, "damaged: ");
      return false;
    }
    text.swap(as_written);  // the text as received goes here, so that two copies at most are held
  }
  std::string ignored;
  if (read_play_record(text, record, ignored)) {
    problem.clear();
    return true;
  }
  problem.insert(0, "damaged: ");
  return false;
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

  if (csv) out << "file,name,completed,score,time played\n";
  int status = kKitStatusOk;
  // Records with the same keys, by a digest of their keys: a batch keeps no keys but those
  // of the record it replays.
  std::map<std::string, std::vector<std::string>> by_keys;
  for (const std::string& file : parsed.operands) {
    const std::string name = shown(file);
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
      if (csv) out << csv_field(name) << ",,,,\n";
      status = kKitStatusFailed;
      continue;
    }
    ScoreObserver watch;
    PlayResult replay = play_headless(files, record.keys, &watch);
    const bool completed = replay.status == 0;
    const std::string score = percent(watch.matched, watch.asked);
    std::ostringstream played;
    played << std::fixed << std::setprecision(1) << static_cast<double>(last_key_at) / 1e6;
    std::string claim = "status " + std::to_string(record.status) + ", score " +
                        percent(record.matched, record.asked) + " (" +
                        std::to_string(record.matched) + " of " + std::to_string(record.asked) +
                        ")";
    std::string reached = "status " + std::to_string(replay.status) + ", score " + score + " (" +
                          std::to_string(watch.matched) + " of " + std::to_string(watch.asked) +
                          ")";
    bool same = replay.status == record.status && replay.message == record.message &&
                watch.matched == record.matched && watch.asked == record.asked;
    if (!same) {
      if (replay.message != record.message) {
        claim += ", message " + escaped_text(record.message);
        reached += ", message " + escaped_text(replay.message);
      }
      err << name << ": error: changed outcome: it claims " << claim << "; its keys reach "
          << reached << "\n";
      status = kKitStatusFailed;
    } else if (!csv) {
      // A record without a name (record --record without --name) shows none, not an empty one.
      out << name << ": " << (record.name.empty() ? "" : shown_utf8(record.name) + ": ")
          << "reaches its outcome: " << (completed ? "completed" : "not completed") << ", score "
          << score << " (" << watch.matched << " of " << watch.asked << "), " << played.str()
          << " s played\n";
    }
    if (csv) {
      out << csv_field(name) << "," << csv_field(shown_utf8(record.name)) << ","
          << (same ? (completed ? "yes" : "no") : "") << "," << (same ? score : "") << ","
          << (same ? played.str() : "") << "\n";
    }
    by_keys[block_fingerprint(record.keys)].push_back(name);
  }
  for (const auto& [keys, names] : by_keys) {
    if (names.size() < 2) continue;
    err << names[0] << ": note: the same keys as";
    for (size_t i = 1; i < names.size(); i++) err << (i > 1 ? ", " : " ") << names[i];
    err << "\n";
  }
  return status;
}

extern const Subcommand kVerifyCommand = {
    .name = "verify",
    .summary = "replay learners' play records and check their outcomes",
    .help = kVerifyHelp,
    .options = {{"--course", "a folder"}, {"--csv"}},
    .run = verify_work,
};

int kit_verify(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return run_subcommand(kVerifyCommand, args, out, err);
}

}  // namespace lectern
