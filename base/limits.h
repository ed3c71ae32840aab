// limits.h: every fixed size and bound of the player, in one place.
#pragma once

#include <cstdint>

namespace lectern {

constexpr int kScreenCols = 80;         // columns are fixed; rows come from config.lsn
constexpr int kMaxScreenRows = 255;     // the row count is one unsigned byte
constexpr int kLineBufferSize = 128;    // the lesson loop's line buffer
constexpr int kMaxLessonLine = 85;      // bytes before the NUL, newline included
constexpr int kDefaultScreenRows = 25;  // the kit's screen when a course has no config.lsn
// The rows of the commonest terminal, 80 x 24: lectern-kit check warns of a course that
// would fit it but asks for more, and config new makes a course that fits it.
constexpr int kCommonTerminalRows = 24;
// Every buffer that holds text taken from a lesson line (tokens, stored lines, answer
// strings, lesson names) holds whatever the line buffer can carry, so nothing is ever cut.
constexpr int kTextSize = kLineBufferSize;
constexpr int kNameSize = kLineBufferSize + 2;  // a base name and its ".x"
constexpr int kMaxTypedAnswer = 79;             // keys past this are ignored in line entry
constexpr int kMessageSlots = 32;
constexpr int kBranches = 16;
constexpr int kSequences = 16;
constexpr int kMaxNesting = 256;  // levels of run_command_line
// Room for any text of a lesson line in shown form (four bytes at most per byte) and a NUL.
constexpr int kShownTextSize = 4 * kTextSize + 1;
// A closing message: its words, the lesson text it shows, both its newlines and the NUL.
constexpr int kFaultMessageSize = kShownTextSize + 64;
constexpr int kConfigStrings = 4;
constexpr int kConfigStringSize = 16;  // a length byte, 14 characters and a NUL
constexpr int kConfigStringMax = 14;
constexpr int kStreamBufferSize = 32768;  // a lesson file is read this much at a time
// The terminal's output is gathered here and written when it is full or before any wait,
// so a screen of text costs a handful of write calls.
constexpr int kOutputBufferSize = 65536;
constexpr int kKeyQueueSize = 4096;  // keys read from the terminal ahead of the player
// charset.lsn names a set and a language in two short lines: anything longer is a mistake.
constexpr int kCharsetFileMax = 1024;
constexpr int kCharsetLineMax = 64;
constexpr int kLanguageSize = 16;  // a language tag ("fr", "pt-BR") and its NUL

// The keys the player treats apart from the others.
constexpr int kKeyInterrupt = 3;  // Ctrl-C: on a terminal a signal, in the browser this key
constexpr int kKeyBackspace = 8;  // rubs out the last key typed, as DEL does
constexpr int kKeyReturn = 13;    // read as a line feed
constexpr int kKeyDelete = 127;   // rubs out; "^@" in screen text and answers stands for it

// One pass of the delay loop and one keyboard poll each stand for this long.
constexpr int64_t kMicrosPerPass = 10;
constexpr int kPollsPerPeriod = 45;  // keyboard polls per timeout period, per delay unit pass
// The largest file lectern-kit reads (a lesson, config.lsn, a key script): far above any
// real course, and small enough that reading one whole never exhausts memory.
// The stored files a course in the browser may hold (lectern-kit web packs them).
constexpr int kMaxPackedFiles = 1024;
// The most bytes of stored files lectern-kit web packs into one page: a page holds its
// course several times over while it starts (the script's text, the decoded bytes, the
// module's copy), and a tab runs out of memory long before the input cap; real courses
// take a few hundred kilobytes.
constexpr int64_t kMaxPackedBytes = int64_t{32} << 20;
constexpr int64_t kMaxInputBytes = int64_t{64} << 20;
// The largest message the language server reads: a whole lesson's text with room to spare.
constexpr int64_t kMaxLspMessage = int64_t{64} << 20;
// The deepest nesting of arrays and objects it reads: the protocol's messages nest a dozen
// deep, and a value nested without end would exhaust the stack of the code that copies it.
constexpr int kMaxLspNesting = 128;
// The largest play record lectern-kit verify replays: hours of typing take well under a
// megabyte, and a replay holds a record about twice over, so a batch stays in memory.
constexpr int64_t kMaxRecordBytes = int64_t{64} << 20;
// A file the kit writes goes first to ".NAME.XXXXXX" beside it, with at most this many
// bytes of NAME, so that a final name as long as the system allows still has a temporary.
constexpr int kTempNameStem = 64;
// lectern-kit watch: an editor's save is a burst of file events; a round waits this long
// for the burst to end, short beside the tenth of a second a save may take to show.
constexpr int kWatchSettleMillis = 15;
// lectern-kit watch: how often it looks for a course folder that was removed or moved.
constexpr int kWatchReturnMillis = 200;
// lectern-kit watch --play: how long a play told to end may take before it is killed.
constexpr int kWatchChildEndMillis = 2000;
// A question answered with one key (lectern-kit play's offer to resume): the keys typed
// this soon after the answer (the Enter typed by habit) are discarded, not played.
constexpr int kAnswerSettleMillis = 300;
// The latest a key of a lectern-kit run's script may arrive: 10^9 seconds (about 31
// years) after the start, so that no sum of waits overflows.
constexpr int64_t kMaxScriptMicros = int64_t{1000000000} * 1000000;
// The lesson lines a headless play of lectern-kit (run, test, cover) may run unless told
// otherwise: far more than a course's longest play, so few that an endless loop ends soon.
constexpr int64_t kDefaultLineBudget = 1000000;

// Exit statuses.
constexpr int kStatusEnd = 0;            // "e"
constexpr int kStatusFault = 1;          // every fault message
constexpr int kStatusKeysOut = 2;        // a scripted keyboard ran dry (headless runs only)
constexpr int kStatusBudget = 3;         // a headless run spent its budget
constexpr int kStatusInterrupted = 130;  // Ctrl-C, as a shell counts SIGINT (128 + 2)
constexpr int kStatusHangup = 129;       // the terminal went away, as SIGHUP (128 + 1)

// The limits that follow from others.
static_assert(kMaxLessonLine < kLineBufferSize, "a lesson line and its NUL fit the line buffer");
static_assert(kMaxTypedAnswer < kTextSize, "a typed answer and its NUL fit a text buffer");
static_assert(kConfigStringSize == kConfigStringMax + 2, "a length byte, the text and a NUL");
static_assert(kDefaultScreenRows <= kMaxScreenRows, "the kit's screen is one the player shows");
static_assert(kMaxRecordBytes <= kMaxInputBytes, "a record the kit replays is one it reads");

}  // namespace lectern
