// course_block.cpp: the packed course block and its fingerprint.
#include "kit/course_block.h"

#include <sys/stat.h>

#include <cstdint>

#include "base/limits.h"
#include "kit/key_script.h"
#include "kit/kit_files.h"

namespace lectern {

// Packs a course's config and stored lessons into one byte string and derives a fingerprint from
// such a string. Each file is a record: name length in two bytes, name, data length in four, data,
// with lengths least significant byte first. A 300-byte first.x thus begins 07 00, its name, then
// 2C 01 00 00.
static void put_le(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; i++) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

bool pack_course_block(const Course& course, const std::string& course_dir, std::string& block,
                       std::ostream& err) {
  int packed = 0;
  std::string error;
  for (const std::string& name : course.entries) {
    // The config file is let through by its path, since the stored-name test need not accept it.
    bool config = course.has_config && course.dir + name == course.config_path;
    if (!config && !is_stored_name(name)) continue;
    // A name longer than any lesson name is never opened, as in the directory; the page
    // would take the block for a damaged one.
    if (name.size() >= kNameSize) continue;
    struct stat st;
    if (stat((course.dir + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string data;
    if (!read_whole_file(course.dir + name, data, error)) {
      err << shown(course.dir + name) << ": error: cannot read: " << error << "\n";
      return false;
    }
    // The length field has four bytes; a larger size would be cut short and misplace every later
    // record.
    if (data.size() > UINT32_MAX) {
      err << shown(course.dir + name) << ": error: too large\n";
      return false;
    }
    // Counted after the skips above, so only files that go into the block use up the limit.
    if (++packed > kMaxPackedFiles) {
      err << course_dir << ": error: more than " << kMaxPackedFiles
          << " stored files, which is more than the browser's player holds\n";
      return false;
    }
    put_le(block, name.size(), 2);
    block += name;
    put_le(block, data.size(), 4);
    block += data;
  }
  return true;
}

std::string block_fingerprint(const std::string& block) {
  static const char kHexDigits[] = "0123456789abcdef";
  uint64_t fingerprint = 14695981039346656037ull;  // FNV-1a
  // The product wraps modulo 2^64, as FNV-1a requires, and unsigned char keeps high bytes from
  // being sign-extended.
  for (unsigned char c : block) fingerprint = (fingerprint ^ c) * 1099511628211ull;
  std::string hex;
  for (int shift = 60; shift >= 0; shift -= 4) hex += kHexDigits[fingerprint >> shift & 15];
  return hex;
}

}  // namespace lectern
