// course_names.h: a course named on the command line: an installed one, or a folder.
#pragma once

#include <ostream>
#include <string>

namespace lectern {

// The folder of this program, with its slash, or "" when the system does not tell.
std::string own_folder();

// The folder of the course that `course` names for sub-command `command`: a name without
// a slash (but "." and "..") is a course installed with lectern, such as demo; anything
// else is a folder. Returns kKitGoOn with `dir` set, or the status to end with (the reason
// written to `err`).
int find_course(const std::string& course, const char* command, std::string& dir,
                std::ostream& err);

// The folder that `course` names where a command takes a course folder: `course` itself when
// it is a folder here or holds a slash, else the installed course of that name (so that
// `record demo` takes the demo as `play demo` does), else `course` as it is.
std::string folder_or_installed(const std::string& course);

// The installed courses' names, sorted and joined by ", " ("none" when there are none),
// for the messages that ask for a course.
std::string installed_course_names();

}  // namespace lectern
