// configuration.h: reading config.lsn, the screen rows, the delay calibration and four strings.
#pragma once

#include "base/player_state.h"

namespace lectern {

// Opens config.lsn through ps.files into ps.lesson_file, reads it into the player state and
// closes it; ends the player with "can't open configuration file" when there is none.
void read_configuration(PlayerState& ps);

}  // namespace lectern
