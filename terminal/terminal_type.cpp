// terminal_type.cpp: the terminal type from TERM and terminfo, UTF-8 from the locale.
#include "terminal/terminal_type.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/fatal.h"

namespace lectern {

namespace {

// Looks for "utf8" or "utf-8" anywhere in the value, so both "en_US.UTF-8" and "C.utf8" match.
// OR-ing with 0x20 folds the letters to lower case; a NUL becomes a space, so the && chain stops
// before reading past the end.
bool names_utf8(const char* value) {
  for (const char* p = value; *p; p++) {
    if ((p[0] | 0x20) == 'u' && (p[1] | 0x20) == 't' && (p[2] | 0x20) == 'f') {
      const char* q = p + 3;
      if (*q == '-') q++;
      if (q[0] == '8') return true;
    }
  }
  return false;
}

// Needs a non-empty `term` without a slash, since it becomes a directory letter and a file name;
// check_terminal_type sees to both.
bool terminfo_entry_exists(const char* term) {
  const char* dirs[] = {std::getenv("TERMINFO"), "/etc/terminfo", "/lib/terminfo",
                        "/usr/share/terminfo", "/usr/lib/terminfo"};
  char path[512];
  for (const char* dir : dirs) {
    if (dir == nullptr || *dir == 0) continue;
    struct stat st;
    int n = std::snprintf(path, sizeof path, "%s/%c/%s", dir, term[0], term);
    // snprintf returns the length it wanted, so a path cut short at 512 bytes is skipped rather
    // than looked up.
    if (n > 0 && n < static_cast<int>(sizeof path) && stat(path, &st) == 0) return true;
    // The other directory layout names the first letter in hex: "xterm" is sought as x/xterm, then
    // as 78/xterm.
    n = std::snprintf(path, sizeof path, "%s/%02x/%s", dir, static_cast<unsigned char>(term[0]),
                      term);
    if (n > 0 && n < static_cast<int>(sizeof path) && stat(path, &st) == 0) return true;
  }
  return false;
}

}  // namespace

bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* value : {lc_all, lc_ctype, lang}) {
    // An empty value counts as unset, but the first non-empty one decides alone: LC_ALL=C gives
    // false even with LANG=en_US.UTF-8.
    if (value != nullptr && *value != 0) return names_utf8(value);
  }
  return false;
}

TermType classify_term(const char* term) {
  if (term == nullptr || *term == 0) return TermType::kMissing;
  // Terminals that cannot take ANSI cursor moves, whatever their terminfo entries say.
  static const char* const kCannot[] = {"dumb", "vt52", "glasstty", "unknown"};
  for (const char* name : kCannot) {
    // A prefix is enough here, so "dumb-color" is refused too.
    if (std::strncmp(term, name, std::strlen(name)) == 0) return TermType::kDumb;
  }
  static const char* const kFamilies[] = {
      "xterm", "screen", "tmux",    "linux",       "vt100",   "vt102",  "vt220",
      "vt320", "vt420",  "rxvt",    "gnome",       "konsole", "putty",  "alacritty",
      "kitty", "foot",   "st",      "wezterm",     "ansi",    "cygwin", "mintty",
      "iterm", "iterm2", "contour", "ms-terminal", "vte"};
  for (const char* family : kFamilies) {
    size_t n = std::strlen(family);
    // The family must be the whole name or end at a hyphen: "xterm-256color" is usable, while
    // "stterm" does not pass as "st" and stays kUnknown.
    if (std::strncmp(term, family, n) == 0 && (term[n] == 0 || term[n] == '-')) {
      return TermType::kUsable;
    }
  }
  return TermType::kUnknown;
}

void check_terminal_type(const char* term) {
  TermType type = classify_term(term);
  // kUnknown implies a non-null, non-empty `term`, so strchr may read it.
  if (type == TermType::kUnknown && std::strchr(term, '/') == nullptr &&
      terminfo_entry_exists(term)) {
    return;
  }
  if (type == TermType::kUsable) return;
  if (type == TermType::kMissing) {
    fatal_error(kStatusFault, "\nno terminal type (TERM is not set): can't place the cursor\n");
  }
  if (type == TermType::kDumb) {
    fatal_error(kStatusFault, "\nthis terminal (TERM=%.40s) can't place the cursor\n", term);
  }
  fatal_error(kStatusFault, "\nunknown terminal type TERM=%.40s: lessons need an ANSI terminal\n",
              term);
}

}  // namespace lectern
