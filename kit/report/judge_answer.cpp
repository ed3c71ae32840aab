// judge_answer.cpp: an answer that matched an entry of its question is right.
#include "kit/report/judge_answer.h"

#include "base/observer.h"

namespace lectern {

bool judge_answer(const JudgedAnswer& answer) {
  return answer.entry != kAnswerWrong;
}

}  // namespace lectern
