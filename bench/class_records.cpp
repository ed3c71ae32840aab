// class_records.cpp: a class of distinct demo play records for the report benchmark: each
// learner's answers, pauses and stop drawn from a seeded generator, each record written as
// the page's "Save my record" writes it.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kit/course/course.h"
#include "kit/course/course_block.h"
#include "kit/course/file_io.h"
#include "kit/play/headless_play.h"
#include "kit/play/play_record.h"

namespace {

using Choices = std::vector<std::vector<const char*>>;  // ways to answer: each a run of answers

// How learners answer each question of the demo, with the right answer last in each way.
const Choices kFrance = {{"paris"},
                         {"paris"},
                         {"Paris"},
                         {"london", "paris"},
                         {"pari", "paris"},
                         {"lyon"},
                         {"marseille", "paris"},
                         {"parsi", "paris"},
                         {"pariss", "paris"}};
const Choices kJapan = {
    {"tokyo"},          {"tokyo"},          {"edo"},           {"kyoto", "paris", "tokyo"},
    {"osaka", "tokyo"}, {"tokio", "tokyo"}, {"toyko", "tokyo"}};
const Choices kContinents = {{"asia", "africa", "north america"},
                             {"asia", "asia", "europe", "africa", "north america"},
                             {"asai", "asia", "afrika", "africa", "north america"},
                             {"asia", "africa", "america", "north america"}};
const Choices kOceans = {{"pacific", "atlantic", "indian", "southern", "arctic"},
                         {"pacific", "atlantic ocean", "mars", "indian", "done"},
                         {"pacifc", "atlantik", "indien", "done"},
                         {"arctic ocean", "southern", "done"}};

void pick_run(std::mt19937& rng, const Choices& choices, std::vector<std::string>& lines) {
  const auto& run = choices[rng() % choices.size()];
  for (const char* answer : run) lines.push_back(std::string(answer) + "\\n");
}

// The key script of learner `k`: its answers a line each, pauses among them, and for some
// a stop before the end.
std::string learner_keys(unsigned k) {
  std::mt19937 rng(k * 2654435761u + 17);
  std::vector<std::string> lines;
  lines.push_back(rng() % 50 == 0 ? "n" : "y");
  pick_run(rng, kFrance, lines);
  // A remedy visit returns to the first question: it is asked again.
  if (lines.back() == "lyon\\n") lines.push_back("paris\\n");
  pick_run(rng, kJapan, lines);
  lines.push_back(rng() % 4 == 0 ? "nx\\bile" : "nile");
  pick_run(rng, kContinents, lines);
  pick_run(rng, kOceans, lines);
  if (lines.back() != "done\\n") lines.push_back("done\\n");
  // One in six stops somewhere before the end: a play saved unfinished.
  if (rng() % 6 == 0) lines.resize(1 + rng() % (lines.size() - 1));
  std::string script;
  for (const std::string& line : lines) {
    auto pause = rng() % 40;
    if (pause < 30) script += "{wait " + std::to_string(pause % 20 + 1) + "}";
    if (pause == 39) script += "{wait 400}";  // a learner who walked away for a while
    script += line + "\n";
  }
  return script;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: class_records COURSE_DIR OUT_DIR COUNT\n";
    return 2;
  }
  const std::string dir = argv[1], out = argv[2];
  const long count = std::strtol(argv[3], nullptr, 10);
  lectern::Course course;
  std::string error, block;
  std::ostringstream err;
  lectern::CourseFiles files;
  if (!lectern::load_course_dir(dir, course, error) ||
      !lectern::pack_course_block(course, dir, block, err) || !files.load(dir, error)) {
    std::cerr << dir << ": " << error << err.str() << "\n";
    return 1;
  }
  const std::string fingerprint = lectern::block_fingerprint(block);
  for (long k = 0; k < count; k++) {
    lectern::PlayRecord record;
    record.keys = learner_keys(static_cast<unsigned>(k));
    lectern::ScoreObserver score;
    lectern::PlayResult played = lectern::play_headless(files, record.keys, &score);
    char name[32];
    std::snprintf(name, sizeof name, "Learner %05ld", k + 1);
    record.fingerprint = fingerprint;
    record.name = name;
    record.status = played.status;
    record.message = played.message;
    record.matched = score.matched;
    record.asked = score.asked;
    char file[64];
    std::snprintf(file, sizeof file, "/learner-%05ld.record", k + 1);
    if (!lectern::replace_file(out + file, lectern::play_record_text(record), error)) {
      std::cerr << out << file << ": " << error << "\n";
      return 1;
    }
  }
  return 0;
}
