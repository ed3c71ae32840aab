// zip_writer.cpp: the zip format's local headers, central directory and its end record.
#include "kit/formats/zip_writer.h"

#include <cstdint>

namespace lectern {

namespace {

void put_le(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; i++) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

constexpr uint16_t kVersion = 10;          // 1.0: stored entries need nothing later
constexpr uint16_t kDosDate = 1 << 5 | 1;  // 1980-01-01, the earliest the format holds
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr size_t kLocalHeader = 30, kCentralHeader = 46, kEndRecord = 22;

// The fields a local header and its central record share, from "version needed" on.
void put_common(std::string& out, const ZipEntry& e, uint32_t crc) {
  put_le(out, kVersion, 2);
  put_le(out, 0, 2);  // flags
  put_le(out, 0, 2);  // method: stored
  put_le(out, 0, 2);  // time 00:00
  put_le(out, kDosDate, 2);
  put_le(out, crc, 4);
  put_le(out, e.data.size(), 4);  // compressed size
  put_le(out, e.data.size(), 4);  // size
  put_le(out, e.name.size(), 2);
  put_le(out, 0, 2);  // extra field
}

}  // namespace

bool zip_fits(const std::vector<ZipEntry>& entries) {
  if (entries.size() >= 0xFFFF) return false;
  uint64_t total = kEndRecord;
  for (const ZipEntry& e : entries) {
    if (e.name.size() >= 0xFFFF) return false;
    total += kLocalHeader + kCentralHeader + 2 * e.name.size() + e.data.size();
  }
  return total < 0xFFFFFFFFu;
}

std::string zip_archive(const std::vector<ZipEntry>& entries) {
  std::string out, central;
  for (const ZipEntry& e : entries) {
    uint32_t crc = crc32_of(e.data);
    put_le(central, kCentralSignature, 4);
    put_le(central, 20, 2);  // made by: version 2.0, MS-DOS attributes
    put_common(central, e, crc);
    put_le(central, 0, 2);  // comment
    put_le(central, 0, 2);  // disk
    put_le(central, 0, 2);  // internal attributes
    put_le(central, 0, 4);  // external attributes
    put_le(central, out.size(), 4);
    central += e.name;
    put_le(out, kLocalSignature, 4);
    put_common(out, e, crc);
    out += e.name;
    out += e.data;
  }
  const size_t central_at = out.size();
  out += central;
  put_le(out, kEndSignature, 4);
  put_le(out, 0, 2);  // this disk
  put_le(out, 0, 2);  // the central directory's disk
  put_le(out, entries.size(), 2);
  put_le(out, entries.size(), 2);
  put_le(out, central.size(), 4);
  put_le(out, central_at, 4);
  put_le(out, 0, 2);  // comment
  return out;
}

}  // namespace lectern
