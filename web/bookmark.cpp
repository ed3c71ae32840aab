// bookmark.cpp: the byte layout of a bookmark.
#include "web/bookmark.h"

#include <cstddef>
#include <cstring>

namespace lectern {

namespace {

// The kept state: everything before the lesson stream, and from it up to the pointers.
constexpr size_t kHeadSize = offsetof(PlayerState, lesson_file);
constexpr size_t kTailFrom = offsetof(PlayerState, lesson_file) + sizeof(TextStream);
constexpr size_t kTailSize = offsetof(PlayerState, console) - kTailFrom;
// A bookmark of another build of the player (another layout) is never read.
constexpr uint32_t kLayout = 0x4C430000u ^ static_cast<uint32_t>(kHeadSize << 16 ^ kTailSize);

uint32_t checksum(const unsigned char* bytes, size_t n) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (size_t i = 0; i < n; i++) h = (h ^ bytes[i]) * 16777619u;
  return h;
}

void put32(unsigned char* at, uint32_t v) {
  for (int i = 0; i < 4; i++) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t get32(const unsigned char* at) {
  return at[0] | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

// The layout: layout word, rows, cursor row and column, head, tail, cells, checksum.
constexpr size_t kCellsAt = 16 + kHeadSize + kTailSize;

}  // namespace

size_t bookmark_write(const PlayerState& ps, const ScreenRecord& screen,
                      unsigned char (&out)[kBookmarkSize]) {
  const auto* state = reinterpret_cast<const unsigned char*>(&ps);
  size_t cells = static_cast<size_t>(screen.rows) * kScreenCols;
  put32(out, kLayout);
  put32(out + 4, static_cast<uint32_t>(screen.rows));
  put32(out + 8, static_cast<uint32_t>(screen.row));
  put32(out + 12, static_cast<uint32_t>(screen.col));
  std::memcpy(out + 16, state, kHeadSize);
  std::memcpy(out + 16 + kHeadSize, state + kTailFrom, kTailSize);
  std::memcpy(out + kCellsAt, screen.cells, cells);
  put32(out + kCellsAt + cells, checksum(out, kCellsAt + cells));
  return kCellsAt + cells + 4;
}

bool bookmark_read(const unsigned char* bytes, size_t size, PlayerState& ps, ScreenRecord& screen) {
  if (size < kCellsAt + 4 || get32(bytes) != kLayout) return false;
  uint32_t rows = get32(bytes + 4), row = get32(bytes + 8), col = get32(bytes + 12);
  size_t cells = size_t{rows} * kScreenCols;
  if (rows > kMaxScreenRows || size != kCellsAt + cells + 4) return false;
  if (get32(bytes + kCellsAt + cells) != checksum(bytes, kCellsAt + cells)) return false;
  if ((rows > 0 && row >= rows) || col >= kScreenCols) return false;
  auto* state = reinterpret_cast<unsigned char*>(&ps);
  std::memcpy(state, bytes + 16, kHeadSize);
  std::memcpy(state + kTailFrom, bytes + 16 + kHeadSize, kTailSize);
  screen.reset(static_cast<int>(rows));
  screen.row = static_cast<int>(row);
  screen.col = static_cast<int>(col);
  std::memcpy(screen.cells, bytes + kCellsAt, cells);
  return true;
}

}  // namespace lectern
