// check_rows.cpp: the lowest screen row a course can write to, found by walking its lines.
#include "kit/check/check_rows.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/limits.h"
#include "base/player_state.h"
#include "commands/dispatch.h"
#include "lessons/tokens.h"

namespace lectern {

namespace {

constexpr int kUnknown = -1000000;  // a row or column the walk cannot tell

// Follows the lines of each lesson in order, and every stored text where it is written,
// recording the lowest row that the cursor reaches while something is written: a
// character written in the last column or a line feed takes the cursor one row further
// down, which on the bottom row would scroll the screen.
class RowWalk {
 public:
  int lowest = -1;
  bool known = true;
  int enough = INT_MAX;  // the walk may stop once the course writes at this row or lower

  void lesson(const Lesson& l, bool first) {
    text_row_ = first ? -1 : kUnknown;  // start-up clears the screen before "first"
    text_col_ = 0;
    cursor_row_ = first ? 0 : kUnknown;
    cursor_col_ = 0;
    answer_set_ = false;
    answers_.clear();
    bool after_command = true;
    for (size_t i = 0; i < l.lines.size() && lowest < enough; i++) {
      LineView view = l.lines[i];
      size_t size = strnlen(view.text, view.size);
      if (size > 0 && view.text[0] == '&') continue;
      if (size > 0 && view.text[0] == ',') {
        std::string line(view.text, size);
        command_line(line.c_str(), 0);
        after_command = true;
        continue;
      }
      std::string text(view.text, size);
      if (after_command) {
        if (text_row_ == kUnknown) {
          known = false;
          return;
        }
        cursor_row_ = text_row_ + 1;
        cursor_col_ = 0;
        after_command = false;
      }
      write(text.c_str(), cursor_row_, cursor_col_);
      text_col_ = static_cast<int>(size) - 1;
      if (text_row_ != kUnknown) text_row_++;
    }
  }

 private:
  // Writes screen text from (row, col), moving them on as the console moves the cursor.
  void write(const char* text, int& row, int& col) {
    if (row == kUnknown) {
      known = false;
      return;
    }
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; p++) {
      int c = *p;
      if (c == '^' && p[1] != 0) {
        p++;
        c = *p == '@' ? 127 : *p == '^' ? '^' : (*p & 0x1F);
      }
      if (c == '\n') {
        row++;
        if (*p == '\n') col = 0;  // a line feed of the text goes out as CR LF
      } else if (c == '\r') {
        col = 0;
      } else if (c == '\b') {
        col = std::max(col - 1, 0);
      } else if (c != 7) {
        col++;
      }
      if (col >= kScreenCols) {
        row++;
        col = 0;
      }
      lowest = std::max(lowest, row);
    }
  }

  // The echo of an answer from (row, col): `columns` columns of typed keys and commas.
  void echo(int row, int col, int columns) {
    if (row == kUnknown) {
      known = false;
      return;
    }
    int end = col + columns;
    lowest = std::max(lowest, row + end / kScreenCols);
    cursor_row_ = kUnknown;  // where the answer ended is not known
  }

  bool position(const char* line, int16_t& index) {
    int16_t next = parse_position(ps_, line, index);
    if (next < 0) return false;
    index = next;
    return true;
  }
  bool number(const char* line, int16_t& index) {
    int16_t next = parse_number(ps_, line, index);
    if (next < 0) return false;
    index = next;
    return true;
  }
  void move_to(int row, int col) {
    cursor_row_ = row;
    cursor_col_ = col;
  }
  // Answer placement: a position, else the saved answer position, else the cursor.
  void place_answer(const char* line, int16_t& index) {
    if (position(line, index)) {
      move_to(ps_.arg_row, ps_.arg_col);
    } else if (answer_set_) {
      move_to(answer_row_, answer_col_);
    }
  }

  // One command line from its second character; stored texts are followed where written.
  void command_line(const char* line, int depth) {
    if (depth > kMaxNesting || line[0] == '\0') return;
    bool stored = depth > 0;
    char token[kTextSize];
    int16_t index = 1;
    for (;;) {
      index = next_token(line, index, token);
      if (index < 0) return;
      const CommandEntry* command = lookup_command(token);
      if (command == nullptr) return;  // the player stops there
      std::string k = command->keyword;
      if (k == "n") {
        text_row_ = -1;
        text_col_ = 0;
        move_to(0, 0);
      } else if (k == "g") {
        int16_t next = next_token(line, index, token);
        if (next < 0) return;
        index = next;
      } else if (k == "p") {
        if (position(line, index)) {
          answer_row_ = ps_.arg_row;
          answer_col_ = ps_.arg_col;
        } else {
          answer_row_ = stored ? kUnknown : text_row_;
          answer_col_ = text_col_;
        }
        answer_set_ = true;
      } else if (k == "ca") {
        answer_row_ = cursor_row_;
        answer_col_ = cursor_col_;
        answer_set_ = true;
      } else if (k == "i" || k == "smn" || k == "seq") {
        if (k == "smn" && !number(line, index)) return;
        int at = index;
        if (k == "i") {
          char answer[kTextSize];
          bool closed = false;
          int16_t used = scan_answer_string(answer, line + index, &closed);
          if (used < 0) return;
          answers_.push_back(static_cast<int>(std::strlen(answer)));
          if (!closed) return;
          at = index + used;
        }
        // What it runs later is followed here, at places it names itself.
        RowState saved = state();
        cursor_row_ = kUnknown;
        command_line(line + at, depth + 1);
        restore(saved);
        return;
      } else if (k == "pm") {
        place_answer(line, index);
        if (number(line, index)) continue;  // a slot's text is followed where stored
        int row = cursor_row_, col = cursor_col_;
        write(line + index + (line[index] != 0 ? 1 : 0), row, col);
        return;
      } else if (k == "ga" || k == "gs") {
        if (position(line, index)) {
          move_to(ps_.arg_row, ps_.arg_col);
        } else if (answer_set_) {
          move_to(answer_row_, answer_col_);
        } else if (k == "gs") {  // sequence placement: the row below the text
          move_to(text_row_ == kUnknown ? kUnknown : text_row_ + 1, 0);
        }
        number(line, index);
        int columns = kMaxTypedAnswer;
        if (k == "gs") {
          for (int length : answers_) columns += length + 1;
        }
        echo(cursor_row_, cursor_col_, columns);
        answer_set_ = false;
        answers_.clear();
      } else if (k == "sa") {
        char answer[kTextSize];
        bool closed = false;
        int16_t used = scan_answer_string(answer, line + index, &closed);
        if (used < 0) return;
        index = static_cast<int16_t>(index + used);
      } else if (k == "ms") {
        int n = number(line, index) ? ps_.arg_number : 4;
        if (stored || text_row_ == kUnknown) {
          known = false;
        } else {
          lowest = std::max(lowest, text_row_ + n);
        }
      } else if (k == "ers" || k == "ete") {
        if (k == "ers") {
          place_answer(line, index);
          number(line, index);
        } else if (position(line, index)) {
          move_to(ps_.arg_row, ps_.arg_col);
        }
      } else if (k == "ps") {
        if (!position(line, index)) return;
        if (stored) known = false;  // it moves the text position at a time not known here
        text_row_ = ps_.arg_row - 1;
        text_col_ = ps_.arg_col;
        move_to(ps_.arg_row, ps_.arg_col);
      } else if (k == "ton") {
        if (!number(line, index)) return;
        int16_t next = next_token(line, index, token);
        if (next < 0) return;
        index = next;
      } else if (k == "r") {
        answer_set_ = false;
        answers_.clear();
        return;
      } else if (k == "e") {
        return;
      } else if (k == "d" || k == "sd" || k == "sn" || k == "ex") {
        number(line, index);
      }
    }
  }

  struct RowState {
    int text_row, text_col, cursor_row, cursor_col, answer_row, answer_col;
    bool answer_set;
  };
  RowState state() const {
    return {text_row_, text_col_, cursor_row_, cursor_col_, answer_row_, answer_col_, answer_set_};
  }
  void restore(const RowState& s) {
    text_row_ = s.text_row;
    text_col_ = s.text_col;
    cursor_row_ = s.cursor_row;
    cursor_col_ = s.cursor_col;
    answer_row_ = s.answer_row;
    answer_col_ = s.answer_col;
    answer_set_ = s.answer_set;
  }

  PlayerState ps_{};  // where the scanners leave what they parse
  int text_row_ = kUnknown, text_col_ = 0;
  int cursor_row_ = kUnknown, cursor_col_ = 0;
  int answer_row_ = kUnknown, answer_col_ = 0;
  bool answer_set_ = false;
  std::vector<int> answers_;  // lengths of the answer strings of the question being set up
};

}  // namespace

int lowest_row_written(const Course& course, int enough) {
  auto walk = std::make_unique<RowWalk>();
  walk->enough = enough;
  for (const Lesson& l : course.lessons) {
    if (!l.readable) continue;
    walk->lesson(l, l.name == "first");
    if (!walk->known) return -1;
    if (walk->lowest >= enough) break;
  }
  return walk->lowest;
}

void check_rows(const Course& course, CheckResult& result) {
  if (!course.has_config || course.screen_rows <= kCommonTerminalRows) return;
  // A course that reaches the common terminal's last row needs no more of the walk.
  int lowest = lowest_row_written(course, kCommonTerminalRows);
  if (lowest < 0 || lowest >= kCommonTerminalRows) return;
  result.diagnostics.push_back(
      {course.config_path,
       {0, 0, false,
        "the course writes no lower than row " + std::to_string(lowest) + "; config.lsn asks for " +
            std::to_string(course.screen_rows) + " rows, so an " + std::to_string(kScreenCols) +
            "x" + std::to_string(kCommonTerminalRows) + " terminal cannot start it"}});
}

}  // namespace lectern
