// play_bookmark.h: where lectern-kit play keeps a course's bookmark, and the offer to resume.
#pragma once

#include <ostream>
#include <string>

namespace lectern {

// The folder of the kit's bookmarks: $XDG_STATE_HOME/lectern, by default
// ~/.local/state/lectern; "" when neither that variable (absolute) nor HOME says where.
std::string bookmark_folder();

// The identity of the course in folder `dir`: a fingerprint of its config.lsn and of every
// stored lesson (its name and bytes), as 16 hexadecimal digits; "" when it cannot be read.
// Any change to what the player reads gives another identity.
std::string course_identity(const std::string& dir);

// Before lectern-kit play starts the player in the current folder: names the course's
// bookmark file to the player (LECTERN_BOOKMARK), which resumes from it, keeps it at each
// lesson switch and removes it once the play has ended. When a play of this course was
// left before, first asks on the terminal whether to resume it at its lesson; a "no"
// removes the bookmark, and so does one that this course cannot take (told on `err`).
// Without a state folder or a terminal the play keeps no bookmark.
void prepare_bookmark(std::ostream& err);

}  // namespace lectern
