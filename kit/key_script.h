// key_script.h: the plain-text scripts of keys that lectern-kit run types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/lesson_source.h"

namespace lectern {

// One scripted key: its code and when it arrives, in virtual microseconds.
struct ScriptedKey {
  int code;
  int64_t at;
};

// Reads a key script: every character is one key; \n (Enter, 13), \b, \d (127), \e, \t,
// \\, \{ and \xHH are escapes; {wait S} makes the keys after it arrive S seconds after
// the key before it; line breaks only lay the script out. On a malformed script returns
// false with the first fault in `fault` (line and column from 1).
bool parse_key_script(const std::string& script, std::vector<ScriptedKey>& keys, Diagnostic& fault);

}  // namespace lectern
