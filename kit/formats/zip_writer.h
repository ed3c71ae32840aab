// zip_writer.h: a zip archive of stored (uncompressed) entries, as a SCORM package needs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/checksums.h"  // crc32_of, each entry's sum

namespace lectern {

// One file of an archive: its name inside it and its bytes.
struct ZipEntry {
  std::string name;
  std::string data;
};

// The bytes of a zip archive holding `entries` in their order, each stored without
// compression and dated 1980-01-01 00:00, so that the same files always give the same
// archive. Names and sizes must fit the plain format (under 64 KiB names, under 4 GiB in all):
// the caller checks the sizes with zip_fits.
std::string zip_archive(const std::vector<ZipEntry>& entries);

// Whether `entries` fit an archive without the format's 64-bit extension.
bool zip_fits(const std::vector<ZipEntry>& entries);

}  // namespace lectern
