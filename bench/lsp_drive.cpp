// lsp_drive.cpp: drives lectern-kit lsp through its protocol, as an editor does, and times
// the check behind each diagnostic and the server's memory over many edits.
// Usage: lsp_drive KIT LESSON_FILE EDITS   prints "check_ms MEDIAN MAX" and
// "rss_kb AFTER_FIRST_TENTH AFTER_ALL".
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The debounce the server waits after the last change before it checks: the time from an
// edit to its diagnostics, less this, is the check and its answer.
constexpr double kQuiet = 50.0;

int to_server = -1, from_server = -1;
pid_t server = -1;
std::string pending;

std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 32) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

void send(const std::string& body) {
  std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  for (size_t at = 0; at < framed.size();) {
    ssize_t n = write(to_server, framed.data() + at, framed.size() - at);
    if (n <= 0) {
      std::fprintf(stderr, "lsp_drive: the server stopped reading\n");
      std::exit(1);
    }
    at += static_cast<size_t>(n);
  }
}

// Reads messages until one holds `needle`; false after `ms` without one.
bool wait_for(const std::string& needle, int ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  char buf[65536];
  while (true) {
    size_t at = pending.find(needle);
    if (at != std::string::npos) {
      // Everything up to the message after it is taken.
      size_t next = pending.find("Content-Length", at);
      pending.erase(0, next == std::string::npos ? pending.size() : next);
      return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) return false;
    pollfd fd = {from_server, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    ssize_t n = read(from_server, buf, sizeof buf);
    if (n <= 0) return false;
    pending.append(buf, static_cast<size_t>(n));
  }
}

long rss_kb() {
  std::ifstream in("/proc/" + std::to_string(server) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

std::string change(const std::string& uri, int version, int line, const std::string& text) {
  return "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didChange\",\"params\":{\"textDocument\":"
         "{\"uri\":" +
         json_string(uri) + ",\"version\":" + std::to_string(version) +
         "},\"contentChanges\":[{\"range\":{\"start\":{\"line\":" + std::to_string(line) +
         ",\"character\":0},\"end\":{\"line\":" + std::to_string(line) +
         ",\"character\":0}},\"text\":" + json_string(text) + "}]}}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: lsp_drive KIT LESSON_FILE EDITS\n");
    return 2;
  }
  const std::string kit = argv[1];
  std::string path = argv[2];
  if (path[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return 1;
    path = std::string(cwd) + "/" + path;
  }
  const int edits = std::atoi(argv[3]);
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string uri = "file://" + path;

  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return 1;
  server = fork();
  if (server == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    close(in_pipe[1]);
    close(out_pipe[0]);
    execl(kit.c_str(), kit.c_str(), "lsp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  to_server = in_pipe[1];
  from_server = out_pipe[0];
  signal(SIGPIPE, SIG_IGN);

  send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
  if (!wait_for("\"capabilities\"", 10000)) return 1;
  send(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
  send(
      "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":{\"textDocument\":{"
      "\"uri\":" +
      json_string(uri) +
      ",\"languageId\":\"lesson\",\"version\":1,\"text\":" + json_string(text.str()) + "}}}");
  if (!wait_for("publishDiagnostics", 60000)) return 1;

  // Timed edits: one at a time, each answered before the next. An edit adds a text line
  // and the next takes it away again, so the lesson stays the size it was.
  std::vector<double> times;
  int version = 1;
  for (int i = 0; i < 40; i++) {
    auto t0 = std::chrono::steady_clock::now();
    send(change(uri, ++version, 1, i % 2 == 0 ? "Added line\n" : ""));
    if (i % 2 == 1) {
      // Taking the line back out: a range over it.
      send(
          "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didChange\",\"params\":{"
          "\"textDocument\":{\"uri\":" +
          json_string(uri) + ",\"version\":" + std::to_string(++version) +
          "},\"contentChanges\":[{\"range\":{\"start\":{\"line\":1,\"character\":0},\"end\":{"
          "\"line\":2,\"character\":0}},\"text\":\"\"}]}}");
    }
    if (!wait_for("publishDiagnostics", 60000)) return 1;
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    times.push_back(std::max(0.0, ms - kQuiet));
  }
  std::sort(times.begin(), times.end());
  std::printf("check_ms %.1f %.1f\n", times[times.size() / 2], times.back());

  // Many edits, in bursts that each end with its diagnostics, the memory read after a
  // tenth of them and after all.
  long first = 0;
  for (int i = 0; i < edits; i++) {
    bool add = i % 2 == 0;
    if (add) {
      send(change(uri, ++version, 1, "Edit " + std::to_string(i) + "\n"));
    } else {
      send(
          "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didChange\",\"params\":{"
          "\"textDocument\":{\"uri\":" +
          json_string(uri) + ",\"version\":" + std::to_string(++version) +
          "},\"contentChanges\":[{\"range\":{\"start\":{\"line\":1,\"character\":0},\"end\":{"
          "\"line\":2,\"character\":0}},\"text\":\"\"}]}}");
    }
    if (i % 100 == 99 && !wait_for("publishDiagnostics", 60000)) return 1;
    if (i + 1 == edits / 10) first = rss_kb();
  }
  wait_for("publishDiagnostics", 2000);
  long last = rss_kb();
  std::printf("rss_kb %ld %ld\n", first, last);
  send(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
  send(R"({"jsonrpc":"2.0","method":"exit"})");
  int status = 0;
  waitpid(server, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
