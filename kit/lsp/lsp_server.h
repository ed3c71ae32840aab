// lsp_server.h: lectern-kit lsp, a language server for lesson sources built on the checker.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace lectern {

// The server's side of one session: the messages it is given and those it sends. Time is
// passed in (milliseconds from any start), so that tests drive the debounce themselves.
class LspServer {
 public:
  // `send` takes each message body the server writes, in order.
  explicit LspServer(std::function<void(const std::string&)> send);
  ~LspServer();
  LspServer(const LspServer&) = delete;
  LspServer& operator=(const LspServer&) = delete;

  // Handles one message body received at `now`: a request is answered (with its result or
  // the protocol's error), a notification acted on. Never throws.
  void handle(const std::string& body, int64_t now);
  // A frame that could not be read: answered with a parse error.
  void bad_frame(const std::string& why);
  // When tick must next be called, or -1 when nothing waits.
  int64_t next_deadline() const;
  // Publishes the diagnostics whose debounce has run out by `now`.
  void tick(int64_t now);
  // True after "exit"; the status the program ends with (0 only after "shutdown").
  bool exited() const;
  int exit_status() const;
  // The milliseconds the last check took, for the benchmark.
  double last_check_ms() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Runs the server on the descriptors until "exit" or until the client's end closes;
// returns the exit status (1 when the client went away without "shutdown").
int run_language_server(int in_fd, int out_fd);

}  // namespace lectern
