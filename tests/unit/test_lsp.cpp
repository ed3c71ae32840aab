// test_lsp.cpp: lectern-kit lsp driven by scripted JSON-RPC transcripts, in the process and
// through its standard input and output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "kit/lsp/command_docs.h"
#include "kit/lsp/lsp_frame.h"
#include "kit/lsp/lsp_server.h"
#include "kit/lsp/question_rates.h"
#include "test_kit_dir.h"

namespace lectern {
namespace {

using kit_test::ScratchDir;
using nlohmann::json;

// A session with the server in the process: what it sent, and requests by id.
struct Session {
  // Holds everything in the order it was sent and is never cleared, so checks may look back over
  // the whole session. It is declared before the server because the server's callback writes to
  // it.
  std::vector<json> sent;
  // The callback captures this, so a Session has to stay where it was built; a copy's server would
  // still append to the first object's list. A body that is not valid JSON makes parse throw and
  // fails the test.
  LspServer server{[this](const std::string& body) { sent.push_back(json::parse(body)); }};
  // A clock the test moves by hand and passes to handle() and tick(), so the debounce is tested
  // without sleeping.
  int64_t now = 0;
  int next_id = 1;

  // The reply is expected by the time handle() returns, and it is found by id among all messages
  // sent so far. If there is none the result is a null json, on which a lookup such as
  // ["error"]["code"] yields null, so the caller's comparison fails without an exception.
  json request(const std::string& method, const json& params) {
    int id = next_id++;
    server.handle(
        json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump(), now);
    for (const json& m : sent) {
      // Notifications carry no id, and reading a missing key of a const json is undefined, so
      // contains() has to come first.
      if (m.contains("id") && m["id"] == id) return m;
    }
    return nullptr;
  }
  void notify(const std::string& method, const json& params) {
    server.handle(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump(), now);
  }
  // The last diagnostics published for `uri` once the debounce has run out.
  json diagnostics(const std::string& uri) {
    // The step is larger than the 100 within which the debounce test expects the next deadline, so
    // a pending check is due at this tick.
    now += 200;
    server.tick(now);
    // Later publications overwrite earlier ones. The result stays null if nothing was published
    // for the file, which differs from the empty array published for a file without findings.
    json last = nullptr;
    for (const json& m : sent) {
      if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri) {
        last = m["params"]["diagnostics"];
      }
    }
    return last;
  }
  void open(const std::string& uri, const std::string& text) {
    notify("textDocument/didOpen",
           {{"textDocument",
             {{"uri", uri}, {"languageId", "lesson"}, {"version", 1}, {"text", text}}}});
  }
  void initialize(const json& capabilities = json::object()) {
    json r = request("initialize", {{"capabilities", capabilities}});
    // A failed ASSERT leaves only this helper: the initialized notification is skipped, but the
    // calling test goes on.
    ASSERT_TRUE(r.contains("result")) << r;
    notify("initialized", json::object());
  }
};

json at(const std::string& uri, int line, int character) {
  // Lines and characters count from 0, as the protocol has it, while the messages shown to users
  // count lines from 1.
  return {{"textDocument", {{"uri", uri}}},
          {"position", {{"line", line}, {"character", character}}}};
}

// A rename of what stands at line 5, character 4 of `uri` (the "g next" of TwoLessons).
json renaming(const std::string& uri, const std::string& name) {
  json p = at(uri, 5, 4);
  p["newName"] = name;
  return p;
}

// A two-lesson course: first asks a question whose wrong-answer slot is stored in first
// and run in next, which "g" reaches.
struct TwoLessons {
  ScratchDir dir;
  std::string first =
      ",smn [3] pm (20,0) Try again\n"
      "Which river?\n"
      ",i \"NILE\" g next\n"
      ",i \"NIL\" pm Almost\n"
      ",ga (10,0) [3]\n"
      ",g next\n";
  std::string next = "Next lesson\n,ex [3]\n,e\n";
  // The course is complete on disk, both sources and packed files, before a server looks at it.
  // Tests that open only first.lesson depend on this, since next must then be found from the
  // directory.
  TwoLessons() {
    dir.write("config.lsn", kit_test::config_25_rows());
    dir.write("first.lesson", first);
    dir.write("next.lesson", next);
    kit_test::pack_sources_beside(dir, {{"first.lesson", first}, {"next.lesson", next}});
  }
  std::string uri(const std::string& file) const { return "file://" + (dir / file); }
};

TEST(LspFrame, CutsMessagesFromAnyPiecesAndDropsBadHeaders) {
  FrameReader r;
  std::string body, error;
  std::string two = frame_message("{\"a\":1}") + frame_message("[]");
  // Feeding single bytes cuts the input at each possible place, inside the headers, the blank line
  // and the bodies.
  for (char c : two) r.feed(&c, 1);
  ASSERT_EQ(r.next(body, error), FrameStatus::kMessage);
  EXPECT_EQ(body, "{\"a\":1}");
  ASSERT_EQ(r.next(body, error), FrameStatus::kMessage);
  EXPECT_EQ(body, "[]");
  EXPECT_EQ(r.next(body, error), FrameStatus::kNeedMore);
  // No length, a length that is not a number, one past the bound: each dropped, and the
  // message after each still read.
  for (std::string bad :
       {std::string("Content-Type: x\r\n\r\n"), std::string("Content-Length: 1x\r\n\r\nxx"),
        std::string(5000, 'h'), std::string("Content-Length: 99999999999\r\n\r\n")}) {
    // The same reader serves all the cases, so each one starts with whatever the one before left
    // behind. The huge length has to come last, because it swallows the bytes that follow it.
    r.feed(bad.data(), bad.size());
    std::string ok = frame_message("{}");
    r.feed(ok.data(), ok.size());
    ASSERT_EQ(r.next(body, error), FrameStatus::kBad) << bad.substr(0, 40);
    // Without a usable length the reader cannot tell that xx is a body, so more than one bad
    // result may follow. The loop stops at the first other status.
    while (bad.find("1x") != std::string::npos && r.next(body, error) == FrameStatus::kBad) {
    }
    if (bad.find("99999") != std::string::npos) {
      // The body it announces never comes: the bytes after it are dropped as its body.
      continue;
    }
    // For the 1x case the loop above has already made this call, so asking again would go one step
    // too far.
    if (bad.find("1x") == std::string::npos) {
      ASSERT_EQ(r.next(body, error), FrameStatus::kMessage) << bad.substr(0, 40);
    }
    EXPECT_EQ(body, "{}");
  }
}

TEST(LspSession, DiagnosticsAreCheckFindingsWithCodesAfterTheDebounce) {
  TwoLessons c;
  Session s;
  s.initialize();
  s.open(c.uri("first.lesson"), c.first);
  // Nothing before the debounce runs out.
  s.server.tick(s.now + 10);
  // The single message is the reply to initialize.
  EXPECT_TRUE(s.sent.size() == 1) << s.sent.back();
  EXPECT_LE(s.server.next_deadline(), s.now + 100);
  EXPECT_EQ(s.diagnostics(c.uri("first.lesson")), json::array());
  // An unsaved edit: a misspelt lesson and a column past the screen.
  s.notify(
      "textDocument/didChange",
      {{"textDocument", {{"uri", c.uri("first.lesson")}, {"version", 2}}},
       {"contentChanges",
        {{{"range",
           {{"start", {{"line", 5}, {"character", 3}}}, {"end", {{"line", 5}, {"character", 7}}}}},
          {"text", "nxet"}},
         {{"range",
           {{"start", {{"line", 4}, {"character", 8}}}, {"end", {{"line", 4}, {"character", 9}}}}},
          {"text", "99"}}}}});
  json d = s.diagnostics(c.uri("first.lesson"));
  ASSERT_EQ(d.size(), 2u) << d;
  EXPECT_EQ(d[0]["message"], "column number too large: 99");
  EXPECT_EQ(d[0]["code"], "column-number-too-large");
  // The edit turned (10,0) into (10,99) at character 8, but the finding starts at character 4, the
  // opening parenthesis of the position.
  EXPECT_EQ(d[0]["range"]["start"], json({{"line", 4}, {"character", 4}}));
  EXPECT_EQ(d[1]["message"], "can't open file nxet.x (did you mean next?)");
  EXPECT_EQ(d[1]["code"], "cant-open-file");
  EXPECT_EQ(d[1]["severity"], 1);
  EXPECT_EQ(d[1]["range"]["start"], json({{"line", 5}, {"character", 3}}));
  EXPECT_NE(d[1]["codeDescription"]["href"].get<std::string>().find("lesson-language.md#"),
            std::string::npos);
}

TEST(LspSession, DefinitionReferencesAndRename) {
  TwoLessons c;
  Session s;
  // A client that can rename files gets the answer as documentChanges, with the file rename among
  // them; the next test covers a client that offers nothing.
  s.initialize(
      {{"workspace", {{"workspaceEdit", {{"resourceOperations", {"create", "rename"}}}}}}});
  s.open(c.uri("first.lesson"), c.first);
  s.open(c.uri("next.lesson"), c.next);
  // "g next" on the last line, and in a branch's commands.
  for (auto [line, col] : {std::pair{5, 4}, std::pair{2, 13}}) {
    json r = s.request("textDocument/definition", at(c.uri("first.lesson"), line, col));
    EXPECT_EQ(r["result"]["uri"], c.uri("next.lesson")) << r;
    EXPECT_EQ(r["result"]["range"]["start"]["line"], 0);
  }
  // The wrong-answer slot of "ga", and "ex [3]" in the next lesson: to first's smn [3].
  for (auto [file, line, col] :
       {std::tuple{"first.lesson", 4, 12}, std::tuple{"next.lesson", 1, 5}}) {
    json r = s.request("textDocument/definition", at(c.uri(file), line, col));
    // A slot's definition comes back as a list, while a lesson's is a single location, so the two
    // loops index the result differently.
    ASSERT_EQ(r["result"].size(), 1u) << file << r;
    EXPECT_EQ(r["result"][0]["uri"], c.uri("first.lesson"));
    EXPECT_EQ(r["result"][0]["range"],
              json::parse(R"({"start":{"line":0,"character":5},"end":{"line":0,"character":8}})"));
  }
  // Asking on a lesson name finds the jumps to it: the g next in the NILE branch and the one on
  // the last line.
  json refs = s.request("textDocument/references", at(c.uri("first.lesson"), 5, 4));
  EXPECT_EQ(refs["result"].size(), 2u) << refs;
  refs = s.request("textDocument/references", at(c.uri("next.lesson"), 1, 5));
  EXPECT_EQ(refs["result"].size(), 2u) << refs;  // ga's [3] and ex [3]

  // A name the player cannot read as one token is refused; a good one renames the file.
  // Blanks, a path, a drive the player drops, a letter beyond ASCII, an escape, a name the
  // course has (without regard to case).
  for (const char* bad : {"a b", "x/y", "..", "c:foo", "\u00e9t\u00e9", "x^y", "FIRST"}) {
    json r = s.request("textDocument/rename", renaming(c.uri("first.lesson"), bad));
    // The protocol's code for a request that was well formed but could not be carried out.
    EXPECT_EQ(r["error"]["code"], -32803) << bad << ": " << r;
  }
  json ok = s.request("textDocument/rename", renaming(c.uri("first.lesson"), "second"));
  json changes = ok["result"]["documentChanges"];
  // The first change edits both references in first.lesson, and the second renames the file
  // itself.
  ASSERT_EQ(changes.size(), 2u) << ok;
  EXPECT_EQ(changes[0]["edits"].size(), 2u);
  EXPECT_EQ(changes[1]["kind"], "rename");
  EXPECT_EQ(changes[1]["newUri"], c.uri("second.lesson"));
  // The warning travels as a separate notification, not in the rename reply, so it is searched for
  // among all the messages sent.
  bool told = false;
  for (const json& m : s.sent) {
    if (m.value("method", "") == "window/showMessage" &&
        m["params"]["message"].get<std::string>().find("will not verify") != std::string::npos) {
      told = true;
    }
  }
  EXPECT_TRUE(told);
}

TEST(LspSession, RenameWithoutFileRenamesNamesTheFile) {
  TwoLessons c;
  Session s;
  s.initialize();
  s.open(c.uri("first.lesson"), c.first);
  // With no capabilities offered, the edits come in the plain changes map, keyed by document. That
  // form cannot rename a file, so a message has to tell the user which one to rename.
  json ok = s.request("textDocument/rename", renaming(c.uri("first.lesson"), "second"));
  EXPECT_EQ(ok["result"]["changes"][c.uri("first.lesson")].size(), 2u) << ok;
  bool named = false;
  for (const json& m : s.sent) {
    if (m.value("method", "") == "window/showMessage") {
      named =
          m["params"]["message"].get<std::string>().find("next.lesson to ") != std::string::npos;
    }
  }
  EXPECT_TRUE(named);
}

TEST(LspSession, HoverCompletionSymbolsAndLenses) {
  TwoLessons c;
  // A course test that answers NIL: one of the question's two entries taken.
  std::system(("mkdir -p " + (c.dir / "report") + " " + (c.dir / "tests")).c_str());
  // The doubled backslash puts a backslash and the letter n into the file, not a line break.
  c.dir.write("tests/nil.keys", "NIL\\n");
  // The line column counts from 1, so 5 means the ga at index 4. The 7 and the 9 return in the
  // second lens below.
  c.dir.write("report/questions.csv", "right_first,lesson,answered,line\n7,first,9,5\n");
  Session s;
  // Built by hand because initialize() passes capabilities only. The id 0 cannot meet those of
  // request(), which start at 1.
  s.server.handle(json{{"jsonrpc", "2.0"},
                       {"id", 0},
                       {"method", "initialize"},
                       {"params",
                        {{"capabilities", json::object()},
                         {"initializationOptions", {{"reportFolder", c.dir / "report"}}}}}}
                      .dump(),
                  0);
  s.open(c.uri("first.lesson"), c.first);
  json h = s.request("textDocument/hover", at(c.uri("first.lesson"), 4, 1));
  std::string text = h["result"]["contents"]["value"];
  EXPECT_NE(text.find("asks the question"), std::string::npos) << text;
  // A slot run: the text its smn stores.
  h = s.request("textDocument/hover", at(c.uri("first.lesson"), 4, 12));
  // The slot's text starts right after [3], so the blank before pm is part of it.
  EXPECT_EQ(h["result"]["contents"]["value"],
            "**slot 3** holds ` pm (20,0) Try again` (first.lesson, line 1)");
  // A text line: where it lands on the screen; the first line: the learner's words.
  h = s.request("textDocument/hover", at(c.uri("first.lesson"), 1, 2));
  EXPECT_NE(
      h["result"]["contents"]["value"].get<std::string>().find("row 0, column 0; 12 characters"),
      std::string::npos)
      << h;
  h = s.request("textDocument/hover", at(c.uri("first.lesson"), 0, 9));
  EXPECT_NE(h["result"]["contents"]["value"].get<std::string>().find("5 words"), std::string::npos)
      << h;

  auto labels = [](const json& r) {
    std::vector<std::string> out;
    for (const json& i : r["result"]) out.push_back(i["label"]);
    return out;
  };
  s.notify("textDocument/didChange",
           {{"textDocument", {{"uri", c.uri("first.lesson")}, {"version", 2}}},
            {"contentChanges", {{{"text", c.first + ",g \n,ex [\n,sm\n"}}}}});
  EXPECT_EQ(labels(s.request("textDocument/completion", at(c.uri("first.lesson"), 6, 3))),
            (std::vector<std::string>{"first", "next"}));
  EXPECT_EQ(labels(s.request("textDocument/completion", at(c.uri("first.lesson"), 7, 5))).size(),
            32u);
  std::vector<std::string> keywords =
      labels(s.request("textDocument/completion", at(c.uri("first.lesson"), 8, 3)));
  // All thirty commands are offered although sm has been typed, the same number LspDocs expects of
  // command_docs().
  EXPECT_EQ(keywords.size(), 30u);

  json sym = s.request("textDocument/documentSymbol",
                       {{"textDocument", {{"uri", c.uri("first.lesson")}}}});
  // The answers are not listed at the top level: they are children of the question they belong to.
  ASSERT_EQ(sym["result"].size(), 2u) << sym;
  EXPECT_EQ(sym["result"][0]["name"], "slot 3");
  EXPECT_EQ(sym["result"][1]["name"], "question 1 (ga)");
  EXPECT_EQ(sym["result"][1]["children"][0]["name"], "answer \"NILE\"");

  json lens =
      s.request("textDocument/codeLens", {{"textDocument", {{"uri", c.uri("first.lesson")}}}});
  ASSERT_EQ(lens["result"].size(), 2u) << lens;
  // The keys file answers NIL, so the NILE entry is the one left untaken.
  EXPECT_EQ(lens["result"][0]["command"]["title"], "tests take 1 of 2 branch entries");
  EXPECT_EQ(lens["result"][1]["command"]["title"], "7 learners right first of 9");
}

TEST(LspSession, TextLinesOnTheScreenAndTheTimeoutLesson) {
  ScratchDir dir;
  dir.write("config.lsn", kit_test::config_25_rows());
  std::string text =
      ",ton [5] first\n"  // 0
      "Short line\n"      // 1: row 0
      + std::string(100, 'x') +
      "\n"             // 2: row 1, wraps
      ",ps (5,0)\n"    // 3
      "After ps \\\n"  // 4: row 5, no newline
      "goes on ^G\n"   // 5: row 5, column 9
      ",n\n"           // 6
      "Top\n"          // 7: row 0
      ",e\n";
  dir.write("first.lesson", text);
  Session s;
  s.initialize();
  std::string uri = "file://" + (dir / "first.lesson");
  s.open(uri, text);
  struct Case {
    int line;
    const char* shows;
  } cases[] = {
      {1, "row 0, column 0; 10 characters; ends at column 10 (70 left on the row)"},
      {2, "row 1, column 0; 100 characters; wraps onto row 2 after character 80"},
      {4, "row 5, column 0; 9 characters"},
      {5, "row 5, column 9; 9 characters"},
      {7, "row 0, column 0; 3 characters"},
  };
  for (const Case& c : cases) {
    json h = s.request("textDocument/hover", at(uri, c.line, 1));
    std::string value = h["result"]["contents"]["value"];
    EXPECT_NE(value.find(c.shows), std::string::npos) << c.line << ": " << value;
  }
  // The lesson a "ton" names is found as a "g"'s is.
  json r = s.request("textDocument/definition", at(uri, 0, 10));
  EXPECT_EQ(r["result"]["uri"], uri) << r;
}

TEST(LspSession, ProtocolErrors) {
  Session s;
  // Before initialize, a request is refused; garbage, a bare array and an unknown method
  // each draw their error; shutdown then exit ends with 0.
  EXPECT_EQ(s.request("textDocument/hover", json::object())["error"]["code"], -32002);
  s.initialize();
  // Raw text goes straight to handle() because request() can build only well-formed messages. With
  // no id to search for, the reply is taken from the end of the list.
  s.server.handle("{not json", 0);
  EXPECT_EQ(s.sent.back()["error"]["code"], -32700);
  s.server.handle("[1,2]", 0);
  EXPECT_EQ(s.sent.back()["error"]["code"], -32600);
  EXPECT_EQ(s.request("lectern/unknown", json::object())["error"]["code"], -32601);
  EXPECT_EQ(s.request("textDocument/hover", {{"textDocument", 5}})["error"]["code"], -32602);
  size_t before = s.sent.size();
  s.notify("$/unknownNotification", json::object());
  // A notification must not be answered, even when its method is unknown.
  EXPECT_EQ(s.sent.size(), before);
  EXPECT_TRUE(s.request("shutdown", nullptr)["result"].is_null());
  EXPECT_EQ(s.request("textDocument/hover", json::object())["error"]["code"], -32600);
  s.notify("exit", nullptr);
  EXPECT_TRUE(s.server.exited());
  // The status is 0 because shutdown came before exit; the transcripts below expect 1 when it is
  // left out.
  EXPECT_EQ(s.server.exit_status(), 0);
}

TEST(LspSession, AccentsBeforeAFindingInTheFrenchDemo) {
  ScratchDir dir;
  std::string src = std::string(LECTERN_SOURCE_DIR) + "/courses/demo-fr";
  // The demo is copied so that the test works on its own directory; the /. copies the contents
  // without the folder around them.
  ASSERT_EQ(std::system(("cp -r " + src + "/. " + dir.path()).c_str()), 0);
  std::string text = dir.read("capitales.lesson");
  // A text line whose accents stand before a caret that escapes nothing.
  std::string broken = "Très bien, élève ! ^\n";
  // The caret is the 20th character, so it stands at 19 in UTF-16 units. Each of the three
  // accented letters takes two bytes in UTF-8, which moves it to 22. A client that offers no
  // encodings gets UTF-16, the protocol's default.
  for (auto [offer, col] : {std::pair{false, 19}, std::pair{true, 22}}) {
    Session s;
    json caps =
        offer ? json{{"general", {{"positionEncodings", {"utf-8", "utf-16"}}}}} : json::object();
    s.initialize(caps);
    std::string uri = "file://" + (dir / "capitales.lesson");
    // The broken line exists only in the opened text, not on disk, and it pushes the lesson's own
    // lines down by one.
    s.open(uri, broken + text);
    json d = s.diagnostics(uri);
    bool found = false;
    for (const json& x : d) {
      // Findings elsewhere in the demo, and those that are not errors, do not matter here.
      if (x["range"]["start"]["line"] != 0 || x["severity"] != 1) continue;
      found = true;
      EXPECT_EQ(x["message"], "incorrect control character: a caret ends the text") << x;
      EXPECT_EQ(x["range"]["start"]["character"], col) << (offer ? "utf-8" : "utf-16");
    }
    EXPECT_TRUE(found) << d;
  }
}

TEST(LspDocs, HoverTextIsTheLessonLanguagePagesTable) {
  // Every command of the player has its row, read from the page built in.
  EXPECT_EQ(command_docs().size(), 30u);
  const CommandDoc* g = find_command_doc("g");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->arguments, "name");
  std::string page, error;
  ASSERT_TRUE(
      read_whole_file(std::string(LECTERN_SOURCE_DIR) + "/docs/lesson-language.md", page, error));
  // The page is read again from the source tree, so a built-in table with a different number of
  // rows fails here.
  EXPECT_EQ(read_command_table(page).size(), command_docs().size());
}

TEST(LspRates, ColumnsAreFoundByTheirNames) {
  auto r = read_question_rates("line,right_first,lesson\n12,3,first\n14,\"5\",other\nx,1,first\n",
                               "first");
  // Of the three rows only the first is left: the second is for another lesson, and the third has
  // an x where its line number should be.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[12].right_first, "3");
  // Without a right_first column there is nothing to report, so the result is empty.
  EXPECT_TRUE(read_question_rates("lesson,line\nfirst,2\n", "first").empty());
}

// ---- the program itself, through its standard input and output ----------------------------

// Runs lectern-kit lsp with `input` on its standard input, closing it after; what it wrote,
// its status, and whether it ended within `seconds`.
struct ServerRun {
  std::string out;
  int status = -1;
  bool ended = false;
};

ServerRun run_server(const std::string& input, bool close_input, int seconds = 10) {
  int in[2], out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    // The child has to drop its copy of the write end, or it would hold its own standard input
    // open and never see the end of it.
    close(in[1]);
    close(out[0]);
    std::string kit = std::string(LECTERN_BINARY_DIR) + "/lectern-kit";
    execl(kit.c_str(), kit.c_str(), "lsp", static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit leaves without running the exit handlers or flushing the
    // buffers copied from the test process.
    _exit(127);
  }
  close(in[0]);
  // While the parent holds a write end, reading the server's output would never reach its end.
  close(out[1]);
  // Writing to a server that has already ended then returns an error instead of killing the test.
  // It is set after the fork because an ignored signal stays ignored across exec.
  signal(SIGPIPE, SIG_IGN);
  // A blocking write of a large message could wait on a full pipe while the server waits for its
  // own output to be read, and neither would move.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  ServerRun r;
  size_t sent = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int to = in[1];
  char buf[65536];
  while (std::chrono::steady_clock::now() < deadline) {
    // The input is closed only once all of it has been sent. When close_input is false it stays
    // open, so the server has to end because of the exit message and not because its input ran
    // out.
    if (to >= 0 && sent == input.size() && close_input) {
      close(to);
      to = -1;
    }
    // poll skips a negative descriptor. Once all is sent the write side is left out this way, as
    // it would otherwise be ready at once on each turn. The 100 ms limit lets the loop look at its
    // deadline.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {sent < input.size() ? to : -1, POLLOUT, 0}};
    poll(fds, 2, 100);
    if (fds[1].revents != 0) {
      ssize_t n = write(to, input.data() + sent, input.size() - sent);
      if (n > 0) sent += static_cast<size_t>(n);
      // A full pipe is tried again later; after another error the rest of the input is given up,
      // but the output is still collected.
      if (n < 0 && errno != EAGAIN) sent = input.size();
    }
    // Any event leads to a read, a hang-up included, so the remaining output is collected before a
    // read of 0 ends the loop.
    if (fds[0].revents != 0) {
      ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      r.out.append(buf, static_cast<size_t>(n));
    }
  }
  if (to >= 0) close(to);
  close(out[0]);
  // Allows up to 50 waits of 100 ms, about five seconds, for the process to end after its output
  // has closed or the deadline has passed.
  for (int i = 0; i < 50 && !r.ended; i++) {
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) == pid) {
      r.ended = true;
      // A death by signal is reported as a shell would, so SIGSEGV (11) gives 139 and cannot be
      // taken for an ordinary exit status of 0 or 1.
      r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    } else {
      usleep(100000);
    }
  }
  if (!r.ended) {
    kill(pid, SIGKILL);
    // Waiting after the kill leaves no zombie behind; ended stays false, which is what the test
    // reports.
    waitpid(pid, nullptr, 0);
  }
  return r;
}

std::string msg(const json& m) {
  return frame_message(m.dump());
}

TEST(LspProgram, EndsCleanlyOnEveryTranscript) {
  const std::string init = msg({{"jsonrpc", "2.0"},
                                {"id", 1},
                                {"method", "initialize"},
                                {"params", {{"capabilities", json::object()}}}});
  const std::string bye = msg({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}}) +
                          msg({{"jsonrpc", "2.0"}, {"method", "exit"}});
  std::string big_text(10 << 20, 'x');
  // Written as text so that the test itself never has to build or dump a value nested this deep.
  const std::string deep = frame_message(
      "{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"x\",\"params\":" + std::string(1000000, '[') +
      std::string(1000000, ']') + "}");
  const std::string big = msg({{"jsonrpc", "2.0"},
                               {"id", 9},
                               {"method", "lectern/huge"},
                               {"params", {{"text", big_text}}}});
  struct Case {
    const char* name;
    std::string input;
    bool close_input;
    int status;
    // The match is on exact text. nlohmann's json keeps object keys sorted, which is why id stands
    // before jsonrpc in the expected reply.
    const char* answer;  // in what it wrote
  } cases[] = {
      {"shutdown and exit", init + bye, false, 0, "\"id\":2,\"jsonrpc\":\"2.0\",\"result\":null"},
      {"exit without shutdown", init + msg({{"jsonrpc", "2.0"}, {"method", "exit"}}), false, 1,
       "capabilities"},
      {"malformed framing", init + "Content-Length: zz\r\n\r\n{}" + bye, false, 0, "-32700"},
      {"a 10 MB message", init + big + bye, false, 0, "unknown method lectern/huge"},
      {"a value nested a million deep", init + deep + bye, false, 0, "nests more than"},
      {"unknown method", init + msg({{"jsonrpc", "2.0"}, {"id", 5}, {"method", "x/y"}}) + bye,
       false, 0, "-32601"},
      {"a client that vanishes", init + "Content-Length: 100\r\n\r\n{\"jsonrpc\"", true, 1,
       "capabilities"},
  };
  for (const Case& c : cases) {
    ServerRun r = run_server(c.input, c.close_input, 30);
    EXPECT_TRUE(r.ended) << c.name;
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_NE(r.out.find(c.answer), std::string::npos) << c.name << ": " << r.out.substr(0, 300);
  }
}

}  // namespace
}  // namespace lectern
