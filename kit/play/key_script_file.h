// key_script_file.h: a key script named on the command line, checked whole before a play.
#pragma once

#include <memory>
#include <string>

#include "kit/play/key_script.h"

namespace lectern {

// A key script file read through once before the play, so that a malformed one plays
// nothing, then read again as the player asks for its keys, so that none of them is kept;
// one that cannot be read twice (a pipe) is kept whole in memory instead.
class KeyScriptFile {
 public:
  KeyScriptFile() = default;
  ~KeyScriptFile();
  KeyScriptFile(const KeyScriptFile&) = delete;
  KeyScriptFile& operator=(const KeyScriptFile&) = delete;

  // Opens and checks the script at `path`. False with `error` the line to tell: "PATH:
  // error: cannot read: REASON", or the script's first fault as format_diagnostic gives it.
  bool open(const std::string& path, std::string& error);

  // Whether a script is open.
  bool is_open() const { return fd_ >= 0; }

  // A reader of the script's keys from its start; once only, after open succeeded.
  std::unique_ptr<KeyScriptReader> reader() const;

 private:
  int fd_ = -1;
  bool rereadable_ = false;
  std::string script_;  // the whole script, when it cannot be read twice
};

}  // namespace lectern
