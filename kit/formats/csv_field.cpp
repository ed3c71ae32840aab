// csv_field.cpp: quoting and the formula rule of every CSV table the kit writes.
#include "kit/formats/csv_field.h"

#include <string_view>

namespace lectern {

namespace {

// `s` with a formula's first character (= + - @, tab, CR) made text by an apostrophe at
// the start of every piece that a split on a comma, a semicolon or a tab can make of it:
// a spreadsheet in a French or German locale splits on semicolons, where quoting does not
// hold a cell together. A piece that opens with quotes is looked at past them, as a reader
// drops them.
std::string neutralised_formulas(const std::string& s) {
  static constexpr std::string_view kFormulaStart = "=+-@\t\r", kSplits = ",;\t";
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); i++) {
    if (i == 0 || kSplits.find(s[i - 1]) != std::string_view::npos) {
      size_t first = s.find_first_not_of('"', i);
      if (first != std::string::npos && kFormulaStart.find(s[first]) != std::string_view::npos) {
        out += '\'';
      }
    }
    out += s[i];
  }
  return out;
}

}  // namespace

std::string csv_field(const std::string& s) {
  std::string text = neutralised_formulas(s);
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace lectern
