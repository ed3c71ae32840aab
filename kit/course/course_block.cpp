// course_block.cpp: the packed course block and its fingerprint.
#include "kit/course/course_block.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <sstream>

#include "base/charset.h"
#include "base/limits.h"
#include "kit/course/course_folder.h"
#include "kit/formats/text_forms.h"
#include "lessons/packed_course.h"
#include "record/fingerprint.h"
#include "record/score.h"

namespace lectern {

bool pack_course_block(const Course& course, const std::string& course_dir, std::string& block,
                       std::ostream& err) {
  // Every file is read beneath the course folder: a link, which may lead out of the course,
  // a FIFO or a device is refused by the read.
  CourseFolder folder;
  std::string error;
  if (!folder.open(course_dir, error)) {
    err << shown(course_dir) << ": error: " << error << "\n";
    return false;
  }
  int packed = 0;
  int64_t packed_bytes = 0;
  for (const std::string& name : course.entries) {
    bool config = course.has_config && course.dir + name == course.config_path;
    bool charset = name == kCharsetFileName && course.charset.present;
    // The author's marks are packed too: the fingerprint covers them, and a course without
    // any keeps the fingerprint it had before marks were known.
    bool marks = name == kMarksFileName;
    if (!config && !charset && !marks && !is_stored_name(name)) continue;
    // A name longer than any lesson name is never opened, as in the directory; the page
    // would take the block for a damaged one.
    if (name.size() >= kNameSize) continue;
    // A folder is no file.
    struct stat st;
    if (fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      continue;
    }
    std::string data;
    if (!folder.read_file(name, data, error)) {
      err << shown(course.dir + name) << ": error: cannot read: " << error << "\n";
      return false;
    }
    if (data.size() > UINT32_MAX) {
      err << shown(course.dir + name) << ": error: too large\n";
      return false;
    }
    if (++packed > kMaxPackedFiles) {
      err << shown(course_dir) << ": error: more than " << kMaxPackedFiles
          << " stored files, which is more than the browser's player holds\n";
      return false;
    }
    packed_bytes += static_cast<int64_t>(data.size());
    if (packed_bytes > kMaxPackedBytes) {
      err << shown(course_dir) << ": error: more than " << (kMaxPackedBytes >> 20)
          << " MiB of stored files, which is more than a web page can hold\n";
      return false;
    }
    size_t at = block.size();
    block.resize(at + packed_file_size(name.size(), data.size()));
    write_packed_file(&block[at], name.data(), name.size(), data.data(), data.size());
  }
  return true;
}

std::string block_fingerprint(const std::string& block) {
  return course_fingerprint(block);
}

std::string folder_fingerprint(const std::string& dir) {
  Course course;
  std::string error, block;
  std::ostringstream unused;  // a course that cannot be packed has no fingerprint
  if (!load_course_dir(dir, course, error) || !pack_course_block(course, dir, block, unused)) {
    return "";
  }
  return block_fingerprint(block);
}

bool BlockFiles::load(const std::string& block) {
  files_.clear();
  const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
  for (size_t pos = 0; pos < block.size();) {
    MemoryFile file{};
    if (!read_packed_file(bytes, block.size(), pos, file)) return false;
    files_.push_back(file);
  }
  return files_.size() <= static_cast<size_t>(kMaxPackedFiles);
}

bool BlockFiles::open(const char* name, TextStream& stream) {
  return open_memory_file(files_.data(), static_cast<int>(files_.size()), name, stream);
}

}  // namespace lectern
