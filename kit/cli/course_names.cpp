// course_names.cpp: the installed courses, found beside the kit, and course operands.
#include "kit/cli/course_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "kit/cli/subcommands.h"

namespace lectern {

// stat follows links, so a link to a folder counts as a folder. A path that cannot be examined
// gives false.
static bool is_folder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string own_folder() {
  char path[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string exe(path, static_cast<size_t>(n));
  // Keeps the slash, so "/usr/bin/lectern-kit" gives "/usr/bin/" and a relative path can be
  // appended directly.
  return exe.substr(0, exe.rfind('/') + 1);
}

// The installed courses: the installed layout's share folder seen from bin, or in the
// build tree the courses folder beside the programs. "" when neither is there.
static std::string installed_courses(const std::string& folder) {
  if (folder.empty()) return "";
  // The installed layout comes first and wins where both folders exist.
  for (const char* relative : {LECTERN_COURSES_FROM_BIN, "courses"}) {
    std::string dir = folder + relative;
    if (is_folder(dir)) return dir;
  }
  return "";
}

std::string installed_course_names() {
  const std::string dir = installed_courses(own_folder());
  std::vector<std::string> names;
  // A missing or unopenable folder leaves `d` null, and the result is then "none".
  if (DIR* d = dir.empty() ? nullptr : opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      std::string path = dir;
      path += '/';
      path += name;
      // Skipping names with a leading dot also drops the "." and ".." entries.
      if (name[0] != '.' && is_folder(path)) names.push_back(name);
    }
    closedir(d);
  }
  // readdir promises no order.
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  }
  return joined.empty() ? "none" : joined;
}

std::string folder_or_installed(const std::string& course) {
  // A folder here wins over an installed course of the same name; find_course does the reverse and
  // takes a bare name as installed.
  if (course.empty() || course.find('/') != std::string::npos || is_folder(course)) return course;
  const std::string installed = installed_courses(own_folder());
  if (installed.empty() || !is_folder(installed + "/" + course)) return course;
  return installed + "/" + course;
}

int find_course(const std::string& course, const char* command, std::string& dir,
                std::ostream& err) {
  dir = course;
  if (course.find('/') != std::string::npos || course == "." || course == "..") return kKitGoOn;
  const std::string installed = installed_courses(own_folder());
  dir = installed + "/" + course;
  // `installed` is tested too, because when it is empty `dir` would be a path at the root, such as
  // "/demo".
  if (installed.empty() || !is_folder(dir)) {
    err << "lectern-kit " << command << ": no installed course '" << course
        << "' (installed: " << installed_course_names()
        << "); a folder is named with a slash, as ./" << course << "\n";
    return kKitStatusFailed;
  }
  return kKitGoOn;
}

}  // namespace lectern
