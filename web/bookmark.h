// bookmark.h: a play kept at a lesson switch, as bytes a browser can store and give back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/player_state.h"
#include "screen/screen_record.h"

namespace lectern {

// Room for the largest bookmark: the kept part of the state and a full screen.
constexpr size_t kBookmarkSize = sizeof(PlayerState) + sizeof(ScreenRecord) + 64;

// Writes the play's state (all but the lesson stream and what the player runs on) and the
// screen into `out`; returns the byte count.
size_t bookmark_write(const PlayerState& ps, const ScreenRecord& screen,
                      unsigned char (&out)[kBookmarkSize]);

// Reads a bookmark back into `ps` (whose console and files stay as they are) and `screen`;
// false, with both untouched, when the bytes are not a whole bookmark of this build.
bool bookmark_read(const unsigned char* bytes, size_t size, PlayerState& ps, ScreenRecord& screen);

}  // namespace lectern
