// web_site.cpp: the files of a course's site, the player's own beside the course's.
#include "kit/course/web_site.h"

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

// The files of a site that come with the player, beside the course's own: those that
// site_files.txt among them lists (web/site_files.txt), all but course.js, which is the
// course's. A name is a plain file name.
bool read_site_list(const std::string& from, std::vector<std::string>& names, std::string& error) {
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

// index.html with the title, the course's language (for screen readers and the page's own
// words), and the platform's script only in a package.
void fill_page(std::string& data, const Course& course, const SiteForm& form) {
  size_t at = data.find("@TITLE@");
  if (at != std::string::npos) data.replace(at, 7, markup_text(form.title));
  at = data.find("<html lang=\"en\">");
  if (at != std::string::npos && !course.charset.language.empty()) {
    data.replace(at + 12, 2, course.charset.language);
  }
  const std::string tag = "<script defer src=\"scorm.js\"></script>\n";
  at = data.find(tag);
  if (at != std::string::npos && form.scorm.empty()) data.erase(at, tag.size());
}

// The player's files from `from`, as a site of the form `form` holds them.
bool player_entries(const Course& course, const std::string& from, const SiteForm& form,
                    std::vector<ZipEntry>& site, std::ostream& err) {
  std::vector<std::string> site_files;
  std::string error;
  if (!read_site_list(from, site_files, error)) {
    err << from << "/site_files.txt: error: " << error << "\n";
    return false;
  }
  for (const std::string& file : site_files) {
    // The platform's script belongs to a package alone: a plain site is the page as it was.
    if (file == "scorm.js" && form.scorm.empty()) continue;
    std::string data;
    if (!read_whole_file((from + "/").append(file), data, error)) {
      err << from << "/" << file << ": error: cannot read: " << error << "\n";
      return false;
    }
    if (file == "index.html") fill_page(data, course, form);
    site.push_back({file, std::move(data)});
  }
  return true;
}

// course.js: the packed course and what the page needs to know of it. A package's page
// looks for its platform; the plain site's never does.
std::string course_script(const Course& course, const std::string& block, const SiteForm& form) {
  std::string platform;
  if (!form.scorm.empty()) {
    platform = ", scorm: \"" + form.scorm + "\"";
    if (form.mastery >= 0) platform += ", mastery: " + std::to_string(form.mastery);
  }
  const std::string language = course.charset.language.empty() ? "en" : course.charset.language;
  return "// course.js: the course's files, written by lectern-kit web.\n"
         "window.lecternCourse = {title: " +
         js_string(form.title) + ", language: " + js_string(language) +
         ", rows: " + std::to_string(course.screen_rows) + ", fingerprint: \"" +
         block_fingerprint(block) + "\"" + platform + ", files: \"" + base64(block) + "\"};\n";
}

}  // namespace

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
