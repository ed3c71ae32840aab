// text_checks.h: the checks of screen text: carets, commands swallowed, width, indented lines.
#pragma once

#include "kit/check/findings.h"
#include "kit/check/walk_state.h"

namespace lectern {

// Screen text from `from` of the text at `ref`: of a message (pm, a slot shown) or, not
// `message`, a text line. A caret must not stand at its end or before a line feed, and a
// message's trailing commands are shown, not run.
void check_text(Findings& found, const TextRef& ref, int from, bool message = true);

// A text line shown from column 0: a character past the 80th goes to the next row.
void check_width(Findings& found, const TextRef& ref);

// A lesson line that is text, not commands: indented like a command line, its text, its
// width.
void check_text_line(Findings& found, const TextRef& ref);

}  // namespace lectern
