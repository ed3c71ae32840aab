// record_file.h: a play record read from its file, by verify and report alike.
#pragma once

#include <string>

#include "record/play_record.h"

namespace lectern {

// Reads the text of the play record `file` into `text`: false with `problem` ("larger
// than ...", "cannot read: ..."). A record over kMaxRecordBytes is refused before it is
// read.
bool read_record_text(const std::string& file, std::string& text, std::string& problem);

// Reads the play record `file` into `record`: false with `problem`. A record that a
// transfer changed only in its line ends or its start (record_as_written) is read as it
// was written; any other damage is told as the record itself has it ("damaged: ...").
bool read_record_file(const std::string& file, PlayRecord& record, std::string& problem);

}  // namespace lectern
