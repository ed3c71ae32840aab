// report_command.cpp: lectern-kit report, a class's play records replayed into a page and
// tables of what the class did.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/limits.h"
#include "kit/cli/subcommands.h"
#include "kit/course/file_io.h"
#include "kit/formats/text_forms.h"
#include "kit/report/class_numbers.h"
#include "kit/report/report_page.h"
#include "kit/report/report_tables.h"

namespace lectern {

// Turns a batch of play records into a folder of tables and a page. The work function checks the
// arguments, loads each course version into one ClassReport, makes the output folder, then feeds
// the records to the report one by one. Courses go in before records, as each record is replayed
// on the version it names. The numbers are read once the last record is in, and the same numbers
// feed each file written and the closing line on standard output.
static const char kReportHelp[] =
    "Usage: lectern-kit report RECORD... [--course DIR]... --out FOLDER [--csv-only] [--json]\n"
    "Replays each play record headless, as verify does, on the stored lessons of the version\n"
    "of the course its fingerprint names, and writes what the class did into FOLDER:\n"
    "index.html (one static page: the questions ranked by how many learners were wrong at\n"
    "the first answer, the wrong answers as typed with those close to a right one marked,\n"
    "where learners stopped, the time per lesson, the learners), and questions.csv,\n"
    "answers.csv, learners.csv and lessons.csv with the same numbers. A record that does not\n"
    "verify, or of a version not given, counts in no table: it is listed with its reason.\n"
    "The report of one record is that learner's own.\n"
    "  --course DIR  a version of the course the records were played on (default the\n"
    "                current directory); give it once for each version handed out\n"
    "  --out FOLDER  where the report goes (made when it is not there)\n"
    "  --csv-only    the CSV files alone, no page\n"
    "  --json        also report.json, the same numbers for other tools\n";

// The files of a report: each one's name and its writer, so that each is made, written and
// let go in turn.
struct ReportFile {
  const char* name;
  std::string (*text)(const ClassNumbers& numbers);
};

// The files for the options: `page` adds index.html, `json` report.json.
static std::vector<ReportFile> report_files(bool page, bool json) {
  // This is also the order of writing: tables first, page last, so a failed write of the page
  // leaves the tables in place.
  std::vector<ReportFile> files = {{"questions.csv", questions_csv},
                                   {"answers.csv", answers_csv},
                                   {"learners.csv", learners_csv},
                                   {"lessons.csv", lessons_csv}};
  if (json) files.push_back({"report.json", report_json});
  if (page) files.push_back({"index.html", report_page});
  return files;
}

// The batch size from which a terminal shows the replay's progress.
static constexpr size_t kProgressFrom = 200;

// A record that cannot be read or verified does not change the status: it is listed and the batch
// goes on. Failing arguments, a course that does not load, the folder or a write end the command.
static int report_work(const KitArgs& parsed, std::ostream& out, std::ostream& err) {
  if (parsed.operands.empty()) return usage_error(err, "report", "no play record");
  const std::string folder = parsed.value("--out");
  if (folder.empty()) return usage_error(err, "report", "--out FOLDER is needed");
  std::vector<std::string> dirs = parsed.values("--course");
  if (dirs.empty()) dirs.push_back(".");
  ClassReport report;
  for (const std::string& dir : dirs) {
    if (!report.add_course(dir, err)) return kKitStatusFailed;
  }
  // The folder is made before the replay, so that a long batch is not lost to it.
  if (mkdir(folder.c_str(), 0777) != 0 && !(errno == EEXIST && is_directory(folder))) {
    // mkdir makes one level only, so a missing parent folder ends here too. A folder that already
    // exists is accepted and its files of the same names are replaced.
    err << shown(folder) << ": error: cannot make the folder: " << std::strerror(errno) << "\n";
    return kKitStatusFailed;
  }

  // With standard error sent to a file or pipe, no carriage returns get into it.
  const bool progress = parsed.operands.size() >= kProgressFrom && isatty(STDERR_FILENO) == 1;
  const size_t total = parsed.operands.size();
  size_t done = 0;
  for (const std::string& file : parsed.operands) {
    std::string text, error;
    struct stat st;
    // The size is checked before the file is read into memory; a file of exactly the limit still
    // passes. When stat fails, the read below is tried and its error becomes the reason listed.
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kMaxRecordBytes) {
      report.add_unread(shown(file), "larger than " + std::to_string(kMaxRecordBytes >> 20) +
                                         " MiB, the most a play record holds");
    } else if (read_whole_file(file, text, error)) {
      report.add_record(shown(file), text);
    } else {
      report.add_unread(shown(file), "cannot read: " + error);
    }
    // The count moves only while progress is shown. With 250 records the line is redrawn at 100,
    // 200 and 250.
    if (progress && (++done % 100 == 0 || done == total)) {
      err << "\rreport: " << done << " of " << total << " records replayed" << std::flush;
    }
  }
  // Goes back to the first column and erases the progress line, so that the failures below start
  // on a clean one.
  if (progress) err << "\r\033[K" << std::flush;

  const ClassNumbers& numbers = report.numbers();
  for (const FailedRecord& f : numbers.failed) err << f.file << ": error: " << f.problem << "\n";
  for (const ReportFile& f : report_files(!parsed.has("--csv-only"), parsed.has("--json"))) {
    std::string error;
    // The text is a temporary of this condition, freed before the next file's is made.
    if (!replace_file(folder + "/" + f.name, f.text(numbers), error)) {
      err << shown(folder + "/" + f.name) << ": error: " << error << "\n";
      return kKitStatusFailed;
    }
  }
  out << numbers.records << " record" << (numbers.records == 1 ? "" : "s") << ": "
      << numbers.learners.size() << " verified, " << numbers.failed.size() << " failed, "
      << numbers.completed() << " completed; report in " << shown(folder) << "\n";
  return kKitStatusOk;
}

// No default course folder is set here: the operands are records, and courses come through
// --course.
extern const Subcommand kReportCommand = {
    .name = "report",
    .summary = "a page and tables of what a class did, from its play records",
    .help = kReportHelp,
    .options = {{"--course", "a folder"}, {"--out", "a folder"}, {"--csv-only"}, {"--json"}},
    .run = report_work,
};

}  // namespace lectern
