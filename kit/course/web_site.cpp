// web_site.cpp: the files of a course's site, the player's own beside the course's.
#include "kit/course/web_site.h"

#include <cctype>
#include <cstdint>
#include <sstream>

#include "base/checksums.h"
#include "kit/course/course_block.h"
#include "kit/course/file_io.h"
#include "kit/course/source_notes.h"
#include "kit/formats/scorm_package.h"
#include "kit/formats/text_forms.h"
#include "lessons/packed_course.h"

namespace lectern {

namespace {

// A file of a site that comes with the player, beside the course's own: whether it
// belongs to a learning platform's package alone, and the language it holds the page's
// words in ("" when it is for every course).
struct SiteFile {
  std::string name;
  bool platform_only = false;
  std::string language;
};

// The files that site_files.txt among them lists (web/site_files.txt), all but course.js,
// which is the course's. A name is a plain file name.
bool read_site_list(const std::string& from, std::vector<SiteFile>& files, std::string& error) {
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
    std::string language;
    if (kind == "words" && !(fields >> language)) {
      error = "site_files.txt gives " + name + " no language";
      return false;
    }
    files.push_back({name, kind == "platform", language});
  }
  return true;
}

}  // namespace

// A charset.lsn the player cannot read would stop the page at once, and the player starts
// with config.lsn and the stored lesson first.x.
bool playable_in_page(const Course& course, const std::string& course_dir, std::ostream& err) {
  if (!course.charset.error.empty()) {
    err << course.charset.error << "\n";
    return false;
  }
  const std::string first = course.find_file("first");
  if (!course.has_config || !is_stored_name(first)) {
    err << course_dir << ": error: no " << (course.has_config ? "first.x" : "config.lsn")
        << ", with which the player starts";
    if (course.has_config && !first.empty()) {
      err << "; lectern-kit pack makes it from " << shown(first);
    }
    err << "\n";
    return false;
  }
  return true;
}

namespace {

// The page plays the stored lessons, so an edit not yet packed would go unpublished.
void tell_unpacked_sources(const Course& course, std::ostream& err) {
  for (const std::string& source : sources_newer_than_stored(course)) {
    std::string stored = source.substr(0, source.rfind('.')) + ".x";
    err << "lectern-kit web: " << shown(stored) << " is older than its source " << shown(source)
        << ", and the site holds the stored lesson; lectern-kit pack " << shown(source)
        << " stores it\n";
  }
}

// Whether a site of the form `form` for `course` holds `file`: the platform's scripts only
// in a package, the words of a language only for a course in it (by its tag, or the tag's
// first part, as the page looks up its words).
bool site_holds(const SiteFile& file, const Course& course, const SiteForm& form) {
  if (file.platform_only && form.scorm.empty()) return false;
  if (file.language.empty()) return true;
  std::string tag = course.charset.language;
  for (char& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tag == file.language || tag.substr(0, tag.find('-')) == file.language;
}

// index.html with the title, the course's language (for screen readers and the page's own
// words), and no tag for a script the site does not hold.
void fill_page(std::string& data, const Course& course, const SiteForm& form,
               const std::vector<SiteFile>& files) {
  size_t at = data.find("@TITLE@");
  if (at != std::string::npos) data.replace(at, 7, markup_text(form.title));
  at = data.find("<html lang=\"en\">");
  if (at != std::string::npos && !course.charset.language.empty()) {
    data.replace(at + 12, 2, course.charset.language);
  }
  for (const SiteFile& file : files) {
    if (site_holds(file, course, form)) continue;
    const std::string tag = "<script defer src=\"" + file.name + "\"></script>\n";
    at = data.find(tag);
    if (at != std::string::npos) data.erase(at, tag.size());
  }
}

// The player's files from `from`, as a site of the form `form` holds them.
bool player_entries(const Course& course, const std::string& from, const SiteForm& form,
                    std::vector<ZipEntry>& site, std::ostream& err) {
  std::vector<SiteFile> files;
  std::string error;
  if (!read_site_list(from, files, error)) {
    err << from << "/site_files.txt: error: " << error << "\n";
    return false;
  }
  for (const SiteFile& file : files) {
    if (!site_holds(file, course, form)) continue;
    std::string data;
    if (!read_whole_file((from + "/").append(file.name), data, error)) {
      err << from << "/" << file.name << ": error: cannot read: " << error << "\n";
      return false;
    }
    if (file.name == "index.html") fill_page(data, course, form, files);
    site.push_back({file.name, std::move(data)});
  }
  return true;
}

// course.js: the packed course and what the page needs to know of it, as the fields of
// course_script_fields(), each written when it has a value. A package's page looks for its
// platform; the plain site's never does.
std::string course_script(const Course& course, const std::string& block, const SiteForm& form) {
  std::string script =
      "// course.js: the course's files, written by lectern-kit web.\n"
      "window.lecternCourse = {";
  const char* between = "";
  for (const CourseScriptField& field : course_script_fields()) {
    const std::string value = field.value(course, block, form);
    if (value.empty()) continue;
    script.append(between).append(field.name).append(": ").append(value);
    between = ", ";
  }
  return script + "};\n";
}

std::string quoted(const std::string& plain) {
  return "\"" + plain + "\"";
}

}  // namespace

const std::vector<CourseScriptField>& course_script_fields() {
  using C = const Course&;
  using B = const std::string&;
  using F = const SiteForm&;
  static const std::vector<CourseScriptField> fields = {
      {"title", "the page's title as the author gave it (words.js, record.js)",
       [](C, B, F form) { return js_string(form.title); }},
      {"language", "the course's language tag, \"en\" when charset.lsn names none",
       [](C course, B, F) {
         return js_string(course.charset.language.empty() ? "en" : course.charset.language);
       }},
      {"rows", "the lesson screen's rows (screen.js)",
       [](C course, B, F) { return std::to_string(course.screen_rows); }},
      {"fingerprint",
       "block_fingerprint of the files: whose kept place a bookmark or suspend_data is "
       "(resume.js, scorm.js)",
       [](C, B block, F) { return quoted(block_fingerprint(block)); }},
      {"scorm", "in a package only: the platform's SCORM version, \"1.2\" or \"2004\" (scorm.js)",
       [](C, B, F form) { return form.scorm.empty() ? std::string() : quoted(form.scorm); }},
      {"mastery", "in a package given one: the score that passes, in percent (scorm.js)",
       [](C, B, F form) {
         return form.scorm.empty() || form.mastery < 0 ? std::string()
                                                       : std::to_string(form.mastery);
       }},
      {"files", "the packed course, in base64 (lectern.js)",
       [](C, B block, F) { return quoted(base64(block)); }},
  };
  return fields;
}

static const char kHexDigits[] = "0123456789abcdef";

// The title is shown as written: each UTF-8 character keeps its code in the escape.
std::string js_string(const std::string& s) {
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

bool site_entries(const Course& course, const std::string& course_dir, const std::string& from,
                  const SiteForm& form, std::vector<ZipEntry>& site, std::ostream& err) {
  if (!playable_in_page(course, course_dir, err)) return false;
  std::string block;
  if (!pack_course_block(course, course_dir, block, err)) return false;
  tell_unpacked_sources(course, err);
  if (!player_entries(course, from, form, site, err)) return false;
  site.push_back({"course.js", course_script(course, block, form)});
  if (!form.scorm.empty()) {
    std::vector<std::string> names;
    names.reserve(site.size());
    for (const ZipEntry& e : site) names.push_back(e.name);
    site.push_back(
        {"imsmanifest.xml",
         scorm_manifest(form.scorm == "1.2" ? ScormVersion::k12 : ScormVersion::k2004, form.title,
                        "lectern-" + block_fingerprint(block), names, form.mastery)});
  }
  return true;
}

}  // namespace lectern
