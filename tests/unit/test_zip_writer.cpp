// test_zip_writer.cpp: the zip writer's checksum and layout, as other tools read them.
#include <gtest/gtest.h>

#include "kit/formats/zip_writer.h"

namespace lectern {
namespace {

TEST(ZipWriter, ChecksumIsTheZipFormats) {
  EXPECT_EQ(crc32_of(""), 0u);
  EXPECT_EQ(crc32_of("123456789"), 0xCBF43926u);  // the polynomial's published check value
}

// The same files give the same bytes, with the central directory where its end record says.
TEST(ZipWriter, ArchiveIsTheSameForTheSameFiles) {
  const std::vector<ZipEntry> files = {{"a.txt", "alpha"}, {"empty", ""}};
  const std::string zip = zip_archive(files);
  EXPECT_EQ(zip, zip_archive(files));
  ASSERT_GE(zip.size(), 22u);
  const std::string end = zip.substr(zip.size() - 22);
  EXPECT_EQ(end.substr(0, 4), "PK\x05\x06");
  auto le32 = [](const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--)
      v = v << 8 | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
    return v;
  };
  EXPECT_EQ(static_cast<unsigned char>(end[10]), 2);  // entries
  EXPECT_EQ(zip.substr(le32(end, 16), 4), "PK\x01\x02");
  EXPECT_EQ(le32(end, 16) + le32(end, 12), zip.size() - 22);
  EXPECT_TRUE(zip_fits(files));
  EXPECT_FALSE(zip_fits({{std::string(70000, 'n'), ""}}));
}

}  // namespace
}  // namespace lectern
