// nearest_lesson.cpp: "did you mean": the lesson name a few slips of a letter away.
#include "kit/check/nearest_lesson.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace lectern {

namespace {

// Letters to insert, delete, change or swap with the next to turn `a` into `b`, without
// regard to case.
size_t edit_distance(const std::string& a, const std::string& b) {
  auto same = [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  };
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); i++) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); j++) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); i++) {
    for (size_t j = 1; j <= b.size(); j++) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
      if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::string nearest_lesson(const Course& course, const std::string& name) {
  std::string best;
  size_t best_distance = std::max<size_t>(1, name.size() / 4) + 1;
  for (const Lesson& l : course.lessons) {
    size_t d = edit_distance(name, l.name);
    if (d < best_distance) {
      best_distance = d;
      best = l.name;
    }
  }
  return best;
}

}  // namespace lectern
