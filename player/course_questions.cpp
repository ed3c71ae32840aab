// course_questions.cpp: a packed course's question lines, by the command table's keywords.
#include "player/course_questions.h"

#include <strings.h>

#include <cstring>

#include "base/charset.h"
#include "base/limits.h"
#include "base/text_stream.h"
#include "commands/dispatch.h"
#include "lessons/lesson_files.h"
#include "lessons/packed_course.h"
#include "lessons/tokens.h"

namespace lectern {

// Compares table entries rather than spellings, so a token counts as whatever command
// lookup_command resolves it to.
bool line_asks_question(const char* line) {
  // The scan starts at index 1, past the command mark, which in an empty line would lie beyond its
  // terminator.
  if (line[0] == '\0') return false;
  char token[kTextSize];
  const CommandEntry* ga = lookup_command("ga");
  const CommandEntry* gs = lookup_command("gs");
  const CommandEntry* pm = lookup_command("pm");
  const CommandEntry* smn = lookup_command("smn");
  for (int16_t index = 1; (index = next_token(line, index, token)) >= 0;) {
    const CommandEntry* command = lookup_command(token);
    if (command == ga || command == gs) return true;
    // What follows is text to these commands, so a later "ga" in the line is no question.
    if (command == pm || command == smn) return false;
  }
  return false;
}

std::vector<std::pair<std::string, int32_t>> course_question_lines(const unsigned char* block,
                                                                   size_t size) {
  std::vector<MemoryFile> files;
  for (size_t pos = 0; pos < size;) {
    MemoryFile file{};
    if (!read_packed_file(block, size, pos, file)) break;
    files.push_back(file);
  }
  bool escapes = false;  // a course with a character set stores some characters as pairs
  // Settled before any lesson is read, since the character set's file may come after lessons in
  // the block.
  for (const MemoryFile& f : files) escapes = escapes || strcasecmp(f.name, kCharsetFileName) == 0;
  std::vector<std::pair<std::string, int32_t>> lines;
  char text[kTextSize];
  for (const MemoryFile& f : files) {
    const size_t n = std::strlen(f.name);
    // At least one character must stand before the ".x".
    if (n < 3 || strcasecmp(f.name + n - 2, ".x") != 0) continue;
    TextStream stream{};
    stream_open_memory(stream, f.data, f.size);
    // Every line read counts, commands or not, as in the player's own line_number.
    for (int32_t number = 1; read_lesson_line(text, sizeof text, stream, escapes) >= 0; number++) {
      if (text[0] == ',' && line_asks_question(text)) {
        // For "capitals.x", n is 10 and the first 8 characters are kept; a line with several
        // questions is listed once.
        lines.emplace_back(std::string(f.name, n - 2), number);
      }
    }
    stream_close(stream);
  }
  return lines;
}

}  // namespace lectern
