// test_command_checks.cpp: every row of the command table checked as it runs.
#include <gtest/gtest.h>

#include <sstream>

#include "base/messages.h"
#include "commands/dispatch.h"
#include "course_fixture.h"
#include "kit/cli/subcommands.h"
#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

// The faults the text of a lesson shows, whatever the learner types: the checker is to
// report each of them, at its line and in the player's words.
bool shown_by_the_text(const std::string& message) {
  for (const char* words :
       {kMsgInvalidCommand, kMsgNoFileName, kMsgCantOpenFile, kMsgIncorrectControl,
        kMsgNoAnswerString, kMsgNoMessageNumber, kMsgMessageNumberTooLarge,
        kMsgMessageNumberNegative, kMsgNoNumberOfSpaces, kMsgNoCursorPosition, kMsgNoDelayValue,
        kMsgNoTimeoutValue, kMsgNoSequenceValue, kMsgColumnTooLarge, kMsgLineNumberTooLarge}) {
    std::string start = std::string(words).substr(0, std::string(words).find('%'));
    if (message.compare(0, start.size(), start) == 0) return true;
  }
  return false;
}

TEST(CommandChecks, EachCommandsCheckFindsTheFaultsItsRunMeets) {
  // Every keyword of the table with each shape of argument: none, numbers in and out of
  // range, positions off the screen, a name, text.
  const char* const shapes[] = {"",         " [5]",     " [99]",        " [-1]",
                                " (3,4)",   " (99,0)",  " (0,99)",      " (3,",
                                " nowhere", " \"A\" e", " [1] nowhere", " x ^"};
  for (const CommandEntry& command : kCommandTable) {
    for (const char* shape : shapes) {
      std::string text = std::string(",") + command.keyword + shape + "\n,e\n";
      SCOPED_TRACE(text);
      testing::Course played;
      played.lesson("first", text).run();
      std::string message = played.message();
      if (played.status() != kStatusFault) continue;
      ASSERT_GE(message.size(), 2u);
      message = message.substr(1, message.size() - 2);  // between its two newlines
      if (!shown_by_the_text(message)) continue;

      ScratchDir dir;
      dir.write("config.lsn", config_25_rows());
      dir.write("first.lesson", text);
      std::ostringstream out, err;
      run_subcommand(kCheckCommand, {dir.path()}, out, err);
      std::string found = dir.relative(out.str());
      EXPECT_NE(found.find("first.lesson:1:"), std::string::npos) << found;
      EXPECT_NE(found.find(": error: " + message), std::string::npos)
          << "the player said: " << message << "\nthe checker said:\n"
          << found;
    }
  }
}

}  // namespace
}  // namespace lectern::kit_test
