// tokens.h: scanning command lines into tokens, positions, numbers and answer strings.
#pragma once

#include <cstdint>

#include "base/player_state.h"

namespace lectern {

// 1 for space, tab and line feed; 0 otherwise (carriage return and NUL are not blanks).
int is_blank(int16_t c);
// 1 for the decimal digits.
int is_digit(int16_t c);
// The capital of a lower-case letter a to z; every other code unchanged.
int16_t to_upper(int16_t c);
// Decimal text to a number: leading spaces and tabs skipped, an optional minus, digits
// accumulated in 16-bit arithmetic that wraps. No digits gives 0.
int16_t to_int(const char* text);

// Scans the next token of `line` from `index` into `token` (kTextSize bytes), applying the
// caret escapes of command tokens. Returns the index of the character that ended the token
// (the next scan starts there), or -1 when only blanks remain (token left unchanged).
int16_t next_token(const char* line, int16_t index, char* token);
// Tries the next token as (row,col): on success sets arg_row and arg_col and returns the
// index after it; otherwise -1 and nothing changes.
int16_t parse_position(ScannedArgs& ps, const char* line, int16_t index);
// Tries the next token as [n]: on success sets arg_number and returns the index after it;
// otherwise -1 and nothing changes.
int16_t parse_number(ScannedArgs& ps, const char* line, int16_t index);
// Reads a double-quoted answer string at the start of `src` (after blanks) into `dest`
// (kTextSize bytes) with the answer-string caret escapes; returns the characters consumed,
// or -1 when `src` holds none. `closed` tells whether the string ended on its closing quote.
int16_t scan_answer_string(char* dest, const char* src, bool* closed);
// As scan_answer_string, but ends the player with "no answer string" when there is none.
int16_t parse_answer_string(char* dest, const char* src, bool* closed);

}  // namespace lectern
