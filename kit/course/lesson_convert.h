// lesson_convert.h: one lesson file packed or unpacked with its own folder's character set.
#pragma once

#include <string>

#include "kit/formats/pack_unpack.h"

namespace lectern {

// Reads the lesson `file` into `data` and packs it (a source) or unpacks it (a stored
// lesson) into `result`, with the character set named beside it in its own folder. False
// with `error` the line to tell when the file cannot be read, its folder's set is faulty,
// or a course with a set names the lesson outside ASCII; otherwise `result` holds the
// conversion and its diagnostics. `data` and `result` keep their storage for the next file.
bool convert_lesson_file(const std::string& file, bool packing, std::string& data,
                         Conversion& result, std::string& error);

}  // namespace lectern
