// report_tables.cpp: the CSV files and the JSON of a class report.
#include "kit/report/report_tables.h"

#include <algorithm>
#include <string_view>

namespace lectern {

namespace {

// `s` with a formula's first character (= + - @, tab, CR) made text by an apostrophe at the
// start of every piece that a split on a comma, a semicolon or a tab can make of it (a
// spreadsheet in a French or German locale splits on semicolons, where quoting does not
// hold a cell together); a piece that opens with quotes is looked at past them. The rule
// of verify --csv, whose table a teacher opens beside these.
std::string neutralised_formulas(const std::string& s) {
  // The tab stands in both sets: it can begin a formula, and it can also end the piece before it.
  // A carriage return only begins one.
  static constexpr std::string_view kFormulaStart = "=+-@\t\r", kSplits = ",;\t";
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); i++) {
    // The test reads the source s and not out, so an apostrophe already added cannot shift where
    // pieces begin. In "a;=1" the piece at index 2 follows a semicolon, which gives "a;'=1". A
    // typed "-5" becomes "'-5" as well.
    if (i == 0 || kSplits.find(s[i - 1]) != std::string_view::npos) {
      // The search starts at i, so a piece without quotes is judged by its own first character.
      // For "\"=1" it finds the equals sign at 1, and the apostrophe goes before the quote. With
      // nothing but quotes up to the end there is no match and nothing is added.
      size_t first = s.find_first_not_of('"', i);
      if (first != std::string::npos && kFormulaStart.find(s[first]) != std::string_view::npos) {
        out += '\'';
      }
    }
    out += s[i];
  }
  return out;
}

}  // namespace

std::string csv_field(const std::string& s) {
  // This has to come before the quoting: "=1,2" becomes "'=1,2" and is then wrapped whole. The
  // other way round the apostrophe would land in front of the opening quote, and the comma would
  // split the field.
  std::string text = neutralised_formulas(s);
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string out = "\"";
  // A quote inside a quoted field is written twice, so a"b comes out as "a""b".
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::vector<std::pair<std::string, const WrongAnswer*>> sorted_wrong(const QuestionNumbers& q) {
  std::vector<std::pair<std::string, const WrongAnswer*>> out;
  // The text is copied, but the pointer refers into q.wrong, so the result must not outlive q or a
  // change to that container.
  for (const auto& [typed, w] : q.wrong) out.emplace_back(typed, &w);
  // Stable, so answers given by equally many learners keep the order in which q.wrong yields them.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return a.second->learners > b.second->learners;
  });
  return out;
}

int64_t lesson_median(const LessonNumbers& lesson) {
  // median_of gets a copy, so the lesson's own list stays as it was.
  std::vector<int64_t> v = lesson.micros;
  return median_of(v);
}

int64_t lesson_total(const LessonNumbers& lesson) {
  int64_t total = 0;
  for (int64_t m : lesson.micros) total += m;
  return total;
}

namespace {

std::string n(long v) {
  return std::to_string(v);
}

// `s` as a JSON string.
std::string json_text(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    // Where char is signed, a byte from 0x80 up would be negative, pass the test for control
    // characters and index kHex out of range. As unsigned such bytes are copied unchanged, which
    // keeps UTF-8 text whole.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

}  // namespace

std::string questions_csv(const ClassNumbers& numbers) {
  std::string out = "rank,lesson,line,question,asked,right first,right later,never,no answer\n";
  long rank = 0;
  for (const QuestionNumbers* q : numbers.ranked_questions()) {
    // The rank is the position in the list counted from 1, so questions that tie still get
    // different ranks.
    out += n(++rank) + "," + csv_field(q->lesson) + "," + n(q->line) + "," + csv_field(q->prompt) +
           "," + n(q->asked) + "," + n(q->right_first) + "," + n(q->right_later) + "," +
           n(q->never) + "," + n(q->unanswered) + "\n";
  }
  return out;
}

std::string answers_csv(const ClassNumbers& numbers) {
  std::string out = "lesson,line,answer,learners,close to,how close\n";
  for (const QuestionNumbers* q : numbers.ranked_questions()) {
    // A question without wrong answers adds no row; one with several repeats its lesson and line
    // on each.
    for (const auto& [typed, w] : sorted_wrong(*q)) {
      out += csv_field(q->lesson) + "," + n(q->line) + "," + csv_field(typed) + "," +
             n(w->learners) + "," + csv_field(w->close_to) + "," + w->why + "\n";
    }
  }
  return out;
}

std::string learners_csv(const ClassNumbers& numbers) {
  std::string out =
      "file,name,version,completed,score,right first,asked,time played,time counted,stopped "
      "in,first wrong\n";
  for (const LearnerRow& l : numbers.learners) {
    out += csv_field(l.file) + "," + csv_field(l.name) + "," + l.version + "," +
           (l.completed ? "yes" : "no") + "," + n(l.score()) + "," + n(l.matched) + "," +
           n(l.asked) + "," + seconds_text(l.played) + "," + seconds_text(l.counted) + "," +
           csv_field(l.stopped_in) + "," + csv_field(l.first_wrong) + "\n";
  }
  return out;
}

std::string lessons_csv(const ClassNumbers& numbers) {
  std::string out = "order,lesson,reached,stopped here,median time,total time\n";
  long order = 0;
  for (const LessonNumbers* l : numbers.ordered_lessons()) {
    out += n(++order) + "," + csv_field(l->name) + "," + n(l->reached) + "," + n(l->stopped) + "," +
           seconds_text(lesson_median(*l)) + "," + seconds_text(lesson_total(*l)) + "\n";
  }
  return out;
}

std::string report_json(const ClassNumbers& numbers) {
  std::string out = "{\n  \"course\": " + json_text(numbers.title) +
                    ",\n  \"records\": " + n(numbers.records) +
                    ",\n  \"verified\": " + n(static_cast<long>(numbers.learners.size())) +
                    ",\n  \"completed\": " + n(numbers.completed()) +
                    ",\n  \"idle_cap_seconds\": " + n(static_cast<long>(kIdleCapMicros / 1000000)) +
                    ",\n  \"failed\": [";
  // The separator goes before each element: a bare line break for the first, a comma and a line
  // break after that. No comma can trail, and an empty list still closes properly.
  const char* sep = "\n    ";
  for (const FailedRecord& f : numbers.failed) {
    // sep is a plain character pointer, so one operand must be a std::string for the addition to
    // compile.
    out += sep + std::string("{\"file\": ") + json_text(f.file) +
           ", \"problem\": " + json_text(f.problem) + "}";
    sep = ",\n    ";
  }
  out += "\n  ],\n  \"questions\": [";
  // Set back for each list; otherwise one that follows a non-empty list would open with a comma.
  sep = "\n    ";
  // No rank is written here; the order of the array carries it.
  for (const QuestionNumbers* q : numbers.ranked_questions()) {
    out += sep + std::string("{\"lesson\": ") + json_text(q->lesson) + ", \"line\": " + n(q->line) +
           ", \"question\": " + json_text(q->prompt) + ", \"asked\": " + n(q->asked) +
           ", \"right_first\": " + n(q->right_first) + ", \"right_later\": " + n(q->right_later) +
           ", \"never\": " + n(q->never) + ", \"no_answer\": " + n(q->unanswered) +
           ", \"wrong\": [";
    // The inner list has its own separator, so that sep still holds the state of the outer one.
    const char* wsep = "";
    for (const auto& [typed, w] : sorted_wrong(*q)) {
      out += wsep + std::string("{\"answer\": ") + json_text(typed) +
             ", \"learners\": " + n(w->learners) + ", \"close_to\": " + json_text(w->close_to) +
             ", \"how_close\": " + json_text(w->why) + "}";
      wsep = ", ";
    }
    out += "]}";
    sep = ",\n    ";
  }
  out += "\n  ],\n  \"lessons\": [";
  sep = "\n    ";
  for (const LessonNumbers* l : numbers.ordered_lessons()) {
    // The seconds stand without quotes as JSON numbers, which relies on seconds_text giving a
    // plain decimal such as 12.5 with no unit.
    out += sep + std::string("{\"lesson\": ") + json_text(l->name) +
           ", \"reached\": " + n(l->reached) + ", \"stopped\": " + n(l->stopped) +
           ", \"median_seconds\": " + seconds_text(lesson_median(*l)) +
           ", \"total_seconds\": " + seconds_text(lesson_total(*l)) + "}";
    sep = ",\n    ";
  }
  out += "\n  ],\n  \"learners\": [";
  sep = "\n    ";
  for (const LearnerRow& l : numbers.learners) {
    out += sep + std::string("{\"file\": ") + json_text(l.file) +
           ", \"name\": " + json_text(l.name) + ", \"version\": " + json_text(l.version) +
           ", \"completed\": " + (l.completed ? "true" : "false") + ", \"score\": " + n(l.score()) +
           ", \"right_first\": " + n(l.matched) + ", \"asked\": " + n(l.asked) +
           ", \"played_seconds\": " + seconds_text(l.played) +
           ", \"counted_seconds\": " + seconds_text(l.counted) +
           ", \"stopped_in\": " + json_text(l.stopped_in) +
           ", \"first_wrong\": " + json_text(l.first_wrong) + "}";
    sep = ",\n    ";
  }
  return out + "\n  ]\n}\n";
}

}  // namespace lectern
