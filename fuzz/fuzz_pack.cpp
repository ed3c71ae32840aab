// fuzz_pack.cpp: lectern-kit pack and unpack, each followed by the other, must round-trip.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/charset.h"
#include "kit/formats/pack_unpack.h"

namespace {

void require(bool ok, const char* what, std::string_view input) {
  if (ok) return;
  std::fprintf(stderr, "broken promise: %s (input of %zu bytes)\n", what, input.size());
  std::abort();
}

std::vector<std::string> texts(const std::vector<lectern::LessonLine>& lines) {
  std::vector<std::string> out;
  for (const lectern::LessonLine& line : lines) out.push_back(line.text);
  return out;
}

bool has_warnings(const lectern::Conversion& c) {
  for (const lectern::Diagnostic& d : c.diagnostics) {
    if (!d.is_error) return true;
  }
  return false;
}

std::string_view without_byte_order_mark(std::string_view source) {
  return source.substr(0, 3) == "\xEF\xBB\xBF" ? source.substr(3) : source;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);

  // The input as lesson source: what pack stores is read back by the player as the source
  // lines, and unpacking it gives a source that packs to the very same bytes.
  lectern::Conversion packed = lectern::pack_lesson(input);
  if (packed.ok()) {
    std::vector<std::string> source_lines = texts(lectern::parse_lesson_source(input));
    require(texts(lectern::read_stored_lines(packed.output)) == source_lines,
            "the player reads what was packed", input);
    lectern::Conversion unpacked = lectern::unpack_lesson(packed.output);
    require(unpacked.ok() && !has_warnings(unpacked), "a packed lesson unpacks cleanly", input);
    require(texts(lectern::parse_lesson_source(unpacked.output)) == source_lines,
            "unpack gives the packed lines back", input);
    lectern::Conversion repacked = lectern::pack_lesson(unpacked.output);
    require(repacked.ok() && repacked.output == packed.output, "pack of unpack is the same file",
            input);
    // The marks pack found, given to unpack, end the same lines again.
    const lectern::Marks marks{packed.marks};
    lectern::Conversion marked = lectern::unpack_lesson(packed.output, nullptr, &marks, "");
    lectern::Conversion remarked = lectern::pack_lesson(marked.output);
    require(remarked.output == packed.output && remarked.marks.size() == packed.marks.size() &&
                std::equal(remarked.marks.begin(), remarked.marks.end(), packed.marks.begin(),
                           [](const lectern::Mark& a, const lectern::Mark& b) {
                             return a.kind == b.kind && a.line == b.line;
                           }),
            "unpack gives the marks back", input);
  } else {
    require(packed.output.empty(), "a refused source writes nothing", input);
  }

  // The input as a stored lesson: unpack never fails, and when it warns of nothing, packing
  // its source gives a file that the player reads line for line as the original.
  lectern::Conversion unpacked = lectern::unpack_lesson(input);
  require(unpacked.ok(), "unpack takes any stored bytes", input);
  if (!has_warnings(unpacked)) {
    lectern::Conversion repacked = lectern::pack_lesson(unpacked.output);
    require(repacked.ok(), "an unpacked lesson packs again", input);
    require(texts(lectern::read_stored_lines(repacked.output)) ==
                texts(lectern::read_stored_lines(input)),
            "the repacked lesson reads as the original", input);
  }

  // The input as UTF-8 source of a course in a character set (the set chosen by its
  // length): what packs unpacks to a source that packs to the same bytes, and the player
  // reads as many lines as the source has. An editor's byte order mark is no text there, so
  // a file of the mark alone is an empty lesson.
  const lectern::Charset* set =
      lectern::charset_at(static_cast<int>(size % lectern::kCharsetCount));
  lectern::Conversion in_set = lectern::pack_lesson(input, set);
  if (in_set.ok()) {
    lectern::Conversion back = lectern::unpack_lesson(in_set.output, set);
    require(back.ok() && !has_warnings(back), "a lesson in a set unpacks cleanly", input);
    lectern::Conversion again = lectern::pack_lesson(back.output, set);
    require(again.ok() && again.output == in_set.output, "pack of unpack is the same, in a set",
            input);
    require(lectern::read_stored_lines(in_set.output, set).size() ==
                lectern::parse_lesson_source(without_byte_order_mark(input)).size(),
            "the player reads every line of a lesson in a set", input);
  }
  return 0;
}
