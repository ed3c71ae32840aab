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

#include "base/limits.h"
#include "kit/cli/course_names.h"
#include "kit/cli/subcommands.h"
#include "kit/course/course.h"
#include "kit/course/course_block.h"
#include "kit/course/course_folder.h"
#include "kit/course/file_io.h"
#include "kit/course/source_notes.h"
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

// The files of a site that come with the player, beside the course's own: those that
// site_files.txt among them lists (web/site_files.txt), all but course.js, which is the
// course's. A name is a plain file name.
static bool read_site_list(const std::string& from, std::vector<std::string>& names,
                           std::string& error) {
  std::string text;
  if (!read_whole_file(from + "/site_files.txt", text, error)) return false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string name, kind;
    if (line.empty() || line[0] == '#' || !(fields >> name >> kind) || kind == "course") continue;
    if (name[0] == '.' || name.find('/') != std::string::npos) {
      error = "site_files.txt names " + name + ", which is no file name";
      return false;
    }
    names.push_back(name);
  }
  return true;
}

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

static std::string base64(const std::string& in) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(in[i])) << 16;
    if (i + 1 < in.size()) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[i + 1])) << 8;
    if (i + 2 < in.size()) v |= static_cast<unsigned char>(in[i + 2]);
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += i + 1 < in.size() ? kDigits[v >> 6 & 63] : '=';
    out += i + 2 < in.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

static const char kHexDigits[] = "0123456789abcdef";

// A string as a JavaScript literal that holds nothing but printable ASCII. The title is
// UTF-8: each character becomes one \uXXXX escape (two, a surrogate pair, past U+FFFF),
// so that the page shows it as written; a byte that is not UTF-8 becomes U+FFFD.
static std::string js_string(const std::string& s) {
  std::string out = "\"";
  auto put_unit = [&out](uint32_t unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[unit >> shift & 15];
  };
  for (size_t i = 0; i < s.size(); i++) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 32 && c < 127 && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&') {
      out += static_cast<char>(c);
      continue;
    }
    // The bytes that follow a lead byte, and the least character a sequence that long holds
    // (a longer form of a smaller one is no UTF-8).
    size_t more = c >= 0xC2 && c < 0xE0   ? 1u
                  : c >= 0xE0 && c < 0xF0 ? 2u
                  : c >= 0xF0 && c < 0xF5 ? 3u
                                          : 0u;
    static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    uint32_t code = c & (0x3F >> more);
    size_t k = 1;
    for (; k <= more && i + k < s.size() && (s[i + k] & 0xC0) == 0x80; k++) {
      code = code << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    if (c < 0x80) {
      code = c;
    } else if (more > 0 && k > more && code >= kLeast[more] && code <= 0x10FFFF &&
               (code < 0xD800 || code > 0xDFFF)) {
      i += more;
    } else {
      code = 0xFFFD;
    }
    if (code > 0xFFFF) {
      put_unit(0xD800 + ((code - 0x10000) >> 10));
      put_unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      put_unit(code);
    }
  }
  return out + "\"";
}

// lectern-kit web, reading its arguments itself: every option takes "a value", and the
// course folder has no default.
static int web_work(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string course_dir, site_dir, title, scorm, mastery_text;
  bool titled = false, mastery_given = false;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& a = args[i];
    if (answer_help_or_version(a, kWebHelp, out)) return kKitStatusOk;
    if (a == "--out" || a == "--title" || a == "--scorm" || a == "--mastery") {
      if (i + 1 >= args.size()) return usage_error(err, "web", a + " needs a value");
      (a == "--out"     ? site_dir
       : a == "--title" ? title
       : a == "--scorm" ? scorm
                        : mastery_text) = args[++i];
      titled = titled || a == "--title";
      mastery_given = mastery_given || a == "--mastery";
    } else if (a.size() > 1 && a[0] == '-') {
      return usage_error(err, "web", "unknown option " + a);
    } else if (!course_dir.empty()) {
      return usage_error(err, "web", "one course directory only");
    } else {
      course_dir = a;
    }
  }
  if (course_dir.empty()) return usage_error(err, "web", "no course directory");
  if (site_dir.empty()) {
    return usage_error(err, "web", scorm.empty() ? "no --out SITE_DIR" : "no --out FILE.zip");
  }
  if (!scorm.empty() && scorm != "1.2" && scorm != "2004") {
    return usage_error(err, "web", "--scorm takes 1.2 or 2004, not " + scorm);
  }
  int mastery = -1;
  if (mastery_given) {
    if (scorm.empty()) return usage_error(err, "web", "--mastery needs --scorm");
    // An empty score (a script's unset variable) is a wrong value, not a missing option.
    if (mastery_text.empty() || mastery_text.size() > 3 ||
        mastery_text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(mastery_text) > 100) {
      return usage_error(err, "web", "--mastery takes a score from 0 to 100, not " + mastery_text);
    }
    mastery = std::stoi(mastery_text);
  }
  // A name that is no folder here is an installed course, as play names it.
  if (!is_directory(course_dir)) {
    std::string named = course_dir;
    int found = find_course(named, "web", course_dir, err);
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
  if (!folder.open(course_dir, error) || !load_course(folder, course, error)) {
    err << course_dir << ": error: cannot list the course directory: " << error << "\n";
    return kKitStatusFailed;
  }
  // The page would stop at once on a charset.lsn that the player cannot read.
  if (!course.charset.error.empty()) {
    err << course.charset.error << "\n";
    return kKitStatusFailed;
  }
  // The player starts with config.lsn and the stored lesson first.x: a site without them
  // would play nothing but a fault message.
  const std::string first = course.find_file("first");
  if (!course.has_config || !is_stored_name(first)) {
    err << course_dir << ": error: no " << (course.has_config ? "first.x" : "config.lsn")
        << ", with which the player starts";
    if (course.has_config && !first.empty()) {
      err << "; lectern-kit pack makes it from " << shown(first);
    }
    err << "\n";
    return kKitStatusFailed;
  }
  // The folder's own name, also for "." or "..".
  if (!titled) title = base_name(folder.real_path());
  if (title.empty()) title = "/";
  // A manifest is XML in UTF-8: a title in another encoding (a folder's Latin-1 name from an
  // old zip) has no sound form there, and the author is the one who can give one.
  if (!scorm.empty() && !is_utf8(title)) {
    err << "lectern-kit web: the title " << shown_utf8(title)
        << (titled ? "" : " (the course folder's name)")
        << " is not UTF-8, which a package's manifest holds; give one with --title\n";
    return kKitStatusFailed;
  }
  // A platform lists the package under its title, which a learner reads there.
  if (!titled && !scorm.empty()) {
    err << "lectern-kit web: the platform will show the course as \"" << title
        << "\", the folder's name; --title TITLE names it otherwise\n";
  }

  // The packed block that the browser build's course files read.
  std::string block;
  if (!pack_course_block(course, course_dir, block, err)) return kKitStatusFailed;
  const std::string hex = block_fingerprint(block);
  // The page plays the stored lessons, so an edit not yet packed would go unpublished.
  for (const std::string& source : sources_newer_than_stored(course)) {
    std::string stored = source.substr(0, source.rfind('.')) + ".x";
    err << "lectern-kit web: " << shown(stored) << " is older than its source " << shown(source)
        << ", and the site holds the stored lesson; lectern-kit pack " << shown(source)
        << " stores it\n";
  }

  std::vector<std::string> site_files;
  if (!read_site_list(from, site_files, error)) {
    err << from << "/site_files.txt: error: " << error << "\n";
    return kKitStatusFailed;
  }
  std::vector<ZipEntry> site;
  for (const std::string& file : site_files) {
    // The platform's script belongs to a package alone: a plain site is the page as it was.
    if (file == "scorm.js" && scorm.empty()) continue;
    std::string data;
    if (!read_whole_file((from + "/").append(file), data, error)) {
      err << from << "/" << file << ": error: cannot read: " << error << "\n";
      return kKitStatusFailed;
    }
    if (file == "index.html") {
      size_t at = data.find("@TITLE@");
      if (at != std::string::npos) data.replace(at, 7, markup_text(title));
      // The course's language, for screen readers and the page's own words.
      at = data.find("<html lang=\"en\">");
      if (at != std::string::npos && !course.charset.language.empty()) {
        data.replace(at + 12, 2, course.charset.language);
      }
      const std::string tag = "<script defer src=\"scorm.js\"></script>\n";
      at = data.find(tag);
      if (at != std::string::npos && scorm.empty()) data.erase(at, tag.size());
    }
    site.push_back({file, std::move(data)});
  }
  // A package's page looks for its platform; the plain site's never does.
  std::string platform;
  if (!scorm.empty()) {
    platform = ", scorm: \"" + scorm + "\"";
    if (mastery >= 0) platform += ", mastery: " + std::to_string(mastery);
  }
  const std::string language = course.charset.language.empty() ? "en" : course.charset.language;
  site.push_back({"course.js",
                  "// course.js: the course's files, written by lectern-kit web.\n"
                  "window.lecternCourse = {title: " +
                      js_string(title) + ", language: " + js_string(language) +
                      ", rows: " + std::to_string(course.screen_rows) + ", fingerprint: \"" + hex +
                      "\"" + platform + ", files: \"" + base64(block) + "\"};\n"});

  if (!scorm.empty()) {
    std::vector<std::string> names;
    names.reserve(site.size());
    for (const ZipEntry& e : site) names.push_back(e.name);
    site.push_back(
        {"imsmanifest.xml", scorm_manifest(scorm == "1.2" ? ScormVersion::k12 : ScormVersion::k2004,
                                           title, "lectern-" + hex, names, mastery)});
    if (!zip_fits(site)) {
      err << course_dir << ": error: too large for a zip archive\n";
      return kKitStatusFailed;
    }
    // The package is a file the author names: a link there is replaced, never written through.
    if (!replace_file(site_dir, zip_archive(site), error)) {
      err << site_dir << ": error: cannot write: " << error << "\n";
      return kKitStatusFailed;
    }
    return kKitStatusOk;
  }
  if (mkdir(site_dir.c_str(), 0777) != 0 && errno != EEXIST) {
    err << site_dir << ": error: cannot make the directory: " << std::strerror(errno) << "\n";
    return kKitStatusFailed;
  }
  // The site folder is the author's; the files in it are written beneath it, where a link,
  // a FIFO or a device is refused.
  CourseFolder written;
  if (!written.open(site_dir, error)) {
    err << site_dir << ": error: cannot write the site there: " << error << "\n";
    return kKitStatusFailed;
  }
  // Writing into the folder the site files come from would spoil them for every later site.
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

extern const Subcommand kWebCommand = {
    .name = "web",
    .summary = "write a course as a static site that plays in a browser",
    .help = kWebHelp,
    .read_own = web_work,
};

int kit_web(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return run_subcommand(kWebCommand, args, out, err);
}

}  // namespace lectern
