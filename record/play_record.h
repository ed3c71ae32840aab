// play_record.h: a play record, the file a learner hands in: which course, who, the keys
// typed and what they came to, so that lectern-kit verify can replay it.
#pragma once

#include <string>
#include <string_view>

#include "record/score.h"

namespace lectern {

// The version of the records written now.
constexpr int kPlayRecordVersion = 2;

// What a record holds. Its text, one field a line:
//   lectern play record VERSION   (2; a record of 1 was scored before the author's marks)
//   course FINGERPRINT         (16 hexadecimal digits, the page's course fingerprint)
//   name NAME                  (escaped as the kit escapes text)
//   status STATUS              (the player's exit status)
//   message MESSAGE            (the closing message, escaped)
//   score RIGHT ASKED          (scored questions right at the first attempt, of those
//                               asked, by the record's version's rule)
//   keys BYTES                 (the length of the key script that follows)
//   KEY SCRIPT                 (the keys in the play's visible time, as record writes them)
//   end
struct PlayRecord {
  int version = kPlayRecordVersion;
  std::string fingerprint;
  std::string name;
  int status = 0;
  std::string message;
  long matched = 0;
  long asked = 0;
  std::string keys;
};

// The text of `record`, always of the version written now.
std::string play_record_text(const PlayRecord& record);

// The rule that counted a record of `version`.
inline ScoreRule record_rule(int version) {
  return version == 1 ? ScoreRule::kVersion1 : ScoreRule::kVersion2;
}

// Reads a record's text into `record`. False with `problem` ("not a play record", "cut
// short", or the field at fault) when the text is not a whole record.
bool read_play_record(const std::string& text, PlayRecord& record, std::string& problem);

// The record's text as it was written, when a transfer changed only its line ends or its
// start: a byte order mark dropped, CR LF line ends (every line's) back to LF, and one
// more final line break dropped. The key log's bytes come back as they were; any other
// text is returned as it is.
std::string record_as_written(std::string_view text);

}  // namespace lectern
