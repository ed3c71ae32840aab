// web_site.h: a course's static site for a browser, as the named files that web writes.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "kit/course/course.h"
#include "kit/formats/zip_writer.h"

namespace lectern {

// What a site is made as: its page's title, and for a learning platform's package the
// SCORM version ("1.2" or "2004"; "" for a plain site) and the score that passes (-1 for
// none).
struct SiteForm {
  std::string title;
  std::string scorm;
  int mastery = -1;
};

// Whether the page can play `course`, loaded from `course_dir`: false, with the reason on
// `err`, for a charset.lsn the player cannot read or a course without config.lsn or first.x.
bool playable_in_page(const Course& course, const std::string& course_dir, std::ostream& err);

// The files of the site of `course`, loaded from `course_dir`: the player's files in the
// folder `from` (those its site_files.txt lists; the platform's only in a package, a
// language's words only for a course in it), index.html with the title and the course's
// language, course.js with the packed course, and in a package its imsmanifest.xml. False,
// with the reason on `err`, when the course cannot be played in a page (playable_in_page,
// or more than the page holds) or a file of the player's cannot be read. A stored lesson
// older than its source is told on `err`, and the site holds the stored one.
bool site_entries(const Course& course, const std::string& course_dir, const std::string& from,
                  const SiteForm& form, std::vector<ZipEntry>& site, std::ostream& err);

// A string as a JavaScript literal that holds nothing but printable ASCII: each character
// of the UTF-8 `s` past it becomes a \uXXXX escape (a surrogate pair past U+FFFF), and a
// byte that is not UTF-8 becomes U+FFFD.
std::string js_string(const std::string& s);

// A field of course.js, the object `window.lecternCourse` that the page's scripts read.
struct CourseScriptField {
  const char* name;
  const char* what;  // what it holds, and who reads it
  // Its value as JavaScript for the course, its packed files and the site's form; "" when
  // the site has none, and the field is left out.
  std::string (*value)(const Course& course, const std::string& block, const SiteForm& form);
};
// The fields course.js may hold, in the order it writes them: the one description of them.
// The page's scripts read no other.
const std::vector<CourseScriptField>& course_script_fields();

}  // namespace lectern
