// csv_field.h: a field of the kit's CSV tables, as a spreadsheet reads it back as text.
#pragma once

#include <string>

namespace lectern {

// A CSV field as a spreadsheet reads it back: quoted when it holds a comma, a quote or a
// line end, and each piece of it that a comma, semicolon or tab can split off and that
// begins as a formula (= + - @, tab, CR) led by an apostrophe, so that it shows as text
// and runs nothing (a learner may name themselves "=HYPERLINK(...)" or "Dupont;=1+2").
std::string csv_field(const std::string& s);

}  // namespace lectern
