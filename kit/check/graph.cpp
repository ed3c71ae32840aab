// graph.cpp: writing the DOT graph of a course.
#include "kit/check/graph.h"

#include <set>

#include "kit/course/course_charset.h"
#include "kit/formats/text_forms.h"

namespace lectern {

// A DOT string literal of lesson text in its shown form, and `more` (text of the kit's
// own) on a line of its own after it; the characters of a course's set in UTF-8.
static std::string quoted(const std::string& s, const char* more = "",
                          const Charset* set = nullptr) {
  std::string out = "\"";
  for (char c : shown_in_set(s, set)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  if (*more != '\0') out += std::string("\\n") + more;
  return out + "\"";
}

std::string course_dot(const Course& course, const CheckResult& checked) {
  std::string out =
      "digraph course {\n  rankdir=LR;\n  node [shape=box, fontname=\"Helvetica\"];\n";
  for (const Lesson& lesson : course.lessons) {
    out += "  " + quoted(lesson.name);
    if (lesson.name == "first") out += " [style=bold]";
    out += ";\n";
  }
  std::set<std::string> missing;
  for (const CourseEdge& e : checked.edges) {
    if (e.to < 0 && missing.insert(e.target).second) {
      out += "  " + quoted(e.target) +
             (e.exists ? " [style=dashed]"
                       : " [label=" + quoted(e.target, "(missing)") +
                             ", style=dashed, color=red, fontcolor=red]") +
             ";\n";
    }
  }
  for (const CourseEdge& e : checked.edges) {
    const std::string& to = e.to >= 0 ? course.lessons[static_cast<size_t>(e.to)].name : e.target;
    out += "  " + quoted(course.lessons[static_cast<size_t>(e.from)].name) + " -> " + quoted(to);
    std::string attrs;
    if (e.timeout) attrs = "style=dashed, label=\"timeout\"";
    if (!e.answer.empty())
      attrs += (attrs.empty() ? "" : ", ") + std::string("label=") +
               quoted(e.answer, "", course.charset.set);
    if (!attrs.empty()) out += " [" + attrs + "]";
    out += ";\n";
  }
  return out + "}\n";
}

}  // namespace lectern
