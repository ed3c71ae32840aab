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
#include "commands/command_check.h"
#include "commands/dispatch.h"
#include "lessons/tokens.h"

namespace lectern {

namespace {

constexpr int kUnknown = -1000000;  // a row or column the walk cannot tell

// Follows the lines of each lesson in order, and every stored text where it is written,
// recording the lowest row that the cursor reaches while something is written: a
// character written in the last column or a line feed takes the cursor one row further
// down, which on the bottom row would scroll the screen.
class RowWalk final : public CommandCheck {
 public:
  RowWalk() {
    args = &args_;
    last_row = INT16_MAX;  // positions past the screen are the check's concern, not the walk's
  }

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
        std::string text(view.text, size);
        command_line(text.c_str(), 0);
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

  void move_to(int row, int col) {
    cursor_row_ = row;
    cursor_col_ = col;
  }

  // --- the screen events of the commands' checks ------------------------------------

  void cursor_placed(bool by_position, Placement rule) override {
    if (by_position) {
      move_to(args_.arg_row, args_.arg_col);
    } else if (rule != Placement::kPositionOnly && answer_set_) {
      move_to(answer_row_, answer_col_);
    } else if (rule == Placement::kSequence) {  // the row below the text
      move_to(text_row_ == kUnknown ? kUnknown : text_row_ + 1, 0);
    }
  }

  void screen_cleared() override {
    text_row_ = -1;
    text_col_ = 0;
    move_to(0, 0);
  }

  void answer_position_saved(bool by_position, bool at_cursor) override {
    if (by_position) {
      answer_row_ = args_.arg_row;
      answer_col_ = args_.arg_col;
    } else if (at_cursor) {
      answer_row_ = cursor_row_;
      answer_col_ = cursor_col_;
    } else {
      answer_row_ = depth_ > 0 ? kUnknown : text_row_;
      answer_col_ = text_col_;
    }
    answer_set_ = true;
  }

  void text_position_set() override {
    if (depth_ > 0) known = false;  // it moves the text position at a time not known here
    text_row_ = args_.arg_row - 1;
    text_col_ = args_.arg_col;
    move_to(args_.arg_row, args_.arg_col);
  }

  void room_made(int rows) override {
    if (depth_ > 0 || text_row_ == kUnknown) {
      known = false;
    } else {
      lowest = std::max(lowest, text_row_ + rows);
    }
  }

  // "pm" text, from `at` to the end of the line.
  void check_screen_text(int at) override {
    int row = cursor_row_, col = cursor_col_;
    write(line + at, row, col);
  }

  // What it runs later is followed where it is written, at places it names itself.
  void store_branch(const char* answer, int, int commands) override {
    answers_.push_back(static_cast<int>(std::strlen(answer)));
    if (commands >= 0) follow(commands);
  }
  void store_slot(int, int at) override { follow(at); }
  void store_sequence(int at) override { follow(at); }

  bool ask(int, bool sequence) override {
    int columns = kMaxTypedAnswer;
    if (sequence) {
      for (int length : answers_) columns += length + 1;
    }
    echo(cursor_row_, cursor_col_, columns);
    reset_question();
    return false;
  }

  void reset_question() override {
    answer_set_ = false;
    answers_.clear();
  }

  // The rest follows nothing: a slot's text is followed where it is stored.
  void report(int, bool, const char*) override {}
  bool run_slot(int) override { return false; }
  void show_slot(int) override {}
  bool switch_lesson(int, const char*, bool) override { return true; }
  bool branches_overflow() override { return false; }
  void expect_answer(const char*, int) override {}
  bool run_sequence_entry() override { return false; }
  void set_upcase(bool) override {}
  void delay_count_set(int, int, bool) override {}
  void delay_count_used() override {}

  // The stored text from `at` of the line under scan, with the cursor not known.
  void follow(int at) {
    RowState saved = state();
    cursor_row_ = kUnknown;
    command_line(line + at, depth_ + 1);
    restore(saved);
  }

  // One command line from its second character, each command through its row of the
  // command table; stops where the player would stop.
  void command_line(const char* text, int depth) {
    if (depth > kMaxNesting || text[0] == '\0') return;
    const char* outer_line = line;
    int16_t outer_index = index, outer_keyword_at = keyword_at;
    const char* outer_keyword = keyword;
    int outer_depth = depth_;
    line = text;
    index = 1;
    depth_ = depth;
    char token[kTextSize];
    for (;;) {
      int16_t next = next_token(line, index, token);
      if (next < 0) break;
      const CommandEntry* command = lookup_command(token);
      if (command == nullptr) break;  // the player stops there
      keyword_at = argument_at();
      keyword = command->keyword;
      index = next;
      CheckOutcome outcome = command->check(*this);
      if (outcome == CheckOutcome::kEndsLine || outcome == CheckOutcome::kLeavesAndEndsLine ||
          outcome == CheckOutcome::kFault) {
        break;
      }
    }
    line = outer_line;
    index = outer_index;
    keyword_at = outer_keyword_at;
    keyword = outer_keyword;
    depth_ = outer_depth;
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

  ScannedArgs args_{};  // where the scanners leave what they parse
  int depth_ = 0;       // stored texts being followed, one inside another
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
