// config_command.cpp: lectern-kit config new and config show.
#include <strings.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/limits.h"
#include "kit/cli/subcommands.h"
#include "kit/course/config_file.h"
#include "kit/course/course_charset.h"
#include "kit/course/course_folder.h"
#include "kit/course/file_io.h"
#include "kit/formats/path_names.h"

namespace lectern {

// Writes a config.lsn from command-line options, or explains an existing one, along with the
// charset.lsn that may stand beside it. Both actions share one option table and are told apart by
// the first operand in config_work. Making a file settles the options, the charset text and the
// calibration word before anything is written, then reports what the finished bytes say. Showing
// decodes the file and derives the screen rows and durations from its fields.
static const char kConfigHelp[] =
    "Usage: lectern-kit config new [--rows R] (--delay-ms M | --calibration N) [--out FILE]\n"
    "                              [--charset NAME] [--language CODE]\n"
    "       lectern-kit config show FILE\n"
    "new writes a config.lsn (FILE, default config.lsn) for a screen of R rows (default 24)\n"
    "whose delay unit lasts about M milliseconds, or whose calibration word is exactly N.\n"
    "--charset and --language also write charset.lsn beside it: the course's 8-bit character\n"
    "set (windows-1252, iso-8859-2, windows-1251 or iso-8859-7), in which its UTF-8 sources\n"
    "are packed, and its language (fr, de, pl, el, ru...) for the browser page.\n"
    "show prints the fields of a config.lsn as the player reads them, and the durations of\n"
    "one delay unit and one timeout period that follow from them, and what a charset.lsn\n"
    "beside it names.\n";

// A decimal option value; false when `text` is not a finite number.
static bool parse_decimal(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // Parsing must have reached the terminator, so "12ms" is refused. "1e400" overflows to infinity
  // and "nan" parses, and isfinite turns both away.
  return end != nullptr && *end == '\0' && std::isfinite(value);
}

// A whole-number option value, in decimal digits only; false when `text` is not one. A
// value too long for an int counts as INT_MAX, which every range then refuses.
static bool parse_whole(const std::string& text, int& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // Leading zeros do not count as digits: "0024" has 4 - 2 = 2, and for "000" the search finds
  // nothing, so min makes it 0 digits and the value 0. Nine digits reach at most 999999999, which
  // fits a 32-bit int; from ten on the value becomes INT_MAX.
  size_t digits = text.size() - std::min(text.find_first_not_of('0'), text.size());
  value = digits > 9 ? INT_MAX : static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
  return true;
}

// The numbers of config new: --rows, and --delay-ms or --calibration (`millis` and
// `calibration` stay -1 when not given). kKitGoOn, or the usage error's status.
static int read_config_numbers(const KitArgs& parsed, int& rows, int& calibration, double& millis,
                               std::ostream& err) {
  for (const auto& [a, v] : parsed.options) {
    bool ok = true;
    std::string wanted;
    if (a == "--out" || a == "--charset" || a == "--language") {
      continue;
    } else if (a == "--rows" || a == "--calibration") {
      ok = parse_whole(v, a == "--rows" ? rows : calibration);
      wanted = "a whole number";
    } else {
      ok = parse_decimal(v, millis) && millis >= 0;
      wanted = "a number of milliseconds, 0 or more";
    }
    if (!ok) {
      std::string why = a;
      why += " needs ";
      why += wanted;
      why += ", not '";
      why += v;
      why += "'";
      return usage_error(err, "config", why);
    }
  }
  if ((millis < 0) == (calibration < 0)) {
    return usage_error(err, "config", "give one of --delay-ms and --calibration");
  }
  return kKitGoOn;
}

// The charset.lsn that --charset and --language name into `text` ("" when neither is
// given): kKitGoOn, or the usage error's status.
static int make_charset_text(const KitArgs& parsed, std::string& text, std::ostream& err) {
  const bool names_set = parsed.has("--charset");
  if (!names_set && !parsed.has("--language")) return kKitGoOn;
  const Charset* set = names_set ? find_charset(parsed.value("--charset").c_str()) : nullptr;
  if (names_set && set == nullptr) {
    return usage_error(err, "config",
                       "--charset needs windows-1252, iso-8859-2, windows-1251 or iso-8859-7, "
                       "not '" +
                           parsed.value("--charset") + "'");
  }
  text = make_charset_file(set, parsed.value("--language"));
  const Charset* read_set = nullptr;
  char language[kLanguageSize];
  if (parse_charset_file(text.data(), text.size(), read_set, language) != nullptr) {
    return usage_error(err, "config",
                       "--language needs a language tag such as fr or pt-BR, not '" +
                           parsed.value("--language") + "'");
  }
  return kKitGoOn;
}

// Writes the config.lsn `bytes` as `file`; false after telling `err`. A FILE named with
// --out is the author's (a link there is replaced); the config.lsn of the current folder
// is taken as a course's file, refused where a link, a FIFO or a device stands.
static bool write_config(const std::string& file, bool named, const std::string& bytes,
                         std::ostream& err) {
  std::string error;
  CourseFolder here;
  bool written =
      named ? replace_file(file, bytes, error)
            : here.open(".", error) && here.write_file(file, bytes, Overwrite::kReplace, error);
  if (!written) err << file << ": error: cannot write: " << error << "\n";
  return written;
}

// Writes `text` as the charset.lsn beside `file` and says what it names; false after
// telling `err`.
static bool write_charset_beside(const std::string& file, const std::string& text,
                                 std::ostream& out, std::ostream& err) {
  const std::string charset_file = dir_part(file) + kCharsetFileName;
  std::string error;
  if (!replace_file(charset_file, text, error)) {
    err << charset_file << ": error: cannot write: " << error << "\n";
    return false;
  }
  CourseCharset named = read_course_charset(charset_file);
  out << charset_file << ": character set "
      << (named.set != nullptr ? named.set->name : "none (7-bit ASCII)") << ", language "
      << (named.language.empty() ? "not named" : named.language) << "\n";
  return true;
}

// config new: the numbers and the set read, the file made, written and told, and the
// charset.lsn beside it.
static int config_new(const KitArgs& parsed, std::ostream& out, std::ostream& err) {
  int rows = kCommonTerminalRows, calibration = -1;
  double millis = -1;
  std::string charset_text;
  if (int usage = read_config_numbers(parsed, rows, calibration, millis, err); usage != kKitGoOn) {
    return usage;
  }
  if (int usage = make_charset_text(parsed, charset_text, err); usage != kKitGoOn) return usage;
  std::string reason;
  int word = calibration >= 0 ? calibration : calibration_for_millis(millis, reason);
  std::string bytes;
  if (word >= 0) bytes = make_config(rows, word, reason);
  if (bytes.empty()) {
    err << "lectern-kit config: error: " << reason << "\n";
    return kKitStatusFailed;
  }
  const std::string file = parsed.value("--out", "config.lsn");
  if (!write_config(file, parsed.has("--out"), bytes, err)) return kKitStatusFailed;
  ConfigInfo info = read_config(bytes);
  out << file << ": " << rows << (rows == 1 ? " row" : " rows") << ", calibration " << word
      << ", delay unit " << format_micros(delay_unit_micros(info.delay_unit)) << "\n";
  if (!charset_text.empty() && !write_charset_beside(file, charset_text, out, err)) {
    return kKitStatusFailed;
  }
  return kKitStatusOk;
}

// A reserved string with its unprintable bytes as \xHH.
static std::string printable(const std::string& s) {
  std::string out;
  for (char ch : s) {
    // Plain char may be signed, and then byte 0xE9 would reach the format as a negative int and
    // print as \xFFFFFFE9 instead of \xE9. The quote and the backslash are escaped too, because
    // the caller puts the result between quotes and a backslash introduces an escape.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

// Explains the charset.lsn at `charset_file`, when there is one; false (said on `err`)
// when it cannot be read or names no set the player knows.
static bool show_charset(const std::string& charset_file, std::ostream& out, std::ostream& err) {
  // A missing file is no fault here: with neither an error nor `present` set, nothing is printed
  // and the result is true.
  CourseCharset named = read_course_charset(charset_file);
  if (!named.error.empty()) {
    err << named.error << "\n";
    return false;
  }
  if (named.present) {
    out << charset_file << "\n  character set:    ";
    if (named.set != nullptr) {
      out << named.set->name
          << " (each byte from 0x80 up is one character of this set; the sources are UTF-8)";
    } else {
      out << "none (7-bit ASCII: the player keeps 7 bits of each byte)";
    }
    out << "\n  language:         " << (named.language.empty() ? "not named" : named.language)
        << "\n";
  }
  return true;
}

static int config_show(const std::string& file, std::ostream& out, std::ostream& err) {
  // The course's other file beside config.lsn is explained as what it is.
  std::string bytes, error;
  // What remains after the directory part is the bare file name. It is compared without regard to
  // case, so CHARSET.LSN is recognised as well.
  const std::string base = file.substr(dir_part(file).size());
  if (strcasecmp(base.c_str(), kCharsetFileName) == 0) {
    // show_charset is silent about a missing file, which would pass for success when the user has
    // named that very file. This read makes it an error; the bytes themselves are not used.
    if (!read_whole_file(file, bytes, error)) {
      err << file << ": error: cannot read: " << error << "\n";
      return kKitStatusFailed;
    }
    return show_charset(file, out, err) ? kKitStatusOk : kKitStatusFailed;
  }
  if (!read_whole_file(file, bytes, error)) {
    err << file << ": error: cannot read: " << error << "\n";
    return kKitStatusFailed;
  }
  ConfigInfo info = read_config(bytes);
  // The file holds the index of the last row, so 23 means 24 rows. The range is left out below
  // when the count is not positive.
  int rows = info.screen_last_row + 1;
  // A delay unit counts its passes from zero: 0 is one pass and 4 is five, while a negative value
  // means none.
  int passes = info.delay_unit < 0 ? 0 : info.delay_unit + 1;
  out << file << "\n";
  out << "  screen rows:      " << rows;
  if (rows > 0) out << " (rows 0 to " << info.screen_last_row << ")";
  out << "\n  reserved bytes:   " << info.reserved_1 << ", " << info.reserved_2 << "\n";
  out << "  calibration:      " << info.calibration << " (delay_unit " << info.delay_unit << ")\n";
  out << "  delay unit:       " << format_micros(delay_unit_micros(info.delay_unit)) << " ("
      << passes << " passes of " << kMicrosPerPass << " us)\n";
  out << "  timeout period:   " << format_micros(timeout_period_micros(info.delay_unit)) << " ("
      << kPollsPerPeriod << " x " << passes << " polls of " << kMicrosPerPass << " us)\n";
  out << "  reserved strings:";
  for (int i = 0; i < kConfigStrings; i++)
    out << (i ? ", \"" : " \"") << printable(info.strings[i]) << "\"";
  out << "\n";
  // Warnings about the fields do not affect the status; past this point it depends on charset.lsn
  // alone.
  for (const std::string& w : info.warnings) err << file << ": warning: " << w << "\n";
  return show_charset(dir_part(file) + kCharsetFileName, out, err) ? kKitStatusOk
                                                                   : kKitStatusFailed;
}

// lectern-kit config, on its arguments read.
static int config_work(const KitArgs& parsed, std::ostream& out, std::ostream& err) {
  const std::vector<std::string>& operands = parsed.operands;
  if (operands.empty()) return usage_error(err, "config", "say new or show");
  if (operands[0] == "new") {
    if (operands.size() > 1) return usage_error(err, "config", "unknown argument " + operands[1]);
    return config_new(parsed, out, err);
  }
  if (operands[0] == "show") {
    // The option table serves both actions, so options meant for `new` are accepted by the parser
    // and have to be refused here.
    if (operands.size() != 2 || !parsed.options.empty()) {
      return usage_error(err, "config", "show takes one file");
    }
    return config_show(operands[1], out, err);
  }
  return usage_error(err, "config", "unknown action " + operands[0] + " (new or show)");
}

// The table describes the values loosely as "a value"; their form is checked in config_new, which
// can name the option and the text it got.
extern const Subcommand kConfigCommand = {
    .name = "config",
    .summary = "make or show a config.lsn",
    .help = kConfigHelp,
    .options = {{"--rows", "a value"},
                {"--delay-ms", "a value"},
                {"--calibration", "a value"},
                {"--out", "a value"},
                {"--charset", "a value"},
                {"--language", "a value"}},
    .run = config_work,
};

}  // namespace lectern
