// record_file.cpp: the size check before a record is read, and the record as written.
#include "kit/play/record_file.h"

#include <sys/stat.h>

#include "base/limits.h"
#include "kit/course/file_io.h"

namespace lectern {

bool read_record_text(const std::string& file, std::string& text, std::string& problem) {
  struct stat st;
  if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kMaxRecordBytes) {
    problem = "larger than " + std::to_string(kMaxRecordBytes >> 20) +
              " MiB, the most a play record holds";
    return false;
  }
  std::string error;
  if (!read_whole_file(file, text, error)) {
    problem = "cannot read: " + error;
    return false;
  }
  return true;
}

bool read_record_file(const std::string& file, PlayRecord& record, std::string& problem) {
  std::string text;
  if (!read_record_text(file, text, problem)) return false;
  if (read_play_record(text, record, problem)) return true;
  {
    std::string as_written = record_as_written(text);
    if (as_written == text) {
      problem.insert(0, "damaged: ");
      return false;
    }
    text.swap(as_written);  // the text as received goes here, so that two copies at most are held
  }
  std::string ignored;
  if (read_play_record(text, record, ignored)) {
    problem.clear();
    return true;
  }
  problem.insert(0, "damaged: ");
  return false;
}

}  // namespace lectern
