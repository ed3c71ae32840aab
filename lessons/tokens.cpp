// tokens.cpp: the command-line scanners.
#include "lessons/tokens.h"

#include "base/fatal.h"
#include "base/messages.h"

namespace lectern {

// Going through unsigned char keeps codes from 128 up positive.
static inline int16_t at(const char* s, int i) {
  return static_cast<unsigned char>(s[i]);
}

int is_blank(int16_t c) {
  return c == ' ' || c == '\t' || c == '\n' ? 1 : 0;
}
int is_digit(int16_t c) {
  return c >= '0' && c <= '9' ? 1 : 0;
}
int16_t to_upper(int16_t c) {
  return c >= 'a' && c <= 'z' ? i16(c - 32) : c;
}

int16_t to_int(const char* text) {
  int i = 0;
  while (text[i] == ' ' || text[i] == '\t') i++;
  bool negative = false;
  if (text[i] == '-') {
    negative = true;
    i++;
  }
  int16_t value = 0;
  while (is_digit(at(text, i))) {
    // Wraps at 16 bits: "70000" ends as 4464.
    value = i16(value * 10 + (text[i] - '0'));
    i++;
  }
  return negative ? i16(-value) : value;
}

int16_t next_token(const char* line, int16_t index, char* token) {
  int i = index;
  while (is_blank(at(line, i))) i++;
  if (line[i] == '\0') return -1;
  int t = 0;
  for (;;) {
    int16_t c = at(line, i);
    if (is_blank(c)) {
      token[t] = '\0';
      return i16(i);
    }
    int16_t value = c;
    if (c == '^') {
      int16_t next = at(line, i + 1);
      // A caret before a blank is dropped and ends the token; the index returned is the blank's.
      if (is_blank(next)) {
        token[t] = '\0';
        return i16(i + 1);
      }
      // The low five bits make a control code: ^A gives 1.
      value = i16(next & 31);
      i++;
    }
    // Excess characters are dropped but still scanned, so the index returned is past the whole
    // token.
    if (t < kTextSize - 1) token[t++] = static_cast<char>(value);
    // Zero comes from the line's NUL, a caret just before it, or a pair such as ^@; each ends the
    // token.
    if (value == 0) {
      token[t < kTextSize ? t : kTextSize - 1] = '\0';
      return i16(i);
    }
    i++;
  }
}

// "(5,10)" sets row 5 and column 10. A blank ends a token, so "(5, 10)" is refused; missing digits
// count as 0. The digit buffers are as large as the token and cannot overflow.
int16_t parse_position(ScannedArgs& ps, const char* line, int16_t index) {
  char token[kTextSize];
  int16_t next = next_token(line, index, token);
  if (next < 0 || token[0] != '(') return -1;
  char row_text[kTextSize];
  char col_text[kTextSize];
  int p = 1;
  int n = 0;
  while (is_digit(at(token, p))) row_text[n++] = token[p++];
  row_text[n] = '\0';
  if (token[p] != ',') return -1;
  p++;
  n = 0;
  while (is_digit(at(token, p))) col_text[n++] = token[p++];
  col_text[n] = '\0';
  if (token[p] != ')') return -1;
  // Stored only after the closing parenthesis is seen, so a refused token changes neither field.
  ps.arg_row = to_int(row_text);
  ps.arg_col = to_int(col_text);
  return next;
}

int16_t parse_number(ScannedArgs& ps, const char* line, int16_t index) {
  char token[kTextSize];
  int16_t next = next_token(line, index, token);
  if (next < 0 || token[0] != '[') return -1;
  // to_int stops at the first character that is no digit, so "[12]" gives 12.
  ps.arg_number = to_int(token + 1);
  return next;
}

int16_t scan_answer_string(char* dest, const char* src, bool* closed) {
  int i = 0;
  while (is_blank(at(src, i))) i++;
  *closed = false;
  if (src[i] != '"') return -1;
  i++;
  int d = 0;
  for (;;) {
    int16_t c = at(src, i);
    // The line's end is not consumed, and `closed` stays false.
    if (c == '\0' || c == '\n') break;
    if (c == '"') {
      i++;
      *closed = true;
      break;
    }
    int16_t value = c;
    if (c == '^') {
      int16_t next = at(src, i + 1);
      // A caret with nothing after it is consumed but adds no character.
      if (next == '\0' || next == '\n') {
        i++;
        break;
      }
      // Masking '@' would give 0, which would end the string early in `dest`.
      if (next == '@') {
        value = kKeyDelete;
      } else if (next == '"' || next == '^') {
        value = next;
      } else {
        value = i16(next & 31);
      }
      i += 2;
    } else {
      i++;
    }
    // Characters beyond the buffer are dropped yet counted in the result.
    if (d < kTextSize - 1) dest[d++] = static_cast<char>(value);
  }
  dest[d] = '\0';
  return i16(i);
}

int16_t parse_answer_string(char* dest, const char* src, bool* closed) {
  int16_t count = scan_answer_string(dest, src, closed);
  if (count < 0) fault(kMsgNoAnswerString);
  return count;
}

}  // namespace lectern
