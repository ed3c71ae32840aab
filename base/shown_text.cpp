// shown_text.cpp: the shown form of lesson text in messages.
#include "base/shown_text.h"

namespace lectern {

size_t shown_text(char* out, size_t size, const char* text, size_t length) {
  static const char kHex[] = "0123456789abcdef";
  size_t n = 0;
  // A NUL ends the text only under kWholeText; with an explicit length it is shown as ^@ and the
  // copy goes on.
  for (size_t i = 0; i < length && (length != kWholeText || text[i] != '\0'); i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char form[4];
    size_t width = 0;
    if (c < 32 || c == 127) {
      form[width++] = '^';
      form[width++] = static_cast<char>(c ^ 64);
    } else if (c >= 128) {
      form[width++] = '\\';
      form[width++] = 'x';
      form[width++] = kHex[c >> 4];
      form[width++] = kHex[c & 15];
    } else {
      form[width++] = static_cast<char>(c);
    }
    // The test keeps one byte for the NUL: with size 4 and n 2, a two-byte form is dropped.
    if (n + width >= size) break;
    for (size_t k = 0; k < width; k++) out[n++] = form[k];
  }
  out[n] = '\0';
  return n;
}

}  // namespace lectern
