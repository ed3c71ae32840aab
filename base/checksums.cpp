// checksums.cpp: FNV-1a, CRC-32 by a table made once, base64 three bytes at a time.
#include "base/checksums.h"

namespace lectern {

namespace {

// Folds bytes into sums and text. An FNV-1a sum can be carried from one call into the next through
// `h`, while a CRC or base64 text is finished within its call.
constexpr uint32_t kFnv1a32Prime = 16777619u;
constexpr uint64_t kFnv1a64Prime = 1099511628211ull;

}  // namespace

uint32_t fnv1a_32(const unsigned char* bytes, size_t n, uint32_t h) {
  for (size_t i = 0; i < n; i++) h = (h ^ bytes[i]) * kFnv1a32Prime;
  return h;
}

uint64_t fnv1a_64_step(uint64_t h, uint64_t value) {
  return (h ^ value) * kFnv1a64Prime;
}

uint64_t fnv1a_64(std::string_view bytes, uint64_t h) {
  // Without the cast, a byte above 0x7F would sign-extend where char is signed and change the sum.
  for (char c : bytes) h = fnv1a_64_step(h, static_cast<unsigned char>(c));
  return h;
}

uint32_t crc32_of(std::string_view bytes) {
  static const auto kTable = [] {
    struct Table {
      uint32_t t[256];
    } table{};
    for (uint32_t n = 0; n < 256; n++) {
      uint32_t c = n;
      for (int k = 0; k < 8; k++) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table.t[n] = c;
    }
    return table;
  }();
  // Starting from all ones makes leading zero bytes count; with the final inversion, empty input
  // gives 0.
  uint32_t c = 0xFFFFFFFFu;
  for (char ch : bytes) c = kTable.t[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string base64(std::string_view in) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(in[i])) << 16;
    if (i + 1 < in.size()) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[i + 1])) << 8;
    if (i + 2 < in.size()) v |= static_cast<unsigned char>(in[i + 2]);
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    // Missing bytes leave zero bits in `v` and become padding: the lone byte 0x4D gives digits 19
    // and 16, so "TQ==".
    out += i + 1 < in.size() ? kDigits[v >> 6 & 63] : '=';
    out += i + 2 < in.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

}  // namespace lectern
