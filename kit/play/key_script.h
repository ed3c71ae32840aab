// key_script.h: the plain-text scripts of keys that lectern-kit run types.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/limits.h"
#include "kit/formats/diagnostic.h"
#include "kit/formats/text_forms.h"

namespace lectern {

// One scripted key: its code and when it arrives, in virtual microseconds.
struct ScriptedKey {
  int code;
  int64_t at;
};

// Reads a key script one key at a time, so that no list of all of its keys is kept: every
// character is one key (a UTF-8 character is one key of code kUnicodeKey | the character,
// which a course's set turns into its byte; \xHH is the byte HH itself); \n (Enter, 13), \b, \d
// (127), \e, \t, \\, \{ and \xHH are escapes; {wait S} makes the keys after it arrive S seconds
// after the key before it, up to kMaxScriptMicros in all; line breaks only lay the script out.
class KeyScriptReader {
 public:
  // Reads `script`, which must outlive the reader.
  explicit KeyScriptReader(std::string_view script);
  // Reads the open file `fd` (not owned) from where it stands, `chunk` bytes at a time.
  explicit KeyScriptReader(int fd, size_t chunk = 65536);
  KeyScriptReader(const KeyScriptReader&) = delete;
  KeyScriptReader& operator=(const KeyScriptReader&) = delete;

  // The next key into `key`; false at the end of the script, at its first fault (then
  // failed() and fault(), line and column from 1) or when the file cannot be read (then
  // read_error()). Once false, false for good.
  bool next(ScriptedKey& key);
  bool failed() const { return failed_; }
  const Diagnostic& fault() const { return fault_; }
  // The system's reason when reading the file failed, else "".
  const std::string& read_error() const { return read_error_; }

 private:
  bool have(size_t n);  // whether n bytes are there from the current one, reading as needed
  char at(size_t k) const { return window_[pos_ + k]; }
  uint64_t offset() const { return base_ + pos_; }  // of the current byte in the script
  bool fail(uint64_t at_offset, const std::string& message);
  bool key(int code, ScriptedKey& out);

  int fd_ = -1;
  size_t chunk_ = 0;
  std::string buffer_;       // what has been read from fd_ and not yet passed
  std::string_view window_;  // the script, or buffer_
  size_t pos_ = 0;           // of the current byte in window_
  uint64_t base_ = 0;        // the script offset of window_[0]
  bool at_end_ = false;      // window_ holds all that is left
  bool stopped_ = false;
  bool failed_ = false;
  Diagnostic fault_{};
  std::string read_error_;
  int64_t last_at_ = 0;  // when the key before arrived
  int64_t wait_ = 0;     // waits since then, added up
  int line_ = 1;
  uint64_t line_start_ = 0;
};

// Reads all of `script` into `keys`. On a malformed script returns false with the first
// fault in `fault`.
bool parse_key_script(const std::string& script, std::vector<ScriptedKey>& keys, Diagnostic& fault);

}  // namespace lectern
