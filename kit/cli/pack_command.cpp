// pack_command.cpp: lectern-kit pack and unpack, file by file.
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "kit/cli/subcommands.h"
#include "kit/course/course_folder.h"
#include "kit/course/file_io.h"
#include "kit/course/lesson_convert.h"
#include "kit/formats/pack_unpack.h"
#include "kit/formats/path_names.h"
#include "kit/play/key_script.h"

namespace lectern {

static const char kPackHelp[] =
    "Usage: lectern-kit pack [-o DIR] NAME.lesson...\n"
    "Packs lesson sources into the stored lessons that the player reads: NAME.x is written\n"
    "beside each NAME.lesson, or into DIR. A line that cannot be stored is reported as\n"
    "FILE:LINE:COLUMN: error: MESSAGE and its file is not written; the status is then 1.\n"
    "A symbolic link, a FIFO or a device where NAME.x goes is refused, never written into.\n"
    "The marks that source lines end with (\\{wrong}, \\{unscored}, \\{way-out}) go to\n"
    "marks.lsn beside the stored lessons, in place of the marks it held for those lessons.\n";

static const char kUnpackHelp[] =
    "Usage: lectern-kit unpack [--force] [-o DIR | -o FILE | --stdout] NAME.x...\n"
    "Writes NAME.lesson, the source of each stored lesson NAME.x, beside it or into DIR;\n"
    "for one NAME.x, -o FILE names the source itself and --stdout writes it to standard\n"
    "output. A file that is already there is never replaced, unless --force is given: it\n"
    "then keeps its permissions. A symbolic link, a FIFO or a device beside NAME.x or in\n"
    "DIR is never written through; -o FILE replaces a link to a file.\n"
    "Packing the source again gives a lesson that the player reads the same way.\n"
    "The marks of marks.lsn beside NAME.x end the source lines they name.\n";

// Where pack and unpack write what they make.
struct Destination {
  std::string dir;   // -o DIR, with its slash; "" beside each file
  std::string file;  // unpack -o FILE, or ""
  bool to_stdout = false;
  Overwrite overwrite = Overwrite::kReplace;
};

// The operands' names and the destination's options of pack (`packing`) or unpack into
// `dest`: kKitGoOn, or the usage error's status.
static int read_destination(const KitArgs& parsed, bool packing, Destination& dest,
                            std::ostream& err) {
  const std::string command = packing ? "pack" : "unpack";
  const std::string in_suffix = packing ? ".lesson" : ".x";
  if (parsed.has("-o")) {
    const std::string o = parsed.value("-o");
    // unpack takes a file name too: whatever is not a directory, nor named as one.
    if (packing || o.empty() || o.back() == '/' || is_directory(o)) {
      dest.dir = o;
    } else {
      dest.file = o;
    }
  }
  dest.to_stdout = parsed.has("--stdout");
  const std::vector<std::string>& files = parsed.operands;
  for (const std::string& file : files) {
    if (!ends_with_no_case(file, in_suffix)) {
      std::string message = file;
      message += " is not named NAME";
      message += in_suffix;
      return usage_error(err, command, message);
    }
  }
  if (files.empty()) return usage_error(err, command, "no files given");
  if (dest.to_stdout && (!dest.dir.empty() || !dest.file.empty())) {
    return usage_error(err, command, "-o and --stdout do not go together");
  }
  if ((dest.to_stdout || !dest.file.empty()) && files.size() != 1) {
    return usage_error(err, command,
                       dest.to_stdout ? "--stdout takes one NAME.x" : "-o FILE takes one NAME.x");
  }
  if (!dest.dir.empty() && dest.dir.back() != '/') dest.dir += '/';
  dest.overwrite = packing                 ? Overwrite::kReplace
                   : parsed.has("--force") ? Overwrite::kInPlace
                                           : Overwrite::kNever;
  return kKitGoOn;
}

// Writes `output`, made of `file`, where `dest` puts it; false after telling `err`. A file
// named with -o is the author's; one made beside its source or in -o DIR is written
// beneath that folder, refused where a link, a FIFO or a device stands.
static bool write_converted(const std::string& file, bool packing, const Destination& dest,
                            const std::string& output, std::ostream& err) {
  const std::string in_suffix = packing ? ".lesson" : ".x";
  const std::string stem = file.substr(0, file.size() - in_suffix.size());
  const std::string target = !dest.file.empty()
                                 ? dest.file
                                 : (dest.dir.empty() ? dir_part(stem) : dest.dir) +
                                       base_name(stem) + (packing ? ".x" : ".lesson");
  CourseFolder folder;
  std::string error;
  bool written = !dest.file.empty()
                     ? write_file(target, output, dest.overwrite, error)
                     : folder.open(dir_part(target), error) &&
                           folder.write_file(base_name(target), output, dest.overwrite, error);
  if (written) return true;
  if (errno == EEXIST && dest.overwrite == Overwrite::kNever) {
    err << target
        << ": error: not replaced: the file exists (--force replaces it; -o FILE or "
           "--stdout writes the source elsewhere)\n";
  } else {
    err << target << ": error: cannot write: " << error << "\n";
  }
  return false;
}

// The marks pack found, by the folder that takes the stored lessons: the lessons packed
// there (their base names) and the marks of their sources.
struct PackedMarks {
  std::vector<std::string> lessons;
  std::vector<Mark> marks;
};

// Writes the marks.lsn of `folder_name`: the marks it held for lessons not packed now and
// those of the lessons packed. A marks.lsn written by hand is left alone while the sources
// packed carry no mark; one written by pack that would hold no mark is removed, so that a
// course without marks stays as it was.
static bool write_marks_file(const std::string& folder_name, const PackedMarks& packed,
                             std::ostream& err) {
  const std::string path = folder_name + kMarksFileName;
  CourseFolder folder;
  std::string error, text;
  if (!folder.open(folder_name.empty() ? "." : folder_name, error)) {
    err << path << ": error: cannot write: " << error << "\n";
    return false;
  }
  const bool present = access(path.c_str(), F_OK) == 0;
  Marks marks;
  std::string problem;
  if (present &&
      (!folder.read_file(kMarksFileName, text, error) || !read_marks(text, marks, problem))) {
    err << path << ": error: " << (problem.empty() ? "cannot read: " + error : problem) << "\n";
    return false;
  }
  const bool by_hand =
      present && text.compare(0, sizeof kMarksWrittenByPack - 1, kMarksWrittenByPack) != 0;
  if (by_hand && packed.marks.empty()) return true;
  Marks kept;
  for (const Mark& m : marks.marks) {
    bool repacked = false;
    for (const std::string& lesson : packed.lessons) {
      repacked = repacked || strcasecmp(lesson.c_str(), m.lesson.c_str()) == 0;
    }
    if (!repacked) kept.marks.push_back(m);
  }
  kept.marks.insert(kept.marks.end(), packed.marks.begin(), packed.marks.end());
  if (kept.marks.empty()) {
    if (present && unlink(path.c_str()) != 0) {
      err << path << ": error: cannot remove the marks no source makes\n";
      return false;
    }
    return true;
  }
  // Written only when it changes: a watch of the folder would take a new file of the same
  // marks for an edit, and check the course again for nothing.
  const std::string written = write_marks(kept);
  if (present && written == text) return true;
  if (!folder.write_file(kMarksFileName, written, Overwrite::kReplace, error)) {
    err << path << ": error: cannot write: " << error << "\n";
    return false;
  }
  return true;
}

// Shared by pack and unpack: each file converted and written. pack replaces the stored
// lessons it makes; unpack never replaces a source without --force.
static int convert_files(const KitArgs& parsed, std::ostream& out, std::ostream& err,
                         bool packing) {
  Destination dest;
  if (int usage = read_destination(parsed, packing, dest, err); usage != kKitGoOn) return usage;
  int status = kKitStatusOk;
  // One file's buffers serve the next, so that each is not allocated (and faulted in) anew.
  std::string data;
  Conversion result;
  std::map<std::string, PackedMarks> marks;  // pack: by the folder written to
  for (const std::string& file : parsed.operands) {
    std::string error;
    if (!convert_lesson_file(file, packing, data, result, error)) {
      err << error << "\n";
      status = kKitStatusFailed;
      continue;
    }
    for (const Diagnostic& d : result.diagnostics) err << format_diagnostic(file, d) << "\n";
    if (result.ok() && dest.to_stdout) {
      out << result.output;
    } else if (!result.ok() || !write_converted(file, packing, dest, result.output, err)) {
      status = kKitStatusFailed;
    } else if (packing) {
      const std::string stem = base_name(file.substr(0, file.size() - 7));  // NAME.lesson
      PackedMarks& here = marks[dest.dir.empty() ? dir_part(file) : dest.dir];
      here.lessons.push_back(stem);
      for (Mark m : result.marks) {
        m.lesson = stem;
        here.marks.push_back(m);
      }
    }
  }
  for (const auto& [folder, packed] : marks) {
    if (!write_marks_file(folder, packed, err)) status = kKitStatusFailed;
  }
  return status;
}

static int pack_work(const KitArgs& parsed, std::ostream& out, std::ostream& err) {
  return convert_files(parsed, out, err, true);
}

static int unpack_work(const KitArgs& parsed, std::ostream& out, std::ostream& err) {
  return convert_files(parsed, out, err, false);
}

// The row lists neither --force nor --stdout, so convert_files takes both as not given when
// packing.
extern const Subcommand kPackCommand = {
    .name = "pack",
    .summary = "pack lesson sources (.lesson) into stored lessons (.x)",
    .help = kPackHelp,
    .options = {{"-o", "a directory"}},
    .run = pack_work,
};

extern const Subcommand kUnpackCommand = {
    .name = "unpack",
    .summary = "write the source (.lesson) of stored lessons (.x)",
    .help = kUnpackHelp,
    .options = {{"-o", "a directory"}, {"--force"}, {"--stdout"}},
    .run = unpack_work,
};

}  // namespace lectern
