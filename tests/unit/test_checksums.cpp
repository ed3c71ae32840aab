// test_checksums.cpp: the shared FNV-1a and base64 against their published values.
#include <gtest/gtest.h>

#include "base/checksums.h"

namespace lectern {
namespace {

TEST(Checksums, Fnv1aGivesThePublishedValuesAndGoesOnFromASum) {
  const auto* a = reinterpret_cast<const unsigned char*>("a");
  EXPECT_EQ(fnv1a_32(a, 0), kFnv1a32Start);
  EXPECT_EQ(fnv1a_32(a, 1), 0xe40c292cu);
  EXPECT_EQ(fnv1a_64(""), kFnv1a64Start);
  EXPECT_EQ(fnv1a_64("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(fnv1a_64("foobar"), 0x85944171f73967e8ull);
  // A sum in two pieces is the sum of the whole, and one step is one byte's.
  EXPECT_EQ(fnv1a_64("bar", fnv1a_64("foo")), fnv1a_64("foobar"));
  EXPECT_EQ(fnv1a_64_step(kFnv1a64Start, 'a'), fnv1a_64("a"));
}

TEST(Checksums, Base64PadsEachLengthAsTheStandardDoes) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"foobar", "Zm9vYmFy"},
               {"\xff\xfe", "//4="}};
  for (const auto& c : cases) EXPECT_EQ(base64(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace lectern
