// terminal_type.h: what the terminal type and the locale say about drawing a lesson.
#pragma once

namespace lectern {

// Whether the locale settings (LC_ALL, then LC_CTYPE, then LANG; the first one set wins)
// name UTF-8. Any argument may be null.
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

// What the terminal type says about drawing: kUsable for the ANSI families every terminal
// in use belongs to, kDumb for those that cannot place the cursor that way, kUnknown for a
// name to be looked up in the terminfo database.
enum class TermType { kUsable, kMissing, kDumb, kUnknown };
TermType classify_term(const char* term);

// Ends the player with a one-line fault (status 1) unless `term` (TERM, possibly null) is
// a terminal whose cursor can be placed: one of the known families, or a plain name that
// the terminfo database holds.
void check_terminal_type(const char* term);

}  // namespace lectern
