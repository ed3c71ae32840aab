// configuration.h: reading config.lsn, the screen rows, the delay calibration and four strings.
#pragma once

#include "base/player_state.h"

namespace lectern {

// Opens config.lsn through ps.files into ps.lesson_file, reads it into the player state and
// closes it; ends the player with "can't open configuration file" when there is none.
void read_configuration(PlayerState& ps);

// Reads the course's charset.lsn, when there is one, into ps.charset (null without it) and
// tells the console; ends the player with "bad charset.lsn" when it cannot be read.
void read_course_charset(PlayerState& ps);

}  // namespace lectern
