// play_bookmark.h: where lectern-kit play keeps a course's bookmark, and the offer to resume.
#pragma once

#include <ostream>
#include <string>

namespace lectern {

// The folder of the kit's bookmarks: $XDG_STATE_HOME/lectern, by default
// ~/.local/state/lectern; "" when neither that variable (absolute) nor HOME says where.
std::string bookmark_folder();

// The path of the file `name` in that folder, which is made (for the user alone) when it
// is missing; "" when there is no such folder or it cannot be made.
std::string state_file_path(const std::string& name);

// The identity of the course in folder `dir`: the course fingerprint of its packed block
// (folder_fingerprint), as records and the page's saved places name it; "" when it cannot
// be read. Any change to what the player reads gives another identity.
std::string course_identity(const std::string& dir);

// The name the kit's bookmarks of the course in `dir` had before they were named by the
// course fingerprint (a sum of config.lsn and each stored lesson's name and bytes), kept
// to find such a bookmark; "" when the folder cannot be opened.
std::string former_course_identity(const std::string& dir);

// The path, without its ending, of the bookmark of the course in `dir` in the bookmark
// folder `folder` (folder/IDENTITY, to which ".bookmark" and ".lock" are added); "" when
// the course has no identity. A bookmark there under the former name, and its lock, are
// renamed to the present one, unless one of the present name is there already.
std::string bookmark_stem(const std::string& folder, const std::string& dir);

// How lectern-kit play asks on the terminal `tty`: the key that answers `question`, "" for
// none (the terminal closed). The kit passes the terminal's one-key question.
using AskKey = std::string (*)(int tty, const std::string& question);

// Before lectern-kit play starts the player in the current folder: names the course's
// bookmark file to the player (LECTERN_BOOKMARK), which resumes from it, keeps it at each
// lesson switch and removes it once the play has ended. The play holds a lock on a file
// beside the bookmark for as long as the player runs (the descriptor stays open across the
// exec), so that a second play of the course at the same time keeps away from the
// bookmark: it is asked whether to play all the same, without one. When a play of this
// course was left before, first asks whether to resume it at its lesson; a "no" removes
// the bookmark, and so does one that this course cannot take (told on `err`). Questions
// are in the course's language (its charset.lsn) when the kit knows it, else English.
// Without a state folder or a terminal the play keeps no bookmark. False when the answer
// was not to play.
bool prepare_bookmark(std::ostream& err, AskKey ask);

// The question that offers to resume a play left at `lesson`, and the one asked while
// another play of the course runs, in `language` (a tag such as "fr" or "pt-BR"; English
// for one the kit does not know); `no` is set to the keys that answer no, one a character.
std::string resume_question(const std::string& language, const std::string& lesson,
                            std::string& no);
std::string busy_question(const std::string& language, std::string& no);

}  // namespace lectern
