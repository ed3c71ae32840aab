// lsp_text.h: an open document's text: its lines, and positions between bytes and the client's
// units.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lectern {

// How the client counts the characters of a position: UTF-16 code units unless it offers
// UTF-8.
enum class PositionUnits { kUtf16, kUtf8 };

// The start of each line of `text`, in bytes (a line ends at "\n"; "\r\n" is its newline).
std::vector<size_t> line_starts(std::string_view text);

// The bytes of line `line` (from 0) of `text`, without its newline; "" past the end.
std::string_view line_text(std::string_view text, const std::vector<size_t>& starts, int line);

// The client's character offset of byte `byte` of `line` (clamped to the line).
int units_of_byte(std::string_view line, size_t byte, PositionUnits units);

// The byte of `line` at the client's character offset `units` (clamped to the line; a
// position inside a character is its start).
size_t byte_of_units(std::string_view line, int units, PositionUnits units_kind);

// The byte of `line` where character `column` (from 1) begins, the characters being UTF-8
// sequences when `by_character`, else bytes; past the end, the end.
size_t byte_of_column(std::string_view line, int column, bool by_character);

// Replaces the text from (line, character) to (end_line, end_character), in the client's
// units, with `with`.
void replace_range(std::string& text, int line, int character, int end_line, int end_character,
                   std::string_view with, PositionUnits units);

}  // namespace lectern
