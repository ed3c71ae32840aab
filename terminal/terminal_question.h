// terminal_question.h: a question on the terminal answered with one key.
#pragma once

#include <string>

namespace lectern {

// Writes `question` on the terminal open as `tty` and reads the one key that answers it:
// its bytes (one UTF-8 character, or a control key such as "\n" for Enter), echoed when
// printable, then a line break. Keys typed before the question and up to
// kAnswerSettleMillis after the answer (an Enter pressed by habit) are discarded, so that
// they do not reach what comes next. "" when `tty` is no terminal or it closes. While it
// waits, the terminal is put back on every way out: an interrupt, quit or termination
// says "interrupted" and ends the program with 128 + the signal, a hang-up ends it with
// 129 in silence, a stop (Ctrl-Z) gives the terminal back until continued.
std::string ask_one_key(int tty, const std::string& question);

}  // namespace lectern
