// play_record.cpp: a play record's text, written and read.
#include "kit/play/play_record.h"

#include <cstdlib>
#include <vector>

#include "kit/play/key_script.h"

namespace lectern {

// Writes a play record as text and reads it back, field by field in one fixed order. The name and
// the message are escaped so that each stays on its line, while the keys go in as they are, with
// their byte count before them. read_play_record() walks the text with one position, which its
// line() helper moves past a field only when that field is there, and the first check that fails
// names the problem.
static const char kHeader[] = "lectern play record 1";

std::string play_record_text(const PlayRecord& r) {
  return std::string(kHeader) + "\ncourse " + r.fingerprint + "\nname " + escaped_text(r.name) +
         "\nstatus " + std::to_string(r.status) + "\nmessage " + escaped_text(r.message) +
         "\nscore " + std::to_string(r.matched) + " " + std::to_string(r.asked) + "\nkeys " +
         std::to_string(r.keys.size()) + "\n" + r.keys + "\nend\n";
}

// `escaped` (escaped_text's form) back into its bytes; false when it is not that form.
static bool unescape(const std::string& escaped, std::string& out) {
  out.clear();
  for (size_t i = 0; i < escaped.size(); i++) {
    char c = escaped[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= escaped.size()) return false;
    c = escaped[i];
    if (c == 'n') {
      out += '\n';
    } else if (c == 'x' && i + 2 < escaped.size()) {
      char* end = nullptr;
      // For \x41, i stands on the x: the two digits give 65, and i is left on the 1 for the loop
      // to step past.
      std::string hex = escaped.substr(i + 1, 2);
      long v = std::strtol(hex.c_str(), &end, 16);
      if (*end != '\0') return false;
      out += static_cast<char>(v);
      i += 2;
    } else {
      out += c;
    }
  }
  return true;
}

// A whole number of at most 18 digits into `v`.
static bool whole(const std::string& text, long& v) {
  // strtol would also take signs and leading blanks, so the digits are checked first; 18 of them
  // fit a 64-bit long.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  v = std::strtol(text.c_str(), nullptr, 10);
  return true;
}

bool read_play_record(const std::string& text, PlayRecord& r, std::string& problem) {
  size_t at = 0;
  // The next line's text after `field` and a space; false when it is not there.
  auto line = [&](const char* field, std::string& value) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;
    std::string l = text.substr(at, end - at);
    std::string head = std::string(field) + " ";
    if (l.compare(0, head.size(), head) != 0) return false;
    value = l.substr(head.size());
    at = end + 1;
    return true;
  };
  if (text.compare(0, sizeof kHeader - 1, kHeader) != 0 ||
      (text.size() > sizeof kHeader - 1 && text[sizeof kHeader - 1] != '\n')) {
    problem = "not a play record";
    return false;
  }
  // sizeof counts the closing null, which stands in for the newline: 21 characters and 1 make 22.
  // When the text is the header alone this is past its end, and line() finds nothing there.
  at = sizeof kHeader;
  std::string value;
  // Shared by the status and the key count, so the status is put into r before the count is read.
  long number = 0;
  if (!line("course", r.fingerprint) || r.fingerprint.size() != 16 ||
      r.fingerprint.find_first_not_of("0123456789abcdef") != std::string::npos) {
    problem = "no course fingerprint";
  } else if (!line("name", value) || !unescape(value, r.name)) {
    problem = "no name";
  } else if (!line("status", value) || !whole(value, number) || number > 255) {
    problem = "no status";
  } else if (r.status = static_cast<int>(number);
             !line("message", value) || !unescape(value, r.message)) {
    problem = "no closing message";
  } else if (!line("score", value) || value.find(' ') == std::string::npos ||
             !whole(value.substr(0, value.find(' ')), r.matched) ||
             !whole(value.substr(value.find(' ') + 1), r.asked) || r.matched > r.asked) {
    problem = "no score";
  } else if (!line("keys", value) || !whole(value, number)) {
    problem = "no keys";
  } else if (text.size() - at < static_cast<size_t>(number) + 5 ||
             text.compare(at + static_cast<size_t>(number), std::string::npos, "\nend\n") != 0) {
    problem = "its keys are not the length it gives";
  } else {
    // Cut by length, since the keys may hold line breaks of their own; after "keys 3" there must
    // be exactly three bytes and the five of the closing lines.
    r.keys = text.substr(at, static_cast<size_t>(number));
    return true;
  }
  // A record that stops before its fields are all there was cut short.
  if (text.find("\nend\n") == std::string::npos) problem = "cut short";
  // By now r may hold the fields that came before the failing one.
  return false;
}

std::string record_as_written(std::string_view text) {
  static const char kBom[] = "\xEF\xBB\xBF";
  if (text.compare(0, 3, kBom) == 0) text.remove_prefix(3);
  // Only a text whose every line feed follows a carriage return had its line ends turned:
  // then each CR LF is one LF of the record, a CR LF of the keys' own included.
  bool crlf = text.find('\n') != std::string_view::npos;
  for (size_t at = text.find('\n'); crlf && at != std::string_view::npos;
       at = text.find('\n', at + 1)) {
    crlf = at > 0 && text[at - 1] == '\r';
  }
  std::string out;
  out.reserve(text.size());
  if (crlf) {
    for (size_t i = 0; i < text.size(); i++) {
      if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') out += text[i];
    }
  } else {
    out.assign(text);
  }
  if (out.size() >= 6 && out.compare(out.size() - 6, 6, "\nend\n\n") == 0) out.pop_back();
  return out;
}

}  // namespace lectern
