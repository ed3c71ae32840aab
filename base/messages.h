// messages.h: the words of every fault message, shared by the player and lectern-kit check.
#pragma once

namespace lectern {

// The player writes each on a line of its own (fault() in fatal.h); the checker writes the
// same words and may add, after them, what it knows of the cause. Those holding a
// conversion take the one argument it names.
constexpr char kMsgInvalidCommand[] = "invalid command: %s";
constexpr char kMsgNoFileName[] = "no file name";
constexpr char kMsgCantOpenFile[] = "can't open file %s";
constexpr char kMsgCantOpenConfig[] = "can't open configuration file";
constexpr char kMsgCantOpenTerminal[] = "can't open terminal";
constexpr char kMsgBadCharsetFile[] = "bad charset.lsn: %s";
constexpr char kMsgUnexpectedEnd[] = "unexpected end of file";
constexpr char kMsgLineTooLong[] = "line too long";
constexpr char kMsgNestedTooDeeply[] = "commands nested too deeply";
constexpr char kMsgNoMessageNumber[] = "no message number";
constexpr char kMsgMessageNumberTooLarge[] = "message number too large";
constexpr char kMsgMessageNumberNegative[] = "message number negative";
constexpr char kMsgNoSequenceValue[] = "no sequence value";
constexpr char kMsgNoDelayValue[] = "no delay value";
constexpr char kMsgNoTimeoutValue[] = "no timeout value";
constexpr char kMsgNoNumberOfSpaces[] = "no number of spaces";
constexpr char kMsgNoCursorPosition[] = "no cursor position";
constexpr char kMsgNoAnswerString[] = "no answer string";
constexpr char kMsgTooManyIfs[] = "too many if commands";
constexpr char kMsgTooManySequences[] = "too many sequences";
constexpr char kMsgTooManyReturns[] = "too many returns";
constexpr char kMsgColumnTooLarge[] = "column number too large: %d";
constexpr char kMsgLineNumberTooLarge[] = "line number too large: %d";
constexpr char kMsgIncorrectControl[] = "incorrect control character";
constexpr char kMsgEndOfDisplay[] = "end of display";

}  // namespace lectern
