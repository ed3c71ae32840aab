// test_kit_dir.h: a scratch course directory and a way to run lectern-kit on it.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "kit/course/file_io.h"
#include "kit/formats/pack_unpack.h"
#include "kit/formats/path_names.h"

namespace lectern::kit_test {

// A directory under /tmp, removed with everything in it at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    char templ[] = "/tmp/lectern-kit-XXXXXX";
    if (mkdtemp(templ) == nullptr) ADD_FAILURE() << "no scratch directory";
    path_ = templ;
  }
  ~ScratchDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& data) const {
    std::ofstream(*this / name, std::ios::binary) << data;
  }
  bool exists(const std::string& name) const { return access((*this / name).c_str(), F_OK) == 0; }
  std::string read(const std::string& name) const {
    std::string data, error;
    EXPECT_TRUE(read_whole_file(*this / name, data, error)) << name << ": " << error;
    return data;
  }
  // `text` with every mention of this directory taken out, so that paths read short.
  std::string relative(std::string text) const {
    for (size_t at; (at = text.find(path_ + "/")) != std::string::npos;) {
      text.erase(at, path_.size() + 1);
    }
    return text;
  }

 private:
  std::string path_;
};

// Writes beside each source of `files` (name to text) that packs its stored lesson, as an
// author has a course after lectern-kit pack, so that checks of it are not of sources
// without their .x; files that hold stored lessons of their own are left as they are.
inline void pack_sources_beside(const ScratchDir& dir,
                                const std::map<std::string, std::string>& files) {
  for (const auto& [name, text] : files) {
    if (name.size() > 2 && name.compare(name.size() - 2, 2, ".x") == 0) return;
  }
  for (const auto& [name, text] : files) {
    if (name.size() < 7 || name.compare(name.size() - 7, 7, ".lesson") != 0) continue;
    Conversion packed = pack_lesson(text);
    if (packed.ok()) dir.write(name.substr(0, name.size() - 7) + ".x", packed.output);
  }
}

// The config.lsn of a 25-row screen whose delay unit is 1001 passes (calibration 250).
inline std::string config_25_rows() {
  return std::string("\x19\0\0\xfa\0\0\0\0\0", 9);
}
// The commonest terminal's rows: a course that fits them draws no warning of its rows.
inline std::string config_24_rows() {
  return std::string("\x18\0\0\xfa\0\0\0\0\0", 9);
}

// What running lectern-kit with `args` (a shell word list) wrote to standard output and to
// standard error, and its exit status.
struct Ran {
  std::string out;
  std::string err;
  int status;
  std::string all() const { return out + err; }
};
// `kit` is the program to run: an installed lectern-kit, say.
inline Ran run_kit_at(const std::string& kit, const std::string& args) {
  char err_file[] = "/tmp/lectern-kit-err-XXXXXX";
  int err_fd = mkstemp(err_file);
  Ran ran{"", "", -1};
  if (err_fd < 0) return ran;
  close(err_fd);
  std::string command = "'" + kit + "' " + args + " 2>" + err_file;
  FILE* p = popen(command.c_str(), "r");
  if (p != nullptr) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) ran.out.append(buf, n);
    int status = pclose(p);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string error;
  read_whole_file(err_file, ran.err, error);
  unlink(err_file);
  return ran;
}
// What a shell `command` wrote to standard output, and its exit status (-1 when it did not
// exit); standard error is wherever the command sends it.
inline Ran run_command(const std::string& command) {
  Ran ran{"", "", -1};
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return ran;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) ran.out.append(buf, n);
  int status = pclose(p);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}
// Skips the test when the shell `check` fails (a tool it needs is not installed), but fails
// it as root, where make test installs every tool a test uses.
#define LECTERN_NEEDS_TOOLS(check, what)                                                    \
  if (run_command(check).status != 0) {                                                     \
    if (geteuid() == 0) FAIL() << what << " missing, though make test installs it as root"; \
    GTEST_SKIP() << what << " missing";                                                     \
  }
// `env` is a list of NAME=VALUE words for the environment, or "".
inline Ran run_kit_with_env(const std::string& env, const std::string& args) {
  return run_kit_at("env", env + std::string(LECTERN_BINARY_DIR) + "/lectern-kit " + args);
}
inline Ran run_kit(const std::string& args) {
  return run_kit_with_env("", args);
}

// The site files of `make web` in `from`, stood in for by small ones ("/* NAME */"), with
// the list of them (web/site_files.txt) that lectern-kit web reads.
inline void fake_site_files(const ScratchDir& from) {
  std::string list, error;
  EXPECT_TRUE(
      read_whole_file(std::string(LECTERN_SOURCE_DIR) + "/web/site_files.txt", list, error));
  from.write("site_files.txt", list);
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string name, kind;
    if (line[0] != '#' && fields >> name >> kind && kind != "course") {
      from.write(name, "/* " + name + " */\n");
    }
  }
}

}  // namespace lectern::kit_test
