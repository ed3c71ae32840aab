// file_io.h: reading whole files and replacing files without leaving half-written ones.
#pragma once

#include <string>
#include <string_view>

namespace lectern {

// Reads the whole file at `path` into `data`; on failure returns false and sets `error`
// to the reason. Only a regular file of at most kMaxInputBytes is read.
bool read_whole_file(const std::string& path, std::string& data, std::string& error);

// Opens `path` for reading: the descriptor, or -1 with `error` set to the reason. Only a
// regular file of at most kMaxInputBytes is opened, or with `pipe_ok` a pipe as well
// (whose reading read_rest bounds); anything else (a directory, a device such as
// /dev/zero) is refused.
int open_for_reading(const std::string& path, std::string& error, bool pipe_ok = false);

// Reads the rest of the open file `fd` into `data`, leaving `fd` open; on failure returns
// false and sets `error` to the reason, also when more than kMaxInputBytes arrive.
bool read_rest(int fd, std::string& data, std::string& error);

// How write_file treats a file that is already there.
enum class Overwrite {
  kReplace,  // replaced by a new file with the usual permissions (0666 less the umask)
  kNever,    // left alone: the write fails with `error` "the file exists"
  kInPlace,  // replaced where a symbolic link points, keeping the old file's permissions
};

// Writes `data` to `path` through a temporary file in the same directory that is renamed
// (or, for Overwrite::kNever, linked) into place, so that `path` holds either its old
// contents or all of the new ones; a device or a pipe already at `path` is written into
// instead, and stays what it is. A new file gets the usual permissions. On failure
// returns false, sets `error` and errno (EEXIST: kNever met a file) and removes the
// temporary file; so does an interrupt, hang-up
// or termination signal that arrives meanwhile, before it ends the program as it would.
bool write_file(const std::string& path, const std::string& data, Overwrite overwrite,
                std::string& error);

// write_file with Overwrite::kReplace.
bool replace_file(const std::string& path, const std::string& data, std::string& error);

// True when `path` names a directory (symbolic links followed).
bool is_directory(const std::string& path);

// True when `name` is longer than `suffix` and ends with it, without regard to case.
bool ends_with_no_case(std::string_view name, std::string_view suffix);

// The last component of `path` ("a/b/first.lesson" gives "first.lesson").
std::string base_name(const std::string& path);

// The directory part of `path` with its slash ("a/b/first.lesson" gives "a/b/"), or "".
std::string dir_part(const std::string& path);

}  // namespace lectern
