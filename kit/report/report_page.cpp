// report_page.cpp: the class report's page, its charts drawn as inline SVG by the kit.
#include "kit/report/report_page.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/checksums.h"
#include "kit/formats/text_forms.h"
#include "kit/report/report_tables.h"

namespace lectern {

namespace {

// Light and dark themes by the reader's preference, light on paper. Every colour of text
// and of a chart's marks stands at 4.5:1 or more against its theme's background.
const char kStyle[] =
    ":root{--bg:#ffffff;--fg:#1b1b1b;--muted:#4a4a4a;--line:#6b6b6b;--band:#f1f1f1;"
    "--c1:#1d6b36;--c2:#7a5200;--c3:#b00020;--c4:#555555}"
    "@media (prefers-color-scheme:dark){:root{--bg:#161616;--fg:#ececec;--muted:#c4c4c4;"
    "--line:#9a9a9a;--band:#242424;--c1:#5fd68a;--c2:#f2b84b;--c3:#ff8d85;--c4:#b8b8b8}}"
    "@media print{:root{--bg:#ffffff;--fg:#000000;--muted:#333333;--line:#555555;--band:#eeeeee;"
    "--c1:#1d6b36;--c2:#7a5200;--c3:#b00020;--c4:#555555}nav{display:none}"
    "figure,tr,h2,h3{break-inside:avoid}body{max-width:none}}"
    "html{color-scheme:light dark;background:var(--bg)}"
    "body{margin:0 auto;max-width:64rem;padding:1rem;background:var(--bg);color:var(--fg);"
    "font:16px/1.45 system-ui,sans-serif}"
    "h1{font-size:1.5rem;margin:.2rem 0}h2{font-size:1.25rem;margin:2rem 0 .5rem;"
    "border-bottom:2px solid var(--line)}h3{font-size:1rem;margin:1.2rem 0 .3rem}"
    "p{margin:.4rem 0}.muted{color:var(--muted)}a{color:inherit}"
    "nav ul{display:flex;flex-wrap:wrap;gap:.2rem 1rem;padding:0;margin:.5rem 0;list-style:none}"
    "figure{margin:.8rem 0}figcaption{font-weight:600;margin:.3rem 0}"
    "svg{display:block;width:100%;height:auto;max-width:44rem}"
    "svg text{fill:var(--fg);font:12px system-ui,sans-serif}svg .axis{stroke:var(--line)}"
    ".c1{fill:var(--c1)}.c2{fill:var(--c2)}.c3{fill:var(--c3)}.c4{fill:var(--c4)}"
    ".key{display:inline-block;width:.8em;height:.8em;margin-right:.3em;vertical-align:-.05em}"
    ".k1{background:var(--c1)}.k2{background:var(--c2)}.k3{background:var(--c3)}"
    ".k4{background:var(--c4)}.legend{display:flex;flex-wrap:wrap;gap:.2rem 1rem;margin:.2rem 0;"
    "padding:0;list-style:none;font-size:.9rem}"
    ".wide{max-width:100%;overflow-x:auto}"
    "table{border-collapse:collapse;width:100%;font-size:.9rem;margin:.4rem 0}"
    "th,td{border-bottom:1px solid var(--line);padding:.2rem .35rem;text-align:left;"
    "vertical-align:top;overflow-wrap:break-word}th{background:var(--band)}"
    ".n{text-align:right;font-variant-numeric:tabular-nums}"
    "pre{white-space:pre-wrap;overflow-wrap:anywhere;margin:0;"
    "font:.85rem/1.3 ui-monospace,monospace}"
    ".close{font-weight:700}"
    // A phone's column holds every column of a table: smaller, and a heading may break.
    "@media (max-width:40rem){body{padding:.6rem}table{font-size:.75rem}"
    "th,td{padding:.15rem .2rem;overflow-wrap:anywhere}pre{font-size:.72rem}}";

// The one way by which text from records and lessons gets into markup here. `row`, `rect` and the
// `attributes` of `table_open` insert what they are given as it is, so their callers pass such
// text through this first; `text_at`, `svg_open` and the caption and heads of `table_open` do it
// themselves, and text passed through twice would show its escapes.
std::string h(const std::string& s) {
  return markup_text(s);
}

// Counts reach the page through this as plain digits, with no grouping, so the result can also
// stand in an attribute without `h`.
std::string num(long v) {
  return std::to_string(v);
}

// A table row of cells; `numeric` tells which columns are numbers.
std::string row(const std::vector<std::string>& cells, const std::string& numeric,
                const char* tag = "td") {
  // Cells are markup already, not text: a caller may put a `<pre>` or a `<span>` in one, and must
  // have put any plain text in it through `h`.
  std::string out = "<tr>";
  for (size_t i = 0; i < cells.size(); i++) {
    // Column i is numeric when character i of `numeric` is 'n'; a string shorter than the row
    // leaves the remaining columns as text. With " n  " only the second cell gets class n, which
    // aligns it right.
    bool n = i < numeric.size() && numeric[i] == 'n';
    out += std::string("<") + tag + (n ? " class=\"n\"" : "") + ">" + cells[i] + "</" + tag + ">";
  }
  return out + "</tr>\n";
}

// A table whose columns are those of `csv` named alike, so it can be read against it.
// `attributes` are more of the table's own (data-lesson, data-line of an answers table).
std::string table_open(const std::string& id, const std::string& csv, const std::string& caption,
                       const std::vector<std::string>& heads, const std::string& numeric,
                       const std::string& attributes = "") {
  // Opens a scrolling div, the table and its body; `kTableClose` closes these three, so each call
  // needs it after its last row. An empty `csv` leaves out data-csv, for tables that no CSV file
  // matches. `id`, `csv` and `attributes` go in unescaped.
  std::string out = "<div class=\"wide\"><table id=\"" + id + "\"" +
                    (csv.empty() ? "" : " data-csv=\"" + csv + "\"") + attributes +
                    "><caption class=\"muted\">" + h(caption) + "</caption>\n<thead>";
  // The heads are escaped here and then go through `row` with the same `numeric` string as the
  // body rows, so that a heading aligns with its column.
  std::vector<std::string> escaped;
  escaped.reserve(heads.size());
  for (const std::string& head : heads) escaped.push_back(h(head));
  return out + row(escaped, numeric, "th") + "</thead><tbody>\n";
}

// Closes what `table_open` opened, in reverse order. A note that belongs under a table has to be
// added after this, or it would land inside the table's body.
const char kTableClose[] = "</tbody></table></div>\n";

// An SVG chart named for the accessibility tree by its title.
std::string svg_open(const std::string& id, const std::string& name, int width, int height) {
  // The title's id is made from the chart's, `id` + "-title", and aria-labelledby points to it, so
  // `id` must be unique on the page. The viewBox equals the width and height, so chart coordinates
  // are pixels until the style scales the picture to its column.
  return "<svg id=\"" + id + "\" role=\"img\" aria-labelledby=\"" + id + "-title\" viewBox=\"0 0 " +
         num(width) + " " + num(height) + "\" width=\"" + num(width) + "\" height=\"" +
         num(height) + "\"><title id=\"" + id + "-title\">" + h(name) + "</title>\n";
}

// One bar. Its geometry is rounded to a tenth of a unit, while data-value keeps the exact number
// it was drawn from. `value` is inserted unescaped; the charts pass the output of `num`.
std::string rect(double x, double y, double w, double height, const char* cls,
                 const std::string& value) {
  // Only the fixed text, a short class name and five formatted fields have to fit the buffer.
  // `value` is appended afterwards, so its length does not count against it.
  char buf[160];
  (void)std::snprintf(buf, sizeof buf,
                      "<rect class=\"%s\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"",
                      cls, x, y, w, height);
  return std::string(buf) + " data-value=\"" + value + "\"/>";
}

// Writes `s` with its baseline at `y`. `anchor` says which end of the text stands at `x`: "end"
// makes row labels finish beside the axis, "middle" centres a bin's label under its bar.
std::string text_at(double x, double y, const std::string& s, const char* anchor = "start") {
  // The buffer holds the opening tag alone; the text itself is added as a string, so a long lesson
  // name is not cut off.
  char buf[96];
  (void)std::snprintf(buf, sizeof buf, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"%s\">", x, y,
                      anchor);
  return std::string(buf) + h(s) + "</text>";
}

// Horizontal bars, one row a label: each row's parts stacked in their classes.
struct BarRow {
  std::string label;
  // Drawn from left to right in this order. The class names are plain pointers, kept and not
  // copied, so they must outlive the row; the callers pass literals.
  std::vector<std::pair<const char*, long>> parts;  // class, value
  std::string note;                                 // written after the bar
};

// All bars share one scale: the row with the largest total gets the full 330 units. With totals of
// 10 and 5 the bars are 330 and 165 long, and parts of 6 and 4 in the first take 198 and 132. A
// row's length is therefore comparable only within its own chart.
std::string bar_chart(const std::string& id, const std::string& name,
                      const std::vector<BarRow>& rows) {
  const int width = 640, label_w = 150, bar_w = 330, row_h = 22;
  // Starts at 1, not 0, so that a chart whose values are all zero divides by 1 and draws bars of
  // no width.
  long most = 1;
  for (const BarRow& r : rows) {
    long total = 0;
    for (const auto& p : r.parts) total += p.second;
    most = std::max(most, total);
  }
  // The picture grows with its rows: 22 units each and 8 for the margins, so three rows make it 74
  // high. An empty `rows` leaves just the axis, 8 high.
  const int height = static_cast<int>(rows.size()) * row_h + 8;
  std::string out = svg_open(id, name, width, height);
  for (size_t i = 0; i < rows.size(); i++) {
    const BarRow& r = rows[i];
    double y = 4 + static_cast<double>(i) * row_h;
    out += text_at(label_w - 6, y + 15, r.label, "end");
    double x = label_w;
    // `x` moves on by the unrounded width after each part, so the parts join without rounding
    // errors adding up. After the loop it is the end of the whole bar, where the note goes. The
    // longest bar ends at 150 + 330 = 480, which leaves the note the space from 486 to 640.
    for (const auto& [cls, value] : r.parts) {
      double w = static_cast<double>(value) * bar_w / static_cast<double>(most);
      out += rect(x, y + 3, w, row_h - 6, cls, num(value));
      x += w;
    }
    out += text_at(x + 6, y + 15, r.note);
    out += "\n";
  }
  return out + "<line class=\"axis\" x1=\"" + num(label_w) + "\" y1=\"0\" x2=\"" + num(label_w) +
         "\" y2=\"" + num(height) + "\"/></svg>\n";
}

// Upright bars over bins, each with its count above it.
std::string column_chart(const std::string& id, const std::string& name,
                         const std::vector<std::pair<std::string, long>>& bins) {
  // Bars stand on `base` and the tallest ends at `top`, so 130 units are shared out by count. If
  // the largest count is 4, a bin of 1 is 32.5 high, starts at y 117.5 and has its count at 113.5.
  // The 20 units above `top` are for the count over the tallest bar.
  const int width = 640, height = 180, base = 150, top = 20;
  // At least 1, so that a class with no learners gives flat columns and not a division by zero.
  long most = 1;
  for (const auto& b : bins) most = std::max(most, b.second);
  // The bins share the 600 units between x 30 and 630, the ends of the axis line: eleven bins get
  // about 54.5 each. Each bar is 6 narrower than its step, which makes the gaps.
  double step = 600.0 / static_cast<double>(bins.size());
  std::string out = svg_open(id, name, width, height);
  for (size_t i = 0; i < bins.size(); i++) {
    double x = 30 + static_cast<double>(i) * step;
    double hgt = static_cast<double>(bins[i].second) * (base - top) / static_cast<double>(most);
    out += rect(x + 3, base - hgt, step - 6, hgt, "c1", num(bins[i].second));
    out += text_at(x + step / 2, base - hgt - 4, num(bins[i].second), "middle");
    out += text_at(x + step / 2, base + 16, bins[i].first, "middle") + "\n";
  }
  return out + "<line class=\"axis\" x1=\"30\" y1=\"" + num(base) + "\" x2=\"630\" y2=\"" +
         num(base) + "\"/></svg>\n";
}

// The same "LESSON:LINE" form as `LearnerRow::first_wrong`, so a learner's row can be matched by
// eye to a question of the charts and headings.
std::string question_name(const QuestionNumbers& q) {
  return q.lesson + ":" + num(q.line);
}

// The bins of the scores (tens, and 100 alone) and of the counted times (minutes).
std::vector<std::pair<std::string, long>> score_bins(const ClassNumbers& c) {
  std::vector<std::pair<std::string, long>> bins;
  bins.reserve(11);
  // Ten bins, "0-9" to "90-99". Empty bins stay in the list, so the chart keeps its full scale
  // whatever the scores are.
  for (long b = 0; b < 10; b++) bins.push_back({num(b * 10) + "-" + num(b * 10 + 9), 0});
  // Index 10, which `score() / 10` gives for 100 alone. It also takes a learner who was asked
  // nothing, as `score` returns 100 then, and a score rounded up to 100, such as 199 of 200.
  bins.push_back({"100", 0});
  for (const LearnerRow& l : c.learners)
    bins[static_cast<size_t>(std::min(l.score() / 10, 10))].second++;
  return bins;
}

// Upper edges of the bins in minutes, ascending, which the search in `time_bins` relies on.
// Labels, bins and counting all follow from this list, so an edge can be added here alone.
const int kTimeBinMinutes[] = {1, 2, 5, 10, 20, 40};

// Makes one bin more than there are edges: "0-1 min", "1-2 min", "2-5 min" and so on to the open
// "40+ min".
std::vector<std::pair<std::string, long>> time_bins(const ClassNumbers& c) {
  std::vector<std::pair<std::string, long>> bins;
  int from = 0;
  for (int to : kTimeBinMinutes) {
    bins.push_back({num(from) + "-" + num(to) + " min", 0});
    from = to;
  }
  bins.push_back({num(from) + "+ min", 0});
  for (const LearnerRow& l : c.learners) {
    // `k` counts the edges that the time has reached, which is also the index of its bin. An edge
    // belongs to the bin above it: exactly 60000000 microseconds passes the first edge and lands
    // in "1-2 min". A time past the last edge ends with `k` at the open bin.
    size_t k = 0;
    while (k < std::size(kTimeBinMinutes) && l.counted >= kTimeBinMinutes[k] * 60000000LL) k++;
    bins[k].second++;
  }
  return bins;
}

// Adds a table of the learners in `rows` to `out`.
void learners_table(std::string& out, const std::string& id, const std::string& caption,
                    const std::vector<const LearnerRow*>& rows) {
  // The rows are written in the order given; sorting is the caller's part. The string of 'n' marks
  // must be the same here and in the rows below, or headings and cells would align differently.
  out += table_open(
      id, "learners.csv", caption,
      {"name", "file", "completed", "score", "time counted", "stopped in", "first wrong"},
      "  nnn  ");
  for (const LearnerRow* l : rows) {
    out += row({h(l->name), h(l->file), l->completed ? "yes" : "no", num(l->score()),
                seconds_text(l->counted), h(l->stopped_in), h(l->first_wrong)},
               "  nnn  ");
  }
  out += kTableClose;
}

// Why records failed, by kind ("damaged", "another version" ...): " (1 damaged, 2 another
// version)", or "" when none did.
std::string failed_kinds(const ClassNumbers& c) {
  // A vector and not a map, so the kinds appear in the order they were first met.
  std::vector<std::pair<std::string, long>> kinds;
  for (const FailedRecord& f : c.failed) {
    // The kind is the reason up to its first colon or bracket, less trailing spaces, so "cannot
    // read: REASON" counts under "cannot read" whatever the reason. A problem with neither
    // character is a kind as a whole, since `substr` then takes all of it.
    std::string kind = f.problem.substr(0, f.problem.find_first_of(":("));
    while (!kind.empty() && kind.back() == ' ') kind.pop_back();
    auto at =
        std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == kind; });
    if (at == kinds.end()) {
      kinds.emplace_back(kind, 1);
    } else {
      at->second++;
    }
  }
  // The first kind opens the bracket and later ones follow a comma; the bracket is closed only if
  // something was added, so no failures leave no empty "()" in the summary.
  std::string out;
  for (const auto& [kind, count] : kinds)
    out += (out.empty() ? " (" : ", ") + num(count) + " " + h(kind);
  return out.empty() ? out : out + ")";
}

}  // namespace

// Builds the whole page from finished numbers and changes nothing in `c`; the pointers it sorts
// and lists point into `c`. The page's policy admits styles by the hash of `kStyle` alone, so the
// style element must hold exactly those bytes, without even an added line break, and a style
// attribute on an element would be ignored by browsers. This is why sizes are given as SVG
// attributes and looks as classes.
std::string report_page(const ClassNumbers& c) {
  // A single record that verified makes the page one learner's own report, with another title,
  // menu and last table. A single record that failed has no row in `learners` and gets the class
  // form, so `learners[0]` is read only when it exists.
  const bool own = c.records == 1 && c.learners.size() == 1;
  const std::string title =
      own ? (c.learners[0].name.empty() ? "A learner's report" : c.learners[0].name + "'s report") +
                ": " + c.title
          : "Class report: " + c.title;
  // Copies, because `median_of` sorts its argument in place. With no verified record both stay
  // empty and their medians are 0.
  std::vector<int64_t> scores, times;
  for (const LearnerRow& l : c.learners) {
    scores.push_back(l.score());
    times.push_back(l.counted);
  }
  const long verified = static_cast<long>(c.learners.size());
  // The page is made in one string from its head on, each part added once.
  std::string body =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
      "'sha256-" +
      sha256_base64(kStyle) +
      "'; base-uri 'none'; form-action 'none'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n<title>" +
      h(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  // Room for it all at once: a learner's rows take about 600 bytes in each of three tables.
  body.reserve(65536 + c.learners.size() * 2048);
  body += "<header><h1>" + h(title) + "</h1>\n<p id=\"summary\">" + num(c.records) + " record" +
          (c.records == 1 ? "" : "s") + ", " + num(verified) + " verified, " +
          num(static_cast<long>(c.failed.size())) + " failed" + failed_kinds(c) + ", " +
          num(c.completed()) + " completed; median score " +
          num(static_cast<long>(median_of(scores))) + ", median time " +
          seconds_text(median_of(times)) + " s.</p>\n";
  body +=
      "<p class=\"muted\">Every number comes from replaying the keys of the records. A learner "
      "who saved no record is not in this report; a record that does not verify counts in no "
      "table and is listed at the end with its reason. Times are the play's own visible time, "
      "each idle span counted as at most " +
      num(static_cast<long>(kIdleCapMicros / 1000000)) + " s.</p></header>\n";
  body +=
      "<nav aria-label=\"Sections\"><ul><li><a href=\"#questions\">Questions</a></li>"
      "<li><a href=\"#answers\">Wrong answers</a></li><li><a href=\"#funnel\">Where "
      "learners stopped</a></li><li><a href=\"#time\">Time per lesson</a></li>"
      "<li><a href=\"#spread\">Scores and times</a></li>";
  // These targets must agree with the ids written in the learners part below, which branches on
  // the same `own`: the section's id for one play, the ids of the three headings for a class.
  if (own) {
    body += "<li><a href=\"#learners\">The play</a></li>";
  } else {
    body +=
        "<li><a href=\"#learners-by-name\">Learners by name</a></li>"
        "<li><a href=\"#learners-by-score\">by score</a></li>"
        "<li><a href=\"#learners-by-time\">by time</a></li>";
  }
  body += "<li><a href=\"#failed\">Records not counted</a></li></ul></nav>\n<main>\n";

  // The questions.
  std::vector<const QuestionNumbers*> ranked = c.ranked_questions();
  body +=
      "<section id=\"questions\" aria-labelledby=\"questions-h\"><h2 id=\"questions-h\">"
      "Questions, most wrong at the first answer first</h2>\n"
      "<p>For each question the course asked: how many learners were asked it, answered "
      "right at their first answer (an empty answer does not count as one), right at a "
      "later one, never, or typed no answer.</p>\n";
  body +=
      "<ul class=\"legend\"><li><span class=\"key k1\"></span>right first</li><li><span "
      "class=\"key k2\"></span>right later</li><li><span class=\"key k3\"></span>never</li>"
      "<li><span class=\"key k4\"></span>no answer</li></ul>\n";
  // Reused for the three bar charts, and cleared before each of the next two.
  std::vector<BarRow> bars;
  bars.reserve(ranked.size());
  // The note's number is the second and third parts together, as `wrong_first` adds right later
  // and never: parts of 5, 3, 2 and 1 read "5 wrong first". The fourth part, no answer, is not
  // among them.
  for (const QuestionNumbers* q : ranked) {
    bars.push_back(
        {question_name(*q),
         {{"c1", q->right_first}, {"c2", q->right_later}, {"c3", q->never}, {"c4", q->unanswered}},
         num(q->wrong_first()) + " wrong first"});
  }
  body += "<figure><figcaption id=\"questions-chart-caption\">Answers per question</figcaption>\n" +
          bar_chart("questions-chart",
                    "Answers per question, those most learners got wrong at first on top", bars);
  // Same questions in the same order as the chart, so rank 1 is its top bar. The prompt goes into
  // a `<pre>` because its rows and spacing are part of what the learner saw.
  body += table_open("questions-table", "questions.csv", "The numbers of the chart",
                     {"rank", "lesson", "line", "question", "asked", "right first", "right later",
                      "never", "no answer"},
                     "n n nnnnn");
  long rank = 0;
  for (const QuestionNumbers* q : ranked) {
    body += row(
        {num(++rank), h(q->lesson), num(q->line), "<pre>" + h(q->prompt) + "</pre>", num(q->asked),
         num(q->right_first), num(q->right_later), num(q->never), num(q->unanswered)},
        "n n nnnnn");
  }
  body += std::string(kTableClose) + "</figure></section>\n";

  // The wrong answers.
  body +=
      "<section id=\"answers\" aria-labelledby=\"answers-h\"><h2 id=\"answers-h\">"
      "Wrong answers as typed</h2>\n<p>Most common first, by how many learners typed "
      "each. <span class=\"close\">Close</span> marks an answer near a right one: the same "
      "but for case, the same letters without their accents, or one or two letters away "
      "(one for a right answer of 3 letters or more, two for 5 or more), which perhaps "
      "should be accepted.</p>\n";
  // Tells after the loop whether a table was written. Questions without wrong answers are skipped,
  // so a non-empty `ranked` alone does not show it.
  bool any_wrong = false;
  for (const QuestionNumbers* q : ranked) {
    if (q->wrong.empty()) continue;
    any_wrong = true;
    // Lesson and line together name a question, which keeps the ids of these tables apart. The
    // lesson's name is text, so the id is put through `h` below, as `table_open` does not do that
    // for ids.
    const std::string id = "answers-" + q->lesson + "-" + num(q->line);
    body += "<h3>" + h(question_name(*q)) + "</h3><pre>" + h(q->prompt) + "</pre>\n";
    body += table_open(h(id), "answers.csv", "Wrong answers to " + question_name(*q),
                       {"answer", "learners", "close to", "how close"}, " n  ",
                       " data-lesson=\"" + h(q->lesson) + "\" data-line=\"" + num(q->line) + "\"");
    int shown_rows = 0;
    // Kept in a variable because its size is needed again after the loop, for the line that tells
    // how many were left out.
    auto wrong = sorted_wrong(*q);
    for (const auto& [typed, w] : wrong) {
      // Counts before it compares, so 25 rows are written and the 26th ends the loop. With 30
      // answers the line below says "5 more". The 25 stands here and in that line's test and
      // subtraction, and all three have to change together.
      if (++shown_rows > 25) break;
      body += row({"<pre>" + h(typed) + "</pre>", num(w->learners),
                   w->close_to.empty() ? "" : "<span class=\"close\">" + h(w->close_to) + "</span>",
                   h(w->why)},
                  " n  ");
    }
    body += kTableClose;
    if (wrong.size() > 25)
      body += "<p class=\"muted\">" + num(static_cast<long>(wrong.size()) - 25) +
              " more in answers.csv.</p>\n";
  }
  if (!any_wrong) body += "<p>No wrong answer was typed.</p>\n";
  body += "</section>\n";

  // The funnel and the time per lesson.
  std::vector<const LessonNumbers*> lessons = c.ordered_lessons();
  body +=
      "<section id=\"funnel\" aria-labelledby=\"funnel-h\"><h2 id=\"funnel-h\">Where "
      "learners stopped</h2>\n<p>The lessons in the order the class met them: how many "
      "learners reached each, and how many left the course there before its end (the "
      "records of plays left early).</p>\n<ul class=\"legend\"><li><span class=\"key "
      "k1\"></span>went on</li><li><span class=\"key k3\"></span>stopped here</li></ul>\n";
  bars.clear();
  // The two parts add up to the learners who reached the lesson: 20 reached and 3 stopped give 17
  // and 3. `stopped` must not exceed `reached`, or the first part would have a negative width.
  // Learners who finished the course in a lesson are in its "went on" part, as `stopped` leaves
  // them out.
  for (const LessonNumbers* l : lessons) {
    bars.push_back({l->name,
                    {{"c1", l->reached - l->stopped}, {"c3", l->stopped}},
                    num(l->reached) + " reached, " + num(l->stopped) + " stopped"});
  }
  body += "<figure><figcaption>Learners per lesson</figcaption>\n" +
          bar_chart("funnel-chart", "Learners who reached each lesson and who stopped there", bars);
  body += table_open("funnel-table", "lessons.csv", "The numbers of the chart",
                     {"order", "lesson", "reached", "stopped here"}, "n nn");
  long order = 0;
  for (const LessonNumbers* l : lessons)
    body += row({num(++order), h(l->name), num(l->reached), num(l->stopped)}, "n nn");
  body += std::string(kTableClose) + "</figure></section>\n";

  body +=
      "<section id=\"time\" aria-labelledby=\"time-h\"><h2 id=\"time-h\">Time per "
      "lesson</h2>\n<p>Each learner's time in a lesson in the play's visible time, an idle "
      "span counted as at most " +
      num(static_cast<long>(kIdleCapMicros / 1000000)) +
      " s; the median of the learners who reached it, and all of them added up.</p>\n";
  bars.clear();
  // The chart takes whole numbers, so the bars are in tenths of a second, to keep short lessons
  // from all rounding to the same length. A median of 12340000 microseconds gives 123, with "12.3
  // s" as its note. Bars are scaled to the longest, so the unit does not alter the picture, but
  // data-value holds tenths.
  for (const LessonNumbers* l : lessons) {
    bars.push_back({l->name,
                    // Tenths rounded as the table's seconds_text rounds them.
                    {{"c2", static_cast<long>((lesson_median(*l) + 50000) / 100000)}},
                    seconds_text(lesson_median(*l)) + " s"});
  }
  body += "<figure><figcaption>Median time per lesson</figcaption>\n" +
          bar_chart("time-chart", "Median time per lesson, in seconds", bars);
  body += table_open("time-table", "lessons.csv", "The numbers of the chart, in seconds",
                     {"lesson", "median time", "total time"}, " nn");
  for (const LessonNumbers* l : lessons)
    body +=
        row({h(l->name), seconds_text(lesson_median(*l)), seconds_text(lesson_total(*l))}, " nn");
  body += std::string(kTableClose) + "</figure></section>\n";

  // The spread of scores and times.
  body +=
      "<section id=\"spread\" aria-labelledby=\"spread-h\"><h2 id=\"spread-h\">Scores and "
      "times</h2>\n<p>How many learners' scores (of the questions asked, the share right at "
      "the first answer) and counted times fall in each range.</p>\n";
  // Draws one distribution as a chart and a table from the same bins, so the two cannot differ.
  // `id` is a stem: "scores" gives "scores-chart" and "scores-table". The empty csv name leaves
  // data-csv off the table.
  auto spread = [&](const std::string& id, const std::string& name, const std::string& unit,
                    const std::vector<std::pair<std::string, long>>& bins) {
    std::string out = "<figure><figcaption>" + h(name) + "</figcaption>\n" +
                      column_chart(id + "-chart", name, bins);
    out += table_open(id + "-table", "", "The numbers of the chart", {unit, "learners"}, " n");
    for (const auto& b : bins) out += row({h(b.first), num(b.second)}, " n");
    return out + kTableClose + "</figure>\n";
  };
  body += spread("scores", "Learners per score", "score", score_bins(c));
  body += spread("times", "Learners per time counted", "time counted", time_bins(c));
  body += "</section>\n";

  // The learners.
  std::vector<const LearnerRow*> rows;
  // Pointers into `c.learners`, so the three sorts below reorder a light list and leave the rows
  // themselves where they are.
  for (const LearnerRow& l : c.learners) rows.push_back(&l);
  if (own) {
    body +=
        "<section id=\"learners\" aria-labelledby=\"learners-h\"><h2 id=\"learners-h\">"
        "The play</h2>\n";
    learners_table(body, "learners-table", "The record", rows);
    body += "</section>\n";
  } else {
    body +=
        "<section aria-labelledby=\"learners-h\"><h2 id=\"learners-h\">Learners</h2>\n"
        "<p>Each verified record: completed (the play reached the course's end), score, "
        "time counted, the lesson a play left early stopped in, and the first question "
        "answered wrong at the first answer. One copy per sort.</p>\n";
    // By name, and by file where names are equal, so that two records under one name have a fixed
    // order. Names compare byte by byte, so capitals come before small letters and accented
    // letters after plain ones.
    std::stable_sort(rows.begin(), rows.end(), [](const LearnerRow* a, const LearnerRow* b) {
      return a->name != b->name ? a->name < b->name : a->file < b->file;
    });
    body += "<h3 id=\"learners-by-name\">By name</h3>\n";
    learners_table(body, "learners-by-name-table", "Learners by name", rows);
    // Stable, and run on the list already sorted by name, so learners with equal scores stay in
    // name order. Moving this before the first sort would lose that.
    std::stable_sort(rows.begin(), rows.end(), [](const LearnerRow* a, const LearnerRow* b) {
      return a->score() < b->score();
    });
    body += "<h3 id=\"learners-by-score\">By score, lowest first</h3>\n";
    learners_table(body, "learners-by-score-table", "Learners by score", rows);
    // Works on the list left by the sort above: equal times stay by score, lowest first, and then
    // by name.
    std::stable_sort(rows.begin(), rows.end(), [](const LearnerRow* a, const LearnerRow* b) {
      return a->counted > b->counted;
    });
    body += "<h3 id=\"learners-by-time\">By time, longest first</h3>\n";
    learners_table(body, "learners-by-time-table", "Learners by time", rows);
    body += "</section>\n";
  }

  body +=
      "<section id=\"failed\" aria-labelledby=\"failed-h\"><h2 id=\"failed-h\">Records not "
      "counted</h2>\n";
  if (c.failed.empty()) {
    body += "<p>Every record verified.</p>\n";
  } else {
    body += table_open("failed-table", "", "Records that count in no table", {"file", "why"}, "  ");
    // The full reason appears here, while the summary at the top gives only its kind and count.
    for (const FailedRecord& f : c.failed) body += row({h(f.file), h(f.problem)}, "  ");
    body += kTableClose;
  }
  body +=
      "</section>\n<p class=\"muted\">Made by lectern-kit report. The same numbers are in "
      "questions.csv, answers.csv, learners.csv and lessons.csv beside this page.</p>\n"
      "</main>\n";

  body += "</body>\n</html>\n";
  return body;
}

// SHA-256 of `data`, in base64 of the raw 32 bytes and not in hex, which is the form a content
// policy's hash source takes. Sums are meant to wrap modulo 2^32, which unsigned arithmetic
// guarantees.
std::string sha256_base64(const std::string& data) {
  static const uint32_t k[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
      0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
      0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
      0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
      0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
      0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
      0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
      0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
      0xc67178f2};
  std::array<uint32_t, 8> hash = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::string m = data;
  // The length in bits of the message itself, taken from `data` because `m` grows during the
  // padding.
  const uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
  // Padding is one 0x80 byte, zeros up to 56 modulo 64, and the length in 8 bytes, highest first,
  // so `m` ends on a whole 64-byte block. A message of 55 bytes still fits one block; one of 56
  // needs 63 zeros and becomes two, 128 bytes. Empty data makes one block.
  m += static_cast<char>(0x80);
  while (m.size() % 64 != 56) m += '\0';
  for (int i = 7; i >= 0; i--) m += static_cast<char>((bits >> (i * 8)) & 0xFF);
  // `n` must be from 1 to 31, as with 0 the left shift would be by 32, which is undefined. The
  // calls below use 2 to 25.
  auto rotr = [](uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
  for (size_t chunk = 0; chunk < m.size(); chunk += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; i++) {
      // Read as unsigned char because plain char may be signed, and a byte of 0x80 or more would
      // then spread its sign into the word. Widening each byte before the shift keeps `<< 24` out
      // of signed int, and building the word by shifts gives the same result on any byte order.
      const auto* p =
          reinterpret_cast<const unsigned char*>(m.data() + chunk + 4 * static_cast<size_t>(i));
      w[i] = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }
    // Each word depends on those 2, 7, 15 and 16 places before it, so the array has to be filled
    // upwards.
    for (int i = 16; i < 64; i++) {
      uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // The rounds work on a copy, since the state from before this block is added back after them.
    std::array<uint32_t, 8> v = hash;
    for (int i = 0; i < 64; i++) {
      uint32_t s1 = rotr(v[4], 6) ^ rotr(v[4], 11) ^ rotr(v[4], 25);
      uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
      uint32_t t1 = v[7] + s1 + ch + k[i] + w[i];
      uint32_t s0 = rotr(v[0], 2) ^ rotr(v[0], 13) ^ rotr(v[0], 22);
      uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
      uint32_t t2 = s0 + maj;
      // The braces build a new array from the old values before it is assigned, so no slot is read
      // after being overwritten. Each value moves one slot on, with new ones entering at 0 and 4.
      v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
    }
    // The sum becomes the starting state of the next block, so blocks must be taken in order.
    for (size_t i = 0; i < 8; i++) hash[i] += v[i];
  }
  std::string digest;
  // Highest byte first, as the standard orders the digest, whatever the machine's own order. The
  // string may hold zero bytes, so it must be handled by its length.
  for (uint32_t x : hash) {
    for (int i = 3; i >= 0; i--) digest += static_cast<char>((x >> (i * 8)) & 0xFF);
  }
  return base64(digest);
}

}  // namespace lectern
