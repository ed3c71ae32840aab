// lsp_command.cpp: lectern-kit lsp, the language server on standard input and output.
#include <unistd.h>

#include "kit/cli/subcommands.h"
#include "kit/lsp/lsp_server.h"

namespace lectern {

// Connects the language server to lectern-kit's table of sub-commands. The arguments are read
// against the row's options first, so an unknown option ends with a usage error before the server
// starts.
static const char kLspHelp[] =
    "Usage: lectern-kit lsp [--stdio]\n"
    "Runs a Language Server Protocol server on standard input and output for an editor:\n"
    "the findings of check as you type, go to definition, references and rename of lessons\n"
    "and message slots, an outline, hover help on commands and screen text, completion, and\n"
    "code lenses with the tests' coverage and a class report's results (the setting\n"
    "reportFolder names the report's folder). editors/ has the settings for Neovim and VS\n"
    "Code. --stdio is accepted for clients that pass it.\n";

// The server gets the raw descriptors, not `out`, and its return value becomes the exit status.
// `--stdio` changes nothing, so `parsed` goes unread.
static int lsp_work(const KitArgs& /*parsed*/, std::ostream& /*out*/, std::ostream& /*err*/) {
  return run_language_server(STDIN_FILENO, STDOUT_FILENO);
}

extern const Subcommand kLspCommand = {
    .name = "lsp",
    .summary = "a language server for editors (LSP on standard input and output)",
    .help = kLspHelp,
    .options = {{"--stdio"}},
    .run = lsp_work,
};

}  // namespace lectern
