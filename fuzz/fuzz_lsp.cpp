// fuzz_lsp.cpp: the language server's framing and JSON reading, on bytes as a client sends
// them: whole and in pieces, each message handled by the server.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/lsp/lsp_frame.h"
#include "kit/lsp/lsp_server.h"

namespace {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

// The bodies (and bad frames) read from `data` fed `piece` bytes at a time.
std::vector<std::string> read_frames(const uint8_t* data, size_t size, size_t piece) {
  lectern::FrameReader reader;
  std::vector<std::string> out;
  for (size_t at = 0; at < size; at += piece) {
    size_t n = size - at < piece ? size - at : piece;
    reader.feed(reinterpret_cast<const char*>(data) + at, n);
    std::string body, error;
    for (lectern::FrameStatus st;
         (st = reader.next(body, error)) != lectern::FrameStatus::kNeedMore;) {
      require(st == lectern::FrameStatus::kMessage || !error.empty(), "a bad frame says why");
      out.push_back(st == lectern::FrameStatus::kMessage ? "M" + body : "B");
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> whole = read_frames(data, size, size == 0 ? 1 : size);
  // Messages whole are the same read in pieces; bad frames may be told in more steps.
  std::vector<std::string> pieces = read_frames(data, size, 3);
  std::vector<std::string> a, b;
  for (const std::string& m : whole) {
    if (m[0] == 'M') a.push_back(m);
  }
  for (const std::string& m : pieces) {
    if (m[0] == 'M') b.push_back(m);
  }
  require(a == b, "the same messages, read in pieces");

  // Every message is answered or let be; a file URI names no file here, so the server reads
  // nothing from the disk.
  int sent = 0;
  lectern::LspServer server([&](const std::string& body) {
    require(!body.empty() && body[0] == '{', "the server sends JSON objects");
    sent++;
  });
  int64_t now = 0;
  for (std::string m : a) {
    for (size_t at; (at = m.find("file:")) != std::string::npos;) m.replace(at, 5, "fuzz:");
    server.handle(m.substr(1), now += 10);
    server.tick(now);
    if (server.exited()) break;
  }
  return 0;
}
