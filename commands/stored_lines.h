// stored_lines.h: message slots, answer branches and sequence entries.
#pragma once

#include <cstdint>

#include "base/player_state.h"

namespace lectern {

// Reads a message number for "smn", "ex", "pm", "ga" and "gs": ends the player when it is
// 32 or more ("message number too large") or negative ("message number negative").
void check_message_number(int16_t n);

// Reads the message number that "smn" and "ex" require: ends the player with "no message
// number" when none follows; sets *index past it.
int16_t required_slot(ScannedArgs& args, const char* line, int16_t* index);
// "smn" [n] text: stores the rest of the line in slot n; ends the line.
int16_t store_message(PlayerState& ps, const char* line, int16_t index);
// "i" text: stores an answer branch; ends the line.
int16_t store_branch(PlayerState& ps, const char* line, int16_t index);
// "seq" text: stores a sequence entry, leaving sequence mode at the mark; ends the line.
int16_t store_sequence(KeptState& kept, const char* line, int16_t index);
// "sn" [n]: sets the sequence mark.
int16_t set_sequence_mark(PlayerState& ps, const char* line, int16_t index);
// "end": leaves sequence mode.
int16_t end_sequence(KeptState& kept, const char* line, int16_t index);

}  // namespace lectern
