// file_io.h: reading whole files and replacing files without leaving half-written ones.
#pragma once

#include <sys/types.h>

#include <string>

namespace lectern {

// Reads the whole file at `path` into `data`; on failure returns false and sets `error`
// to the reason. Only a regular file of at most kMaxInputBytes is read.
bool read_whole_file(const std::string& path, std::string& data, std::string& error);

// read_whole_file for the file `name` in the folder open as `dir_fd` (AT_FDCWD: the
// current one), which is not followed when it is a symbolic link.
bool read_whole_file_at(int dir_fd, const std::string& name, std::string& data, std::string& error);

// Opens `path` for reading: the descriptor, or -1 with `error` set to the reason. Only a
// regular file of at most kMaxInputBytes is opened, or with `pipe_ok` a pipe as well
// (whose reading read_rest bounds); anything else (a directory, a device such as
// /dev/zero) is refused.
int open_for_reading(const std::string& path, std::string& error, bool pipe_ok = false);

// Keeps `fd`, opened with O_NONBLOCK for reading, when open_for_reading would take what it
// names: it is returned without O_NONBLOCK. Otherwise closes it and returns -1 with `error`.
int keep_if_readable(int fd, std::string& error, bool pipe_ok = false);

// Reads the rest of the open file `fd` into `data`, leaving `fd` open; on failure returns
// false and sets `error` to the reason, also when more than kMaxInputBytes arrive.
bool read_rest(int fd, std::string& data, std::string& error);

// How write_file treats a file that is already there.
enum class Overwrite {
  kReplace,  // replaced by a new file with the usual permissions (0666 less the umask)
  kNever,    // left alone: the write fails with `error` "the file exists"
  kInPlace,  // replaced by a new file with the old one's permissions
};

// Writes `data` to `path`, a file the author names, through a temporary file in the same
// directory that is renamed (or, for Overwrite::kNever, linked) into place, so that `path`
// holds either its old contents or all of the new ones. A symbolic link there is replaced,
// never written through, unless it names a device or a pipe: that, like a device or a pipe
// at `path` itself (/dev/stdout, a FIFO), is written into and stays what it is. On failure
// returns false, sets `error` and errno (EEXIST: kNever met a file, a link too) and removes
// the temporary file; so does an interrupt, hang-up, quit or termination signal that
// arrives meanwhile, before it ends the program as it would.
bool write_file(const std::string& path, const std::string& data, Overwrite overwrite,
                std::string& error);

// Writes `data` as `name` in the folder open as `dir_fd` through a temporary file beside
// it, renamed into place (whatever has the name is replaced, a link included, and nothing
// is followed) or with `never` linked, failing with EEXIST when the name is taken. The new
// file gets `mode`. False with `error` and errno on failure, as write_file.
bool write_file_at(int dir_fd, const std::string& name, const std::string& data, bool never,
                   mode_t mode, std::string& error);

// The permissions of a new file: 0666 less the umask.
mode_t new_file_mode();

// Opens `path`, a file the author names, for writing from its start: a device or a pipe
// (or a link to one) is opened as it is; a symbolic link to anything else is removed first,
// so that a new file takes its place. -1 with `error` on failure.
int open_named_output(const std::string& path, std::string& error);

// write_file with Overwrite::kReplace.
bool replace_file(const std::string& path, const std::string& data, std::string& error);

// True when `path` names a directory (symbolic links followed).
bool is_directory(const std::string& path);

}  // namespace lectern
