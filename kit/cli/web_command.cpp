// web_command.cpp: lectern-kit web, a course as a static site that plays in a browser.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/checksums.h"
#include "base/limits.h"
#include "kit/cli/course_names.h"
#include "kit/cli/subcommands.h"
#include "kit/course/course.h"
#include "kit/course/course_block.h"
#include "kit/course/course_folder.h"
#include "kit/course/file_io.h"
#include "kit/course/source_notes.h"
#include "kit/course/web_site.h"
#include "kit/formats/path_names.h"
#include "kit/formats/scorm_package.h"
#include "kit/formats/text_forms.h"
#include "kit/formats/zip_writer.h"
#include "kit/play/key_script.h"
#include "lessons/packed_course.h"

namespace lectern {

static const char kWebHelp[] =
    "Usage: lectern-kit web COURSE_DIR | NAME --out SITE_DIR [--title TITLE]\n"
    "       lectern-kit web COURSE_DIR | NAME --scorm 1.2|2004 --out FILE.zip\n"
    "                       [--title TITLE] [--mastery N]\n"
    "Writes a static site that plays the course in a browser: index.html, the player's\n"
    "module, the terminal widget and the course's stored files (config.lsn, every .x,\n"
    "and charset.lsn, whose language the page takes as its lang).\n"
    "The site needs no server: index.html may be opened straight from the disk. A NAME\n"
    "without a slash that is no folder here is a course installed with lectern, such as\n"
    "demo, as lectern-kit play names it.\n"
    "A course of more than 1024 stored files or 32 MiB of them, more than a page holds, is\n"
    "refused, and so is a stored file that is a link, a FIFO or a device. Standard error\n"
    "names each stored lesson older than its source (pack it to publish the edit).\n"
    "  --out SITE_DIR  where to write the site (made when missing; its files are replaced)\n"
    "  --title TITLE   the page's title (default the course directory's name)\n"
    "  --scorm 1.2|2004  write the site as a SCORM package of one SCO for a learning\n"
    "                  platform instead: the site's files and an imsmanifest.xml in a zip\n"
    "  --mastery N     in a package, the score (0 to 100) that passes, unless the platform\n"
    "                  gives its own; without it a finished play is only completed\n"
    "The player's module comes from `make web` (or an installed share/lectern/web);\n"
    "LECTERN_WEB_DIR names another folder holding it.\n";

static bool has_site_files(const std::string& dir) {
  return access((dir + "/lectern-core.js").c_str(), R_OK) == 0;
}

// Where the player's site files are: LECTERN_WEB_DIR, else an installation beside the
// kit (PREFIX/bin/../share/lectern/web), else the source tree's `make web`.
static std::string find_site_files() {
  if (const char* dir = std::getenv("LECTERN_WEB_DIR")) return has_site_files(dir) ? dir : "";
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = '\0';
    std::string bin = dir_part(exe);  // "PREFIX/bin/"
    if (!bin.empty()) bin.pop_back();
    std::string installed = dir_part(bin) + "share/lectern/web";
    if (has_site_files(installed)) return installed;
  }
  if (has_site_files(LECTERN_WEB_SITE)) return LECTERN_WEB_SITE;
  return "";
}

// What web is asked to make: the arguments read.
struct WebArgs {
  std::string course_dir, site_dir, mastery_text;
  SiteForm form;
  bool titled = false, mastery_given = false;
};

// Reads the arguments into `w`: every option takes "a value", and the course folder has no
// default. kKitGoOn when they are sound, else the status to end with (help told, or a
// usage error).
static int read_web_args(const std::vector<std::string>& args, WebArgs& w, std::ostream& out,
                         std::ostream& err) {
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& a = args[i];
    if (answer_help_or_version(a, kWebHelp, out)) return kKitStatusOk;
    if (a == "--out" || a == "--title" || a == "--scorm" || a == "--mastery") {
      if (i + 1 >= args.size()) return usage_error(err, "web", a + " needs a value");
      (a == "--out"     ? w.site_dir
       : a == "--title" ? w.form.title
       : a == "--scorm" ? w.form.scorm
                        : w.mastery_text) = args[++i];
      w.titled = w.titled || a == "--title";
      w.mastery_given = w.mastery_given || a == "--mastery";
    } else if (a.size() > 1 && a[0] == '-') {
      return usage_error(err, "web", "unknown option " + a);
    } else if (!w.course_dir.empty()) {
      return usage_error(err, "web", "one course directory only");
    } else {
      w.course_dir = a;
    }
  }
  const std::string& scorm = w.form.scorm;
  if (w.course_dir.empty()) return usage_error(err, "web", "no course directory");
  if (w.site_dir.empty()) {
    return usage_error(err, "web", scorm.empty() ? "no --out SITE_DIR" : "no --out FILE.zip");
  }
  if (!scorm.empty() && scorm != "1.2" && scorm != "2004") {
    return usage_error(err, "web", "--scorm takes 1.2 or 2004, not " + scorm);
  }
  if (w.mastery_given) {
    const std::string& text = w.mastery_text;
    if (scorm.empty()) return usage_error(err, "web", "--mastery needs --scorm");
    // An empty score (a script's unset variable) is a wrong value, not a missing option.
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos || std::stoi(text) > 100) {
      return usage_error(err, "web", "--mastery takes a score from 0 to 100, not " + text);
    }
    w.form.mastery = std::stoi(text);
  }
  return kKitGoOn;
}

// The page's title when none is given: the folder's own name, also for "." or "..". A
// manifest is XML in UTF-8: a title in another encoding (a folder's Latin-1 name from an
// old zip) has no sound form there, and the author is the one who can give one. False when
// the title cannot be used.
static bool settle_title(WebArgs& w, const std::string& real_path, std::ostream& err) {
  std::string& title = w.form.title;
  const bool package = !w.form.scorm.empty();
  if (!w.titled) title = base_name(real_path);
  if (title.empty()) title = "/";
  if (package && !is_utf8(title)) {
    err << "lectern-kit web: the title " << shown_utf8(title)
        << (w.titled ? "" : " (the course folder's name)")
        << " is not UTF-8, which a package's manifest holds; give one with --title\n";
    return false;
  }
  // A platform lists the package under its title, which a learner reads there.
  if (!w.titled && package) {
    err << "lectern-kit web: the platform will show the course as \"" << title
        << "\", the folder's name; --title TITLE names it otherwise\n";
  }
  return true;
}

// The package is a file the author names: a link there is replaced, never written through.
static int write_package(const std::string& file, const std::vector<ZipEntry>& site,
                         const std::string& course_dir, std::ostream& err) {
  if (!zip_fits(site)) {
    err << course_dir << ": error: too large for a zip archive\n";
    return kKitStatusFailed;
  }
  std::string error;
  if (!replace_file(file, zip_archive(site), error)) {
    err << file << ": error: cannot write: " << error << "\n";
    return kKitStatusFailed;
  }
  return kKitStatusOk;
}

// The site folder is the author's; the files in it are written beneath it, where a link,
// a FIFO or a device is refused. Writing into the folder the site files come `from` would
// spoil them for every later site.
static int write_site_folder(const std::string& site_dir, const std::vector<ZipEntry>& site,
                             const std::string& from, std::ostream& err) {
  if (mkdir(site_dir.c_str(), 0777) != 0 && errno != EEXIST) {
    err << site_dir << ": error: cannot make the directory: " << std::strerror(errno) << "\n";
    return kKitStatusFailed;
  }
  CourseFolder written;
  std::string error;
  if (!written.open(site_dir, error)) {
    err << site_dir << ": error: cannot write the site there: " << error << "\n";
    return kKitStatusFailed;
  }
  struct stat site_st, from_st;
  if (fstat(written.fd(), &site_st) == 0 && stat(from.c_str(), &from_st) == 0 &&
      site_st.st_dev == from_st.st_dev && site_st.st_ino == from_st.st_ino) {
    err << site_dir << ": error: this is the folder that web copies the site files from (" << from
        << "); name another with --out\n";
    return kKitStatusFailed;
  }
  for (const ZipEntry& e : site) {
    if (!written.write_file(e.name, e.data, Overwrite::kReplace, error)) {
      err << site_dir << "/" << e.name << ": error: cannot write: " << error << "\n";
      return kKitStatusFailed;
    }
  }
  return kKitStatusOk;
}

// lectern-kit web: the arguments, the course and the player's files found, the site's
// files assembled, then written as a folder or a package.
static int web_work(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  WebArgs w;
  int read = read_web_args(args, w, out, err);
  if (read != kKitGoOn) return read;
  // A name that is no folder here is an installed course, as play names it.
  if (!is_directory(w.course_dir)) {
    std::string named = w.course_dir;
    int found = find_course(named, "web", w.course_dir, err);
    if (found != kKitGoOn) return found;
  }
  std::string from = find_site_files();
  if (from.empty()) {
    err << "lectern-kit web: the player's browser module is missing; build it with `make web`"
           " in the lectern source tree, or set LECTERN_WEB_DIR to a folder holding it\n";
    return kKitStatusFailed;
  }
  CourseFolder folder;
  Course course;
  std::string error;
  if (!folder.open(w.course_dir, error) || !load_course(folder, course, error)) {
    err << w.course_dir << ": error: cannot list the course directory: " << error << "\n";
    return kKitStatusFailed;
  }
  std::vector<ZipEntry> site;
  if (!playable_in_page(course, w.course_dir, err) || !settle_title(w, folder.real_path(), err) ||
      !site_entries(course, w.course_dir, from, w.form, site, err)) {
    return kKitStatusFailed;
  }
  return w.form.scorm.empty() ? write_site_folder(w.site_dir, site, from, err)
                              : write_package(w.site_dir, site, w.course_dir, err);
}

extern const Subcommand kWebCommand = {
    .name = "web",
    .summary = "write a course as a static site that plays in a browser",
    .help = kWebHelp,
    .read_own = web_work,
};

}  // namespace lectern
