// kit_files.h: reading whole files and replacing files without leaving half-written ones.
#pragma once

#include <string>

namespace lectern {

// Reads the whole file at `path` into `data`; on failure returns false and sets `error`
// to the system's reason.
bool read_whole_file(const std::string& path, std::string& data, std::string& error);

// Opens `path` for reading: the descriptor, or -1 with `error` set to the system's reason
// (a directory is refused as one).
int open_for_reading(const std::string& path, std::string& error);

// Reads the rest of the open file `fd` into `data`, leaving `fd` open; on failure returns
// false and sets `error` to the system's reason.
bool read_rest(int fd, std::string& data, std::string& error);

// Writes `data` to `path` through a temporary file in the same directory that is renamed
// over it, so that `path` holds either its old contents or all of the new ones. The new file
// gets the usual permissions (0666 less the umask). On failure returns false, sets `error`
// and removes the temporary file.
bool replace_file(const std::string& path, const std::string& data, std::string& error);

// The last component of `path` ("a/b/first.lesson" gives "first.lesson").
std::string base_name(const std::string& path);

// The directory part of `path` with its slash ("a/b/first.lesson" gives "a/b/"), or "".
std::string dir_part(const std::string& path);

}  // namespace lectern
