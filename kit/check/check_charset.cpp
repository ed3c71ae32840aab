// check_charset.cpp: findings about characters beyond ASCII, and about charset.lsn.
#include "kit/check/check_charset.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "kit/course/course_charset.h"

namespace lectern {

namespace {

// The bare capitals Α Ε Η Ι Ο Υ Ω only; the marked ones are kept apart so that the word scan can
// tell a vowel from a tonos.
bool greek_capital_vowel(uint32_t c) {
  switch (c) {
    case 0x0391:
    case 0x0395:
    case 0x0397:
    case 0x0399:
    case 0x039F:
    case 0x03A5:
    case 0x03A9:
      return true;
    default:
      return false;
  }
}

// The capitals with a tonos or a diaeresis: Ά Έ Ή Ί Ό Ύ Ώ Ϊ Ϋ.
bool greek_marked_capital(uint32_t c) {
  // The gaps in the ranges are code points with no character. A diaeresis alone also counts as a
  // mark, so a word with Ϊ is never reported.
  return c == 0x0386 || (c >= 0x0388 && c <= 0x038A) || c == 0x038C || c == 0x038E || c == 0x038F ||
         c == 0x03AA || c == 0x03AB;
}

// Whether a Greek word in capitals of two vowel groups or more carries no tonos: every
// word of more than one syllable has one, which capitals often leave off.
bool greek_word_without_tonos(const std::string& answer, const Charset* set) {
  int groups = 0;
  bool vowel_before = false, marked = false, greek = false;
  // Judges the word just ended and clears its state, so nothing carries over into the next one.
  auto word_ends = [&] {
    bool found = greek && groups >= 2 && !marked;
    groups = 0;
    vowel_before = marked = greek = false;
    return found;
  };
  for (char ch : answer) {
    uint32_t c = charset_char(set, static_cast<uint8_t>(ch));
    // The range takes in small letters too, but only capitals count as vowels below, so a word in
    // small letters has no groups and passes.
    bool letter = c >= 0x0386 && c <= 0x03CE;
    if (!letter) {
      if (word_ends()) return true;
      continue;
    }
    greek = true;
    bool vowel = greek_capital_vowel(c) || greek_marked_capital(c);
    marked = marked || greek_marked_capital(c);
    if (vowel && !vowel_before) groups++;
    vowel_before = vowel;
  }
  // A word that runs to the end of the answer has no separator after it to close it.
  return word_ends();
}

}  // namespace

std::string capitals_pitfall(const std::string& answer, const CourseCharset& charset) {
  const Charset* set = charset.set;
  if (set == nullptr) return "";
  if (set == find_charset("iso-8859-7") && greek_word_without_tonos(answer, set)) {
    return "is written in capitals without a tonos, but upper-casing keeps the tonos that "
           "is typed (ή becomes Ή): the word typed with its tonos never matches; write the "
           "tonos on its capital (Ά Έ Ή Ί Ό Ύ Ώ)";
  }
  // Negative when the set has no ß, in which case there is nothing to suggest.
  int sharp_s = charset_byte(set, 0x00DF);
  size_t ss = answer.find("SS");
  if (charset.language.compare(0, 2, "de") == 0 && sharp_s >= 0 && ss != std::string::npos) {
    std::string with = answer;
    // Only the first SS is replaced, two bytes by one: GROSSE has it at 3 and becomes GROßE.
    with.replace(ss, 2, 1, static_cast<char>(sharp_s));
    return "matches only a typed ss: ß has no capital and stays as typed under map (größe "
           "becomes GRÖßE); where the word is spelt with ß, write it with ß (\"" +
           shown_in_set(with, set) + "\")";
  }
  return "";
}

void check_course_charset(const Course& course, CheckResult& result) {
  const CourseCharset& charset = course.charset;
  // The text up to the first ": " is dropped, as the finding carries the path itself. The lessons
  // are still walked afterwards.
  if (!charset.error.empty()) {
    result.diagnostics.push_back(
        {course.dir + kCharsetFileName,
         {0, 0, true, charset.error.substr(charset.error.find(": ") + 2)}});
  }
  for (const Lesson& lesson : course.lessons) {
    if (charset.set != nullptr) {
      // Bytes from 0x80 up fail whether char is signed (negative) or unsigned (above 0x7E); blanks
      // and control characters fail too.
      bool ascii = std::all_of(lesson.name.begin(), lesson.name.end(),
                               [](char c) { return c > 0x20 && c < 0x7F; });
      if (!ascii) {
        result.diagnostics.push_back(
            {lesson.path,
             {0, 0, true,
              "a lesson's name stays ASCII, also in a course with a character set: rename "
              "the file"}});
      }
      // With a set, high bytes in the lines are legitimate text, so only the name is checked.
      continue;
    }
    if (!lesson.readable) continue;
    for (size_t i = 0; i < lesson.lines.size(); i++) {
      LineView line = lesson.lines[i];
      std::string_view text(line.text, line.size);
      if (text.empty() || text[0] == '&') continue;
      auto high = std::find_if(text.begin(), text.end(),
                               [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
      if (high == text.end()) continue;
      // A line that cannot be stored says so already.
      bool refused = std::any_of(lesson.diagnostics.begin(), lesson.diagnostics.end(),
                                 [&](const Diagnostic& d) { return d.line == line.line; });
      if (refused) continue;
      // The first high byte stands for the whole line, which gets one warning at most.
      size_t at = static_cast<size_t>(high - text.begin()), length = 0;
      std::string message = high_byte_warning(text, at, length);
      result.diagnostics.push_back({lesson.path, {line.line, line.column(at), false, message}});
    }
  }
}

}  // namespace lectern
