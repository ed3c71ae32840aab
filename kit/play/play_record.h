// play_record.h: a play record, the file a learner hands in: which course, who, the keys
// typed and what they came to, so that lectern-kit verify can replay it.
#pragma once

#include <string>
#include <string_view>

#include "base/observer.h"

namespace lectern {

// What a record holds. Its text, one field a line:
//   lectern play record 1
//   course FINGERPRINT         (16 hexadecimal digits, the page's course fingerprint)
//   name NAME                  (escaped as the kit escapes text)
//   status STATUS              (the player's exit status)
//   message MESSAGE            (the closing message, escaped)
//   score MATCHED ASKED        (questions whose first answer matched, of those asked)
//   keys BYTES                 (the length of the key script that follows)
//   KEY SCRIPT                 (the keys in the play's visible time, as record writes them)
//   end
struct PlayRecord {
  std::string fingerprint;
  std::string name;
  int status = 0;
  std::string message;
  long matched = 0;
  long asked = 0;
  std::string keys;
};

// The text of `record`.
std::string play_record_text(const PlayRecord& record);

// Reads a record's text into `record`. False with `problem` ("not a play record", "cut
// short", or the field at fault) when the text is not a whole record.
bool read_play_record(const std::string& text, PlayRecord& record, std::string& problem);

// The record's text as it was written, when a transfer changed only its line ends or its
// start: a byte order mark dropped, CR LF line ends (every line's) back to LF, and one
// more final line break dropped. The key log's bytes come back as they were; any other
// text is returned as it is.
std::string record_as_written(std::string_view text);

// Counts questions and the ones whose first answer matched an answer the lesson lists or
// expects (a branch entry or the expected answer), as the page's score does.
class ScoreObserver : public PlayerObserver {
 public:
  void lesson_entered(const char*) override {}
  void line_run(const char*, int32_t) override {}
  void entry_stored(int) override {}
  void question_asked(bool) override {
    asked++;
    first_ = true;
  }
  void answer_judged(const char*, int entry) override {
    if (first_ && entry != kAnswerWrong) matched++;
    first_ = false;
  }
  void wrong_message_shown(int) override {}
  void timeout_fired(const char*) override {}

  long asked = 0;
  long matched = 0;

 private:
  bool first_ = false;  // the next answer judged is a question's first
};

}  // namespace lectern
