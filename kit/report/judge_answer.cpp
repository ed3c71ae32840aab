// judge_answer.cpp: an answer that matched an entry of its question is right, unless marked.
#include "kit/report/judge_answer.h"

#include "base/observer.h"

namespace lectern {

bool judge_answer(const JudgedAnswer& answer, const Marks* marks) {
  if (answer.entry == kAnswerWrong) return false;
  if (marks == nullptr || answer.entry < 0) return true;
  std::string lesson = answer.entry_file;
  if (lesson.size() > 2 && lesson.compare(lesson.size() - 2, 2, ".x") == 0)
    lesson.resize(lesson.size() - 2);
  return !marks->has(MarkKind::kWrong, lesson, answer.entry_line);
}

}  // namespace lectern
