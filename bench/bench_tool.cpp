// bench_tool.cpp: small helpers of the benchmark driver: stored lessons, config files, and
// the reference programs the player's figures are measured against.
//
//   bench_tool scramble < TEXT > NAME.x     stores lesson text (one lesson line per line)
//   bench_tool config ROWS CALIBRATION > config.lsn
//   bench_tool spin MS                      the old way of waiting: a counting loop that
//                                           polls for a key, for MS milliseconds
//   bench_tool marks MS...                  writes "@0@", waits MS, writes "@1@", ... as a
//                                           program that sleeps exactly would
//   bench_tool watch KIT DIR N              saves DIR/first.lesson N times as editors do
//                                           (a new file renamed over it) under KIT watch,
//                                           and prints the median and the longest time
//                                           from a save to its result line, in ms
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

int64_t now_us() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000;
}

// Each line: the byte c at position i is stored as (255 - c - i) mod 256, the newline byte
// raw, and a NUL after it.
int scramble() {
  static char in[1 << 16];
  static char out[1 << 17];
  size_t pos = 0;  // position within the current line
  size_t n;
  while ((n = std::fread(in, 1, sizeof in, stdin)) > 0) {
    size_t o = 0;
    for (size_t k = 0; k < n; k++) {
      unsigned char c = static_cast<unsigned char>(in[k]);
      if (c == '\n') {
        out[o++] = '\n';
        out[o++] = '\0';
        pos = 0;
      } else {
        out[o++] = static_cast<char>((255 - c - pos) & 0xFF);
        pos++;
      }
    }
    if (std::fwrite(out, 1, o, stdout) != o) return 1;
  }
  // A last line without its newline still ends with a NUL.
  if (pos > 0 && std::fputc('\0', stdout) == EOF) return 1;
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// Rows, two reserved bytes, the calibration word low byte first, four empty strings.
int config(int rows, int calibration) {
  unsigned char bytes[9] = {static_cast<unsigned char>(rows), 0, 0,
                            static_cast<unsigned char>(calibration & 0xFF),
                            static_cast<unsigned char>((calibration >> 8) & 0xFF)};
  return std::fwrite(bytes, 1, sizeof bytes, stdout) == sizeof bytes && std::fflush(stdout) == 0
             ? 0
             : 1;
}

// Counts passes and polls the keyboard without blocking, as a counting wait loop does.
int spin(int64_t ms) {
  int64_t end = now_us() + ms * 1000;
  volatile uint64_t passes = 0;
  while (now_us() < end) {
    for (int k = 0; k < 1000; k++) passes = passes + 1;
    pollfd p{0, POLLIN, 0};
    poll(&p, 1, 0);
  }
  std::printf("@done@\n");
  return 0;
}

int marks(int count, char** ms) {
  std::printf("@0@");
  std::fflush(stdout);
  for (int k = 0; k < count; k++) {
    int64_t us = std::atoll(ms[k]) * 1000;
    timespec ts{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    while (nanosleep(&ts, &ts) != 0) {
    }
    std::printf("@%d@", k + 1);
    std::fflush(stdout);
  }
  std::printf("\n");
  return 0;
}

// Reads from `fd` until a result line of lectern-kit watch; false at its end.
bool next_result(int fd, std::string& pending) {
  for (;;) {
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      bool result = pending.find("; check: ") < end;
      pending.erase(0, end + 1);
      if (result) return true;
    }
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    pending.append(buf, static_cast<size_t>(n));
  }
}

int watch(const char* kit, const std::string& dir, int saves) {
  int out[2];
  if (pipe(out) != 0) return 1;
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl(kit, kit, "watch", dir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string pending, source;
  if (!next_result(out[0], pending)) return 1;
  const std::string file = dir + "/first.lesson", temp = dir + "/first.lesson.new";
  if (FILE* f = std::fopen(file.c_str(), "rb")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) source.append(buf, n);
    std::fclose(f);
  }
  std::vector<int64_t> took;
  for (int i = 0; i < saves; i++) {
    // Each save changes the text, a line more or less at its end.
    std::string text = i % 2 == 0 ? source + "&\n" : source;
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) return 1;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    int64_t saved = now_us();
    if (std::rename(temp.c_str(), file.c_str()) != 0 || !next_result(out[0], pending)) return 1;
    took.push_back(now_us() - saved);
    usleep(50000);  // apart, as saves are
  }
  kill(child, SIGINT);
  waitpid(child, nullptr, 0);
  std::sort(took.begin(), took.end());
  std::printf("%.1f %.1f\n", static_cast<double>(took[took.size() / 2]) / 1000.0,
              static_cast<double>(took.back()) / 1000.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "scramble") == 0) return scramble();
  if (argc == 4 && std::strcmp(argv[1], "config") == 0) {
    return config(std::atoi(argv[2]), std::atoi(argv[3]));
  }
  if (argc == 3 && std::strcmp(argv[1], "spin") == 0) return spin(std::atoll(argv[2]));
  if (argc >= 3 && std::strcmp(argv[1], "marks") == 0) return marks(argc - 2, argv + 2);
  if (argc == 5 && std::strcmp(argv[1], "watch") == 0 && std::atoi(argv[4]) > 0) {
    return watch(argv[2], argv[3], std::atoi(argv[4]));
  }
  std::fprintf(stderr,
               "usage: bench_tool scramble | config ROWS CALIBRATION | spin MS | marks MS... | "
               "watch KIT DIR N\n");
  return 2;
}
