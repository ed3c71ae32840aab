// check_slips.h: the slips authors make that the player takes as meant: command lines
// written as text, and commands written inside a message's text.
#pragma once

namespace lectern {

// Where, in the text line `text`, an indented command line starts: the index of its comma
// when the first character that is not a blank is a comma followed by a command keyword;
// -1 otherwise. The player shows such a line as text, comma and all.
int indented_command_at(const char* text);

// Where, in the message text that runs from index `from` of `line` to its end, trailing
// commands start that the author meant to run: two or more blank-separated tokens that
// the dispatcher reads as complete commands (each keyword with its required arguments),
// or "e" or "g NAME". -1 when the text ends otherwise (a single word such as "end" is
// taken as prose).
int swallowed_commands_at(const char* line, int from);

}  // namespace lectern
