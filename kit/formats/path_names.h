// path_names.h: the parts of a file's name as the kit handles them: its folder, its last
// component, its suffix, a name in a folder.
#pragma once

#include <string>
#include <string_view>

namespace lectern {

// True when `name` is longer than `suffix` and ends with it, without regard to case.
bool ends_with_no_case(std::string_view name, std::string_view suffix);

// The last component of `path` ("a/b/first.lesson" gives "first.lesson").
std::string base_name(const std::string& path);

// The directory part of `path` with its slash ("a/b/first.lesson" gives "a/b/"), or "".
std::string dir_part(const std::string& path);

// `name` in the folder `dir` ("a" or "a/" and "b" give "a/b"; "" or "." give "b").
std::string path_in(const std::string& dir, const std::string& name);

}  // namespace lectern
