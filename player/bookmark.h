// bookmark.h: a play kept at a lesson switch, as compact bytes a browser or a file can keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/limits.h"
#include "base/player_state.h"
#include "screen/screen_record.h"

namespace lectern {

// The format's version, written in every bookmark: a bookmark of another version is
// refused, whatever build of the player wrote it.
constexpr int kBookmarkVersion = 1;

// The fields before compression at their largest: the open lesson's name, every text of
// the kept part full, its numbers, and the largest screen (rows, cursor, and each row as a
// length byte and 80 cells).
constexpr size_t kBookmarkMaxFields =
    1 + kNameSize + (kMessageSlots + kBranches + kSequences + 1) * size_t{1 + kTextSize} + 1 +
    kNameSize + 64 + 3 + size_t{kMaxScreenRows} * (1 + kScreenCols);
// Room for any bookmark: its header, the fields compressed (which never grow by more than
// one flag byte in eight) and its checksum.
constexpr size_t kBookmarkSize = 16 + kBookmarkMaxFields + kBookmarkMaxFields / 8 + 1;

// Writes the kept part of the play's state, the open lesson's name and the screen into
// `out` as a bookmark of the current version; returns its size in bytes.
size_t bookmark_write(const PlayerState& ps, const ScreenRecord& screen,
                      unsigned char (&out)[kBookmarkSize]);

// Reads a bookmark into the kept part and lesson_name of `ps` and into `screen`, checking
// every field against what the player can hold: the course is `ps.files`, whose config.lsn
// gives the rows and which must hold the lesson named. Everything else of `ps` is left
// alone (resume_player reads config.lsn again). False, with `ps` and `screen` untouched,
// for anything else: damaged, of another version, or with a field the player never has;
// `refused` (when given) then names the field or the part that failed.
bool bookmark_read(const unsigned char* bytes, size_t size, PlayerState& ps, ScreenRecord& screen,
                   const char** refused = nullptr);

// For tests and fuzz seeds, which must reach the reader with fields the writer never
// writes: the fields of a bookmark before compression (false, with `fields` empty, when it
// is damaged or of another version), and any `n` bytes of fields sealed as bookmark_write
// seals its own (header, compression, checksum); returns the bookmark's size.
bool bookmark_fields(const unsigned char* bytes, size_t size, std::vector<unsigned char>& fields);
size_t bookmark_seal(const unsigned char* fields, size_t n, unsigned char (&out)[kBookmarkSize]);

}  // namespace lectern
