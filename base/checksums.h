// checksums.h: the byte sums and the encoding every floor shares: FNV-1a, CRC-32, base64.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lectern {

constexpr uint32_t kFnv1a32Start = 2166136261u;
constexpr uint64_t kFnv1a64Start = 14695981039346656037ull;

// The 32-bit FNV-1a of `n` bytes, going on from `h` (a sum of earlier bytes, or the start).
// It tells damage, not tampering.
uint32_t fnv1a_32(const unsigned char* bytes, size_t n, uint32_t h = kFnv1a32Start);

// The 64-bit FNV-1a of `bytes`, going on from `h`.
uint64_t fnv1a_64(std::string_view bytes, uint64_t h = kFnv1a64Start);

// One 64-bit FNV-1a step on `h` with `value`, which may be wider than a byte (a separator
// no byte can be).
uint64_t fnv1a_64_step(uint64_t h, uint64_t value);

// The CRC-32 (the zip format's, polynomial 0xEDB88320) of `bytes`.
uint32_t crc32_of(std::string_view bytes);

// `bytes` in base64 (RFC 4648's alphabet, padded with '=').
std::string base64(std::string_view bytes);

}  // namespace lectern
