// lsp_server.cpp: the language server's documents, checks and answers, and its loop.
#include "kit/lsp/lsp_server.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "base/limits.h"
#include "kit/check/checker.h"
#include "kit/course/course.h"
#include "kit/course/file_io.h"
#include "kit/lsp/command_docs.h"
#include "kit/lsp/lesson_outline.h"
#include "kit/lsp/lsp_frame.h"
#include "kit/lsp/lsp_text.h"
#include "kit/lsp/question_rates.h"
#include "kit/play/course_tests.h"
#include "kit/play/headless_play.h"
#include "kit/play/observers.h"
#include "lessons/lesson_files.h"

namespace lectern {

using nlohmann::json;

namespace {

// A check waits this long after the last change, and never more than kDebounceMax after
// the first change it answers.
constexpr int64_t kDebounceQuiet = 50;
constexpr int64_t kDebounceMax = 100;

// The protocol's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestFailed = -32803;

// Where a finding's explanation stands: the page as installed.
#ifndef LECTERN_DOC_PAGE
#define LECTERN_DOC_PAGE "/usr/share/doc/lectern/lesson-language.md"
#endif

// The percent escape of one byte, as in "%20" for a blank.
std::string hex_of(unsigned char c) {
  const char* digits = "0123456789ABCDEF";
  return std::string{'%', digits[c >> 4], digits[c & 15]};
}

// file:///a%20b -> /a b; "" for another scheme.
std::string path_of_uri(const std::string& uri) {
  const std::string scheme = "file://";
  if (uri.compare(0, scheme.size(), scheme) != 0) return "";
  std::string path;
  for (size_t i = scheme.size(); i < uri.size(); i++) {
    // A '%' without two hex digits after it is kept as a plain byte, so a badly escaped URI still
    // gives a path.
    if (uri[i] == '%' && i + 2 < uri.size() && hex_value(uri[i + 1]) >= 0 &&
        hex_value(uri[i + 2]) >= 0) {
      path += static_cast<char>(hex_value(uri[i + 1]) * 16 + hex_value(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

std::string uri_of_path(const std::string& path) {
  std::string uri = "file://";
  for (char ch : path) {
    auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) != 0 || std::string("/-._~").find(ch) != std::string::npos) {
      uri += ch;
    } else {
      uri += hex_of(c);
    }
  }
  return uri;
}

// Keeps the final slash, so that folder + file name is a path again. This string is also the key
// of `courses`, so lookups by folder must go through here.
std::string dir_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string base_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A finding's code: the words of its message before the first that names something of
// the lesson (a number, a file, a quoted text), joined by dashes.
std::string finding_code(const std::string& message) {
  // For example, "line longer than 80 bytes" gives "line-longer-than": "80" is not a plain word
  // and stops the loop. A message whose first word holds a capital or a digit gives "finding".
  std::string code;
  int words = 0;
  std::istringstream in(message);
  for (std::string w; in >> w && words < 6;) {
    bool plain = std::all_of(w.begin(), w.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || c == '\'' || c == ':' || c == ',' || c == '-';
    });
    if (!plain) break;
    // A word that ends in a colon or comma still counts but is the last one; what follows the mark
    // is taken as detail. Apostrophes pass the test above but are dropped from the code, so
    // "can't" becomes "cant".
    bool ends = w.back() == ':' || w.back() == ',';
    std::string word;
    for (char c : w) {
      if (c >= 'a' && c <= 'z') word += c;
      if (c == '-') word += c;
    }
    if (!word.empty()) {
      code += (code.empty() ? "" : "-") + word;
      words++;
    }
    if (ends) break;
  }
  return code.empty() ? "finding" : code;
}

json position(int line, int character) {
  return {{"line", line}, {"character", character}};
}

json range(int line, int from, int to) {
  return {{"start", position(line, from)}, {"end", position(line, to)}};
}

// The URI is kept as the client spelled it, because diagnostics must go back under that spelling;
// `path` is its decoded form, used to find the folder and the lesson.
struct Document {
  std::string uri, path, text;
  int version = 0;
};

// One course folder with its lessons as the server holds them: from disk, with the open
// documents' text in place of their files.
struct CourseState {
  Course course;
  // Clearing this makes the next course_of read the folder again; the rest of the state stays.
  bool loaded = false;
  bool pending = false;
  // In the milliseconds the caller passes as `now`. first_change is set when `pending` goes from
  // false to true, last_change at each change.
  int64_t first_change = 0, last_change = 0;
  std::set<std::string> published;  // URIs given diagnostics, to clear when they go
  // The edges in here hold indices into course.lessons, so they fit the lessons as they stood when
  // the check ran.
  CheckResult checked;
  bool checked_once = false;
  // Branch entries the course's tests take: lesson file -> source line -> times taken
  // (-1 for an entry stored by no test).
  std::map<std::string, std::map<int, long>> entries;
  // Set even when the folder has no tests, so that lens requests do not look for them again and
  // again.
  bool covered = false;
};

// A place in a lesson source.
struct Place {
  std::string path;
  int line;
  size_t start, end;  // bytes of the line
};

}  // namespace

struct LspServer::State {
  std::function<void(const std::string&)> send;
  bool initialized = false, shut_down = false, exited = false;
  PositionUnits units = PositionUnits::kUtf16;
  bool file_renames = false;
  bool lens_refresh = false;  // the client takes workspace/codeLens/refresh
  int requests_sent = 0;
  std::string report_folder;
  std::map<std::string, Document> docs;        // by URI
  // A std::map keeps its nodes in place, so a CourseState reference from course_of stays good when
  // another folder is added.
  std::map<std::string, CourseState> courses;  // by folder, ending in "/"
  double last_check_ms = 0;

  // Lesson text may hold bytes that are not UTF-8. With the `replace` handler, here and in `fail`
  // and `notify`, dump writes a replacement character for them; the default handler would throw
  // and the client would get no answer.
  void reply(const json& id, const json& result) {
    send(json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}.dump(
        -1, ' ', false, json::error_handler_t::replace));
  }
  void fail(const json& id, int code, const std::string& message) {
    send(json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}
             .dump(-1, ' ', false, json::error_handler_t::replace));
  }
  void notify(const std::string& method, const json& params) {
    send(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump(
        -1, ' ', false, json::error_handler_t::replace));
  }
  void show_message(int type, const std::string& text) {
    notify("window/showMessage", {{"type", type}, {"message", text}});
  }

  // ---- courses and their texts ----------------------------------------------------------

  CourseState& course_of(const std::string& path) {
    // The first use of a folder creates its state with `loaded` false, so it is read from disk
    // here. A folder whose files the client reported as changed is read again the same way.
    std::string dir = dir_of(path);
    CourseState& c = courses[dir];
    if (!c.loaded) reload(dir);
    return c;
  }

  // Loads the folder `dir` from disk again, with the open documents' texts in place.
  void reload(const std::string& dir) {
    CourseState& c = courses[dir];
    std::string error;
    // If the folder cannot be read, an empty course with its folder name stands in, so the open
    // documents below can still be put in it and checked.
    if (!load_course_dir(dir, c.course, error)) {
      c.course = Course{};
      c.course.dir = dir;
    }
    c.loaded = true;
    // This must follow the load: the disk holds the last saved texts, and without it unsaved edits
    // would drop out of the checks after a reload.
    for (const auto& [uri, doc] : docs) {
      if (dir_of(doc.path) == dir) put_text(c, doc);
    }
  }

  // Puts the text of the open document `doc` in place of its lesson's file.
  void put_text(CourseState& c, const Document& doc) {
    std::string file = base_of(doc.path);
    // A document in the folder that is not a lesson source leaves the course as it is.
    if (!is_source_name(file)) return;
    Course& course = c.course;
    // The lesson is looked up by file name first, then by lesson name, and added when neither is
    // found.
    auto lesson = std::find_if(course.lessons.begin(), course.lessons.end(),
                               [&](const Lesson& l) { return l.file == file; });
    if (lesson == course.lessons.end()) {
      // A new lesson not yet on disk, or one a stored lesson of its name stood for.
      std::string name = file.substr(0, file.rfind('.'));
      lesson = std::find_if(course.lessons.begin(), course.lessons.end(),
                            [&](const Lesson& l) { return l.name == name; });
      if (lesson == course.lessons.end()) {
        if (std::find(course.entries.begin(), course.entries.end(), file) == course.entries.end()) {
          course.entries.push_back(file);
        }
        course.lessons.push_back(Lesson{});
        // push_back may move the vector's storage, so the iterator is taken afresh.
        lesson = course.lessons.end() - 1;
      }
      lesson->name = name;
      lesson->file = file;
      lesson->path = course.dir + file;
    }
    lesson->is_source = true;
    // The lesson may have been unreadable on disk. The editor's text replaces it, so the old read
    // error goes, and the old diagnostics go before from_source adds new ones to the same list.
    lesson->readable = true;
    lesson->read_error.clear();
    lesson->diagnostics.clear();
    lesson->lines = LessonLines::from_source(doc.text, lesson->diagnostics, course.charset.set);
  }

  // The text of the lesson source at `path`: the open document's, else the file's.
  std::string text_of(const std::string& path) {
    for (const auto& [uri, doc] : docs) {
      if (doc.path == path) return doc.text;
    }
    std::string data, error;
    // A file that cannot be read counts as empty, so its callers find no items in it.
    if (!read_whole_file(path, data, error)) return "";
    return data;
  }

  // Runs the checks whose debounce is over (all of them with `force`).
  void run_checks(int64_t now, bool force) {
    for (auto& [dir, c] : courses) {
      if (!c.pending) continue;
      // A check is put off while both waits still run. With changes at 0, 30, 60 and 90 ms the
      // quiet wait would last until 140, but at 100 the second test fails and the check runs in
      // the midst of typing.
      if (!force && now - c.last_change < kDebounceQuiet && now - c.first_change < kDebounceMax) {
        continue;
      }
      c.pending = false;
      publish(dir, c);
    }
  }

  void publish(const std::string& dir, CourseState& c) {
    auto started = std::chrono::steady_clock::now();
    c.checked = check_course(c.course, true);
    c.checked_once = true;
    last_check_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    const bool by_character = c.course.charset.set != nullptr;
    std::map<std::string, json> by_uri;
    std::map<std::string, const Document*> open;  // by the lesson's path in the course
    for (const auto& [uri, doc] : docs) {
      if (dir_of(doc.path) != dir) continue;
      // An open document starts with an empty list even if nothing is found in it, since sending
      // that list is what clears its old marks in the editor.
      by_uri[uri] = json::array();
      // Findings name files as the course builds their paths, from its own folder name, so the key
      // is built the same way and not taken from doc.path.
      open[c.course.dir + base_of(doc.path)] = &doc;
    }
    // Findings about the course as a whole go to its first lesson, when that is open.
    std::string course_name =
        c.course.dir.empty() ? "." : c.course.dir.substr(0, c.course.dir.size() - 1);
    for (const CourseDiagnostic& d : c.checked.diagnostics) {
      auto o = open.find(d.file);
      if (o == open.end() && d.file == course_name) o = open.find(c.course.dir + "first.lesson");
      // Findings in lessons that are not open are dropped.
      if (o == open.end()) continue;
      const Document& doc = *o->second;
      int line = d.d.line > 0 ? d.d.line - 1 : 0;
      std::vector<size_t> starts = line_starts(doc.text);
      std::string_view text = line_text(doc.text, starts, line);
      int from = 0, to = 0;
      if (d.d.line > 0 && d.d.column > 0) {
        // Two conversions: the checker's column, counted in characters when the course has a
        // charset, to a byte of the line, then that byte to the units agreed with the client.
        size_t b = byte_of_column(text, d.d.column, by_character);
        from = units_of_byte(text, b, units);
        // The mark covers the token that starts there.
        size_t e = b;
        while (e < text.size() && text[e] != ' ' && text[e] != '\t') e++;
        // When the place is a blank, the loop above does not move and one byte is marked, so that
        // the mark is not empty. At the end of the line it stays empty. In ",g foo bar" a finding
        // at byte 3 marks bytes 3 to 6, "foo".
        if (e == b && e < text.size()) e++;
        to = units_of_byte(text, e, units);
      } else {
        to = units_of_byte(text, text.size(), units);
      }
      std::string code = finding_code(d.d.message);
      // Severity 1 is an error and 2 a warning in the protocol.
      by_uri[doc.uri].push_back(
          {{"range", range(line, from, to)},
           {"severity", d.d.is_error ? 1 : 2},
           {"code", code},
           {"codeDescription", {{"href", std::string("file://") + LECTERN_DOC_PAGE + "#messages"}}},
           {"source", "lectern-kit check"},
           {"message", d.d.message}});
    }
    // A URI that had diagnostics last time but is no longer open gets an empty list. try_emplace
    // leaves the lists built above untouched.
    for (const std::string& uri : c.published) {
      by_uri.try_emplace(uri, json::array());
    }
    c.published.clear();
    for (auto& [uri, list] : by_uri) {
      json params = {{"uri", uri}, {"diagnostics", list}};
      auto d = docs.find(uri);
      // A version is sent, and the URI remembered, for open documents alone; a closed one gets its
      // last empty list below and is then forgotten.
      if (d != docs.end()) {
        params["version"] = d->second.version;
        c.published.insert(uri);
      }
      notify("textDocument/publishDiagnostics", params);
    }
  }

  void changed(const std::string& path, int64_t now) {
    CourseState& c = course_of(path);
    // While a check is pending, first_change stays, so kDebounceMax counts from the oldest change
    // not yet checked.
    if (!c.pending) c.first_change = now;
    c.pending = true;
    c.last_change = now;
  }

  // The tests' coverage of branch entries in the course at `dir`: played on open and save.
  void cover(CourseState& c) {
    c.entries.clear();
    c.covered = true;
    CourseFolder folder;
    CourseFiles files;
    std::vector<CourseTest> tests;
    std::ostringstream quiet;
    // Leaves `entries` empty; code_lenses then shows that the tests take 0 of a question's
    // entries.
    if (!load_course_tests(c.course.dir, folder, files, tests, quiet) || tests.empty()) return;
    CoverageObserver observer(files.course());
    for (const CourseTest& test : tests) {
      std::string script, fault;
      if (read_test_keys(folder, test, script, fault)) play_headless(files, script, &observer);
    }
    // The observer's lesson indices and line numbers belong to the course that was played, so they
    // are looked up in that one and not in c.course.
    const Course& played = files.course();
    for (size_t k = 0; k < played.lessons.size(); k++) {
      const Lesson& lesson = played.lessons[k];
      auto& lines = c.entries[lesson.file];
      auto r = observer.reach().find(static_cast<int>(k));
      std::map<int32_t, int> source_of;
      for (size_t i = 0; i < lesson.lines.size(); i++) {
        source_of[static_cast<int32_t>(i + 1)] = lesson.lines[i].line;
      }
      if (r == observer.reach().end()) continue;
      for (int32_t stored : r->second.entry_lines) {
        auto s = source_of.find(stored);
        // Entries of a lesson that was played go in with 0 first, so that those no test took are
        // listed too. The counts are added afterwards, summed when several fall on one source
        // line.
        if (s != source_of.end()) lines.emplace(s->second, 0);
      }
      for (const auto& [stored, taken] : r->second.entries) {
        auto s = source_of.find(stored);
        if (s != source_of.end()) lines[s->second] += taken;
      }
    }
  }

  // ---- places ---------------------------------------------------------------------------

  Document* doc_of(const json& params) {
    // `at` throws when a member is missing; handle turns that into an invalid-parameters answer. A
    // document that is not open gives nullptr.
    auto d = docs.find(params.at("textDocument").at("uri").get<std::string>());
    return d == docs.end() ? nullptr : &d->second;
  }

  // The item of `items` under the client position `p` of `doc`.
  const OutlineItem* item_at(const Document& doc, const std::vector<OutlineItem>& items,
                             const json& p) {
    int line = p.at("line").get<int>();
    std::vector<size_t> starts = line_starts(doc.text);
    size_t b =
        byte_of_units(line_text(doc.text, starts, line), p.at("character").get<int>(), units);
    // `best` points into `items`, so the caller must keep that vector for as long as it uses the
    // result.
    const OutlineItem* best = nullptr;
    for (const OutlineItem& it : items) {
      // `b > it.end` and not `>=`: a cursor right after the last byte of a name still counts as on
      // it.
      if (it.line != line || b < it.start || b > it.end) continue;
      // A name or slot before the keyword that holds it.
      if (best == nullptr || best->kind == OutlineKind::kKeyword ||
          best->kind == OutlineKind::kQuestion) {
        // A later item replaces a keyword or question but not a name or slot. On "ga" the keyword
        // comes first and the question of the same bytes replaces it, so callers see kQuestion
        // there.
        best = &it;
      }
    }
    return best;
  }

  json location(const std::string& path, int line, size_t start, size_t end) {
    // Turning bytes into client units needs the target's own line: with an "é" before it, a name
    // at byte 5 stands at character 4 in UTF-16. The open document's text is used when there is
    // one, so places match what the editor shows.
    std::string text = text_of(path);
    std::vector<size_t> starts = line_starts(text);
    std::string_view l = line_text(text, starts, line);
    return {{"uri", uri_of_path(path)},
            {"range", range(line, units_of_byte(l, start, units), units_of_byte(l, end, units))}};
  }

  // The lessons that lead to lesson `to` of `c`, nearest first, by the checked flow.
  std::vector<int> leading_to(CourseState& c, int to) {
    if (!c.checked_once) c.checked = check_course(c.course, true), c.checked_once = true;
    std::vector<int> order;
    // `to` counts as seen from the start and a lesson is queued at its first insertion, so a flow
    // that loops back still ends and no lesson is listed twice.
    std::set<int> seen{to};
    std::deque<int> queue{to};
    while (!queue.empty()) {
      int at = queue.front();
      queue.pop_front();
      for (const CourseEdge& e : c.checked.edges) {
        // Follows the edges backwards, breadth first: with edges 1 to 2 and 2 to 3, the lessons
        // leading to 3 are 2, then 1.
        if (e.to == at && seen.insert(e.from).second) {
          order.push_back(e.from);
          queue.push_back(e.from);
        }
      }
    }
    return order;
  }

  int lesson_index(const CourseState& c, const std::string& path) {
    std::string file = base_of(path);
    for (size_t i = 0; i < c.course.lessons.size(); i++) {
      if (c.course.lessons[i].file == file) return static_cast<int>(i);
    }
    return -1;
  }

  // The path of the lesson that `name` opens in `c`, or "".
  std::string lesson_path(const CourseState& c, const std::string& name) {
    int k = c.course.find_lesson(name);
    if (k < 0) return "";
    return c.course.dir + c.course.lessons[static_cast<size_t>(k)].file;
  }

  // The "smn" that stores slot n for a use on line `line` of `path`: the last before it in
  // that lesson, else the last in the nearest lesson that leads there.
  std::vector<Place> slot_stores(CourseState& c, const std::string& path, int line, int n) {
    std::vector<Place> found;
    const Place* before = nullptr;
    std::vector<OutlineItem> items = outline_source(text_of(path));
    std::vector<Place> here;
    for (const OutlineItem& it : items) {
      if (it.kind == OutlineKind::kSlotStore && it.slot == n) {
        here.push_back({path, it.line, it.start, it.end});
      }
    }
    for (const Place& p : here) {
      if (p.line <= line) before = &p;
    }
    if (before != nullptr) return {*before};
    if (!here.empty()) return {here.back()};
    int k = lesson_index(c, path);
    if (k < 0) return {};
    for (int from : leading_to(c, k)) {
      const Lesson& l = c.course.lessons[static_cast<size_t>(from)];
      // A stored lesson holds scrambled bytes, with no source text to scan or point into.
      if (!l.is_source) continue;
      std::string p = c.course.dir + l.file;
      for (const OutlineItem& it : outline_source(text_of(p))) {
        if (it.kind == OutlineKind::kSlotStore && it.slot == n) {
          // Cleared at each match, so the last store of that lesson is the one left.
          found.clear();
          found.push_back({p, it.line, it.start, it.end});
        }
      }
      if (!found.empty()) return found;
    }
    return {};
  }

  // ---- requests -------------------------------------------------------------------------

  json initialize(const json& params) {
    const json caps = params.value("capabilities", json::object());
    json encodings = caps.contains("general")
                         ? caps["general"].value("positionEncodings", json::array())
                         : json::array();
    json offsets = caps.value("offsetEncoding", json::array());
    auto offers = [](const json& list, const char* name) {
      return list.is_array() && std::find(list.begin(), list.end(), name) != list.end();
    };
    // UTF-8 is taken when the client offers it in either list; otherwise UTF-16, the protocol's
    // default. Conversions of columns to and from the client depend on this choice, so it is made
    // once, before a document can be opened.
    units = offers(encodings, "utf-8") || offers(offsets, "utf-8") ? PositionUnits::kUtf8
                                                                   : PositionUnits::kUtf16;
    json ops = json::array();
    if (caps.contains("workspace") && caps["workspace"].contains("workspaceEdit")) {
      ops = caps["workspace"]["workspaceEdit"].value("resourceOperations", json::array());
    }
    // Decides whether `rename` sends a file rename with its edits or asks the user to do it.
    file_renames = offers(ops, "rename");
    // The is_object tests matter because `value` throws on a null or a number, and that would fail
    // the whole initialize request.
    lens_refresh = caps.contains("workspace") && caps["workspace"].is_object() &&
                   caps["workspace"].contains("codeLens") &&
                   caps["workspace"]["codeLens"].is_object() &&
                   caps["workspace"]["codeLens"].value("refreshSupport", false);
    read_settings(params.value("initializationOptions", json::object()));
    initialized = true;
    const char* encoding = units == PositionUnits::kUtf8 ? "utf-8" : "utf-16";
    // Sync kind 2 asks for changes as ranges; did_change takes whole texts as well.
    json capabilities = {
        {"positionEncoding", encoding},
        {"textDocumentSync",
         {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
        {"definitionProvider", true},
        {"referencesProvider", true},
        {"renameProvider", true},
        {"documentSymbolProvider", true},
        {"hoverProvider", true},
        {"completionProvider", {{"triggerCharacters", json::array({"[", " "})}}},
        {"codeLensProvider", {{"resolveProvider", false}}},
    };
    json result = {{"capabilities", capabilities},
                   {"serverInfo", {{"name", "lectern-kit lsp"}, {"version", LECTERN_LSP_VERSION}}}};
    if (offers(offsets, "utf-8") || offers(offsets, "utf-16")) result["offsetEncoding"] = encoding;
    return result;
  }

  // Settings, from initializationOptions or workspace/didChangeConfiguration: the folder
  // of a class report, as {"reportFolder": DIR} or {"lectern": {"reportFolder": DIR}}.
  void read_settings(const json& settings) {
    if (!settings.is_object()) return;
    const json& s = settings.contains("lectern") ? settings["lectern"] : settings;
    // Settings without a usable reportFolder leave the earlier folder in place.
    if (s.is_object() && s.contains("reportFolder") && s["reportFolder"].is_string()) {
      report_folder = s["reportFolder"].get<std::string>();
    }
  }

  json definition(const json& params) {
    Document* doc = doc_of(params);
    if (doc == nullptr) return nullptr;
    std::vector<OutlineItem> items = outline_source(doc->text);
    const OutlineItem* it = item_at(*doc, items, params.at("position"));
    if (it == nullptr) return nullptr;
    CourseState& c = course_of(doc->path);
    if (it->kind == OutlineKind::kLessonName) {
      std::string p = lesson_path(c, it->text);
      if (p.empty()) return nullptr;
      // A lesson's definition is the very start of its file.
      return location(p, 0, 0, 0);
    }
    if (it->kind == OutlineKind::kSlotUse || it->kind == OutlineKind::kSlotStore) {
      json out = json::array();
      for (const Place& p : slot_stores(c, doc->path, it->line, it->slot)) {
        out.push_back(location(p.path, p.line, p.start, p.end));
      }
      return out;
    }
    return nullptr;
  }

  json references(const json& params) {
    Document* doc = doc_of(params);
    if (doc == nullptr) return nullptr;
    std::vector<OutlineItem> items = outline_source(doc->text);
    const OutlineItem* it = item_at(*doc, items, params.at("position"));
    if (it == nullptr) return nullptr;
    CourseState& c = course_of(doc->path);
    bool declaration =
        params.contains("context") && params["context"].value("includeDeclaration", false);
    json out = json::array();
    if (it->kind == OutlineKind::kLessonName) {
      int target = c.course.find_lesson(it->text);
      // A name that leads to no lesson gives an empty list, not an error.
      if (target < 0) return out;
      for (const Place& p : lesson_uses(c, target)) {
        out.push_back(location(p.path, p.line, p.start, p.end));
      }
      if (declaration) out.push_back(location(lesson_path(c, it->text), 0, 0, 0));
      return out;
    }
    if (it->kind != OutlineKind::kSlotUse && it->kind != OutlineKind::kSlotStore) return nullptr;
    // A slot's uses: in this lesson and in those the flow joins to it either way.
    int k = lesson_index(c, doc->path);
    // k is -1 when the document is not a lesson of the course; the loop over `near` then skips it
    // and the document alone is searched.
    std::set<int> near{k};
    if (k >= 0) {
      for (int from : leading_to(c, k)) near.insert(from);
      for (const CourseEdge& e : c.checked.edges) {
        if (near.count(e.from) != 0 && e.to >= 0) near.insert(e.to);
      }
    }
    // This document comes first under its own path, so it is searched even when it is not in the
    // course; `n == k` below keeps it from being listed twice.
    std::vector<std::string> paths{doc->path};
    for (int n : near) {
      if (n < 0 || n == k || !c.course.lessons[static_cast<size_t>(n)].is_source) continue;
      paths.push_back(c.course.dir + c.course.lessons[static_cast<size_t>(n)].file);
    }
    for (const std::string& p : paths) {
      for (const OutlineItem& i : outline_source(text_of(p))) {
        bool store = i.kind == OutlineKind::kSlotStore;
        // A store is a declaration in the protocol's sense, so it is listed when the client asked
        // for declarations.
        if (i.slot == it->slot && (i.kind == OutlineKind::kSlotUse || (store && declaration))) {
          out.push_back(location(p, i.line, i.start, i.end));
        }
      }
    }
    return out;
  }

  // Every place a lesson source of `c` names lesson `target`.
  std::vector<Place> lesson_uses(CourseState& c, int target) {
    std::vector<Place> out;
    for (const Lesson& l : c.course.lessons) {
      if (!l.is_source) continue;
      std::string p = c.course.dir + l.file;
      for (const OutlineItem& i : outline_source(text_of(p))) {
        // Names are compared by the lesson they resolve to and not as text, so another spelling
        // that find_lesson takes to the same lesson counts as a use.
        if (i.kind == OutlineKind::kLessonName && c.course.find_lesson(i.text) == target) {
          out.push_back({p, i.line, i.start, i.end});
        }
      }
    }
    return out;
  }

  // Why `name` cannot be a lesson's new name, or "".
  // The player's own rules first (it refuses a path and strips a drive), then those of
  // check: ASCII, and one token that no caret escape changes.
  static std::string bad_lesson_name(const std::string& name) {
    if (name.empty()) return "a lesson needs a name";
    if (refused_name(name.c_str())) return "the player refuses the name " + name;
    if (lesson_lookup_name(name.c_str()) != name.c_str()) {
      return "the player reads " + name.substr(0, 2) + " as a drive and drops it";
    }
    for (char ch : name) {
      auto c = static_cast<unsigned char>(ch);
      // Takes in control characters, the blank, DEL and the bytes of UTF-8 letters.
      if (c <= ' ' || c >= 127) {
        return "a lesson's name is ASCII letters, digits and signs, without blanks (the player "
               "reads it as one token)";
      }
      if (ch == '/' || ch == '\\' || ch == ':' || ch == '^') {
        return std::string("a lesson's name cannot hold '") + ch +
               "' (the player reads it as a path, a drive or an escape)";
      }
    }
    // These characters open other kinds of token. After "ton", for one, the outline takes a token
    // that begins with '[' as the slot and looks for the name behind it.
    if (name[0] == '[' || name[0] == '(' || name[0] == '"' || name[0] == '.') {
      return std::string("a lesson's name cannot begin with '") + name[0] + "'";
    }
    if (name.size() > static_cast<size_t>(kMaxLessonLine) - 4) return "the name is too long";
    return "";
  }

  json rename(const json& id, const json& params) {
    Document* doc = doc_of(params);
    if (doc == nullptr) return nullptr;
    std::string new_name = params.at("newName").get<std::string>();
    CourseState& c = course_of(doc->path);
    std::vector<OutlineItem> items = outline_source(doc->text);
    const OutlineItem* it = item_at(*doc, items, params.at("position"));
    // On a lesson's name, that lesson is renamed; anywhere else, the lesson of the open document.
    int target = it != nullptr && it->kind == OutlineKind::kLessonName
                     ? c.course.find_lesson(it->text)
                     : lesson_index(c, doc->path);
    if (target < 0) {
      // A refusal is answered here as an error, and the null returned tells handle not to send a
      // second answer.
      fail(id, kRequestFailed, "no lesson here to rename");
      return nullptr;
    }
    std::string why = bad_lesson_name(new_name);
    const Lesson& lesson = c.course.lessons[static_cast<size_t>(target)];
    // A new name that already resolves to the target itself is let through; a clash is a name that
    // belongs to another lesson.
    if (why.empty() && !c.course.find_file(new_name).empty() &&
        c.course.find_lesson(new_name) != target) {
      why = "the course already has a lesson " + new_name;
    }
    if (why.empty() && !lesson.is_source)
      why = lesson.file + " is a stored lesson: rename its source";
    if (!why.empty()) {
      fail(id, kRequestFailed, why);
      return nullptr;
    }
    std::map<std::string, json> edits;
    for (const Place& p : lesson_uses(c, target)) {
      std::string text = text_of(p.path);
      std::vector<size_t> starts = line_starts(text);
      std::string_view l = line_text(text, starts, p.line);
      // The ranges describe the text before the rename. The client applies the edits of one
      // document against that same text, so two uses on one line need no shifting.
      edits[p.path].push_back({{"range", range(p.line, units_of_byte(l, p.start, units),
                                               units_of_byte(l, p.end, units))},
                               {"newText", new_name}});
    }
    std::string old_path = c.course.dir + lesson.file;
    std::string new_path = c.course.dir + new_name + ".lesson";
    json edit;
    if (file_renames) {
      json changes = json::array();
      for (auto& [path, list] : edits) {
        json version = nullptr;
        for (const auto& [uri, d] : docs) {
          // Gives the client the version the edits were made for, so it can refuse them if the
          // document has changed since. A file that is not open keeps a null version.
          if (d.path == path) version = d.version;
        }
        changes.push_back({{"textDocument", {{"uri", uri_of_path(path)}, {"version", version}}},
                           {"edits", list}});
      }
      // Must come last: the client carries out documentChanges in order, and the text edits above
      // name the lesson's file by its old URI.
      changes.push_back({{"kind", "rename"},
                         {"oldUri", uri_of_path(old_path)},
                         {"newUri", uri_of_path(new_path)}});
      edit = {{"documentChanges", changes}};
      show_message(2, "renamed the lesson " + lesson.name + " to " + new_name +
                          ": play records of the old version will not verify on the renamed "
                          "course");
    } else {
      json changes = json::object();
      for (auto& [path, list] : edits) changes[uri_of_path(path)] = list;
      edit = {{"changes", changes}};
      show_message(2, "the uses of " + lesson.name + " now name " + new_name +
                          "; rename the file " + old_path + " to " + new_path +
                          " yourself (this editor cannot rename files). Play records of the old "
                          "version will not verify on the renamed course");
    }
    return edit;
  }

  json symbols(const json& params) {
    Document* doc = doc_of(params);
    if (doc == nullptr) return nullptr;
    std::vector<size_t> starts = line_starts(doc->text);
    json out = json::array();
    // `range` spans the whole line and `selectionRange` the token, since the protocol wants the
    // second to lie inside the first.
    auto symbol = [&](const std::string& name, int kind, const OutlineItem& it) {
      std::string_view l = line_text(doc->text, starts, it.line);
      json r = range(it.line, units_of_byte(l, it.start, units), units_of_byte(l, it.end, units));
      json full = range(it.line, 0, units_of_byte(l, l.size(), units));
      return json{{"name", name}, {"kind", kind}, {"range", full}, {"selectionRange", r}};
    };
    int questions = 0;
    json entries = json::array();
    for (const OutlineItem& it : outline_source(doc->text)) {
      if (it.kind == OutlineKind::kEntry && !it.stored) {
        entries.push_back(symbol("answer " + it.text, 22, it));
      } else if (it.kind == OutlineKind::kQuestion && !it.stored) {
        // The answers gathered since the last question become this question's children: two "i"
        // lines followed by a "ga" give "question 1 (ga)" with two answers under it.
        json q = symbol("question " + std::to_string(++questions) + " (" + it.text + ")", 12, it);
        q["children"] = entries;
        entries = json::array();
        out.push_back(q);
      } else if (it.kind == OutlineKind::kSlotStore && !it.stored) {
        out.push_back(symbol("slot " + std::to_string(it.slot), 13, it));
      }
    }
    // Answers with no question after them are listed at the top level.
    for (auto& e : entries) out.push_back(e);
    return out;
  }

  // How the text line `line` of `doc` lands on the screen, following the lesson from its
  // start as the lesson loop places text.
  std::string text_line_hover(const Document& doc, int line, int rows) {
    std::vector<size_t> starts = line_starts(doc.text);
    // Row -1 with after_command set puts the first text line on row 0, as the step to the next row
    // comes before the text is placed.
    int row = -1, col = 0;
    bool after_command = true;
    std::vector<OutlineItem> items = outline_source(doc.text);
    for (int k = 0; k <= line && static_cast<size_t>(k) < starts.size(); k++) {
      std::string_view l = line_text(doc.text, starts, k);
      // An '&' line neither moves the position nor counts as a command.
      if (!l.empty() && l[0] == '&') continue;
      if (!l.empty() && l[0] == ',') {
        for (const OutlineItem& it : items) {
          if (it.line != k || it.kind != OutlineKind::kKeyword || it.stored) continue;
          // A screen command sets the row one short, because the next text line steps down first:
          // after "n" text starts at row 0, and after "ps" with "(12" row is 11 and text starts at
          // row 12.
          if (it.text == "n") row = -1;
          if (it.text == "ps") {
            int r = 0;
            size_t p = l.find('(', it.end);
            if (p != std::string_view::npos) {
              for (p++; p < l.size() && l[p] >= '0' && l[p] <= '9'; p++) r = r * 10 + (l[p] - '0');
            }
            row = r - 1;
          }
        }
        after_command = true;
        continue;
      }
      if (after_command) {
        row++;
        col = 0;
      }
      after_command = false;
      // Text past the bottom is counted on the last row.
      if (row > rows - 1) row = rows - 1;
      int start_row = row, start_col = col;
      int chars = 0;
      bool ends_line = !(l.size() > 0 && l.back() == '\\');
      // Counts characters as the screen shows them: a caret and the byte after it are one, "\xHH"
      // is one, and so is a UTF-8 sequence. "a^b\x41é" is four. A final backslash is not counted;
      // it keeps the next text line on the same row.
      for (size_t i = 0; i < l.size();) {
        if (l[i] == '\\' && i + 1 == l.size()) break;
        size_t n = 1;
        if (l[i] == '^' && i + 1 < l.size())
          n = 2;
        else if (l[i] == '\\' && i + 3 < l.size() + 1 && l[i + 1] == 'x')
          n = 4;
        else
          while (i + n < l.size() && (static_cast<unsigned char>(l[i + n]) & 0xC0) == 0x80) n++;
        i += n;
        chars++;
      }
      int end_col = start_col + chars;
      // A row that is exactly full does not wrap. If kScreenCols were 80, 80 characters from
      // column 0 would end at column 80 with no wrap, and 81 would wrap once and end at column 1.
      int wraps = end_col > kScreenCols ? (end_col - 1) / kScreenCols : 0;
      row = start_row + wraps;
      col = end_col - wraps * kScreenCols;
      if (ends_line) {
        row++;
        col = 0;
      }
      if (k == line) {
        std::string s = "**On the screen:** row " + std::to_string(start_row) + ", column " +
                        std::to_string(start_col) + "; " + std::to_string(chars) + " characters";
        if (wraps > 0) {
          s += "; wraps onto row " + std::to_string(start_row + 1) + " after character " +
               std::to_string(kScreenCols - start_col);
        } else {
          s += "; ends at column " + std::to_string(end_col) + " (" +
               std::to_string(kScreenCols - end_col) + " left on the row)";
        }
        return s;
      }
      (void)start_row;
    }
    return "";
  }

  // The words of screen text in `doc`: its text lines and the texts of its "pm" commands.
  static int learner_words(const Document& doc) {
    std::vector<size_t> starts = line_starts(doc.text);
    std::vector<OutlineItem> items = outline_source(doc.text);
    int words = 0;
    auto count = [&](std::string_view s) {
      bool in = false;
      for (char ch : s) {
        bool w = ch != ' ' && ch != '\t';
        // Counts where a run of non-blank bytes begins, so several blanks in a row do not add
        // words.
        if (w && !in) words++;
        in = w;
      }
    };
    for (size_t k = 0; k < starts.size(); k++) {
      std::string_view l = line_text(doc.text, starts, static_cast<int>(k));
      if (l.empty() || l[0] == '&') continue;
      if (l[0] != ',') {
        count(l);
        continue;
      }
      for (const OutlineItem& it : items) {
        // "pm" commands inside stored texts are counted too, as `stored` is not tested.
        if (it.line != static_cast<int>(k) || it.kind != OutlineKind::kKeyword || it.text != "pm") {
          continue;
        }
        size_t at = it.end;
        while (at < l.size() && l[at] == ' ') at++;
        if (at < l.size() && l[at] == '(') {
          while (at < l.size() && l[at] != ' ') at++;
        }
        while (at < l.size() && l[at] == ' ') at++;
        // A slot token means the message is kept elsewhere; it is counted where its own "pm" text
        // is written, not here. Otherwise the rest of the line is the message: ",pm (3) Well done"
        // adds two words.
        if (at < l.size() && l[at] == '[') continue;
        count(l.substr(at));
      }
    }
    return words;
  }

  json hover(const json& params) {
    Document* doc = doc_of(params);
    if (doc == nullptr) return nullptr;
    int line = params.at("position").at("line").get<int>();
    std::vector<OutlineItem> items = outline_source(doc->text);
    const OutlineItem* it = item_at(*doc, items, params.at("position"));
    std::string text;
    // Both kinds are needed, since item_at gives a question and not a keyword on "ga" and "gs".
    if (it != nullptr &&
        (it->kind == OutlineKind::kKeyword || it->kind == OutlineKind::kQuestion)) {
      if (const CommandDoc* d = find_command_doc(it->text)) {
        text = "**" + d->keyword + "**" + (d->arguments.empty() ? "" : " " + d->arguments) +
               "\n\n" + d->description;
      }
    }
    if (it != nullptr && it->kind == OutlineKind::kSlotUse) {
      // What the slot holds where it runs: the text its "smn" stores.
      for (const Place& p : slot_stores(course_of(doc->path), doc->path, it->line, it->slot)) {
        std::string stored = text_of(p.path);
        std::vector<size_t> at = line_starts(stored);
        // What stands after the slot token on the store's line is the stored text, shown as
        // written. slot_stores gives one place at most, so the loop does not overwrite an earlier
        // answer.
        std::string_view from = line_text(stored, at, p.line).substr(p.end);
        text = "**slot " + std::to_string(it->slot) + "** holds `" + std::string(from) + "` (" +
               base_of(p.path) + ", line " + std::to_string(p.line + 1) + ")";
      }
    }
    std::vector<size_t> starts = line_starts(doc->text);
    std::string_view l = line_text(doc->text, starts, line);
    // Text lines get their place on the screen; command lines and '&' lines do not.
    if (text.empty() && !l.empty() && l[0] != ',' && l[0] != '&') {
      text = text_line_hover(*doc, line, course_of(doc->path).course.screen_rows);
    }
    // Appended to whatever was found above, so a hover on the first line of an open lesson has an
    // answer even on an empty line.
    if (line == 0) {
      int words = learner_words(*doc);
      text += std::string(text.empty() ? "" : "\n\n") + "**The learner sees** " +
              std::to_string(words) + (words == 1 ? " word" : " words") +
              " in this lesson (its text lines and messages)";
    }
    if (text.empty()) return nullptr;
    return {{"contents", {{"kind", "markdown"}, {"value", text}}}};
  }

  json completion(const json& params) {
    Document* doc = doc_of(params);
    json out = json::array();
    if (doc == nullptr) return out;
    int line = params.at("position").at("line").get<int>();
    std::vector<size_t> starts = line_starts(doc->text);
    std::string_view l = line_text(doc->text, starts, line);
    size_t b = byte_of_units(l, params.at("position").at("character").get<int>(), units);
    std::string_view before = l.substr(0, b);
    if (before.empty() || before[0] != ',') return out;
    // The word being typed and the two tokens before it.
    size_t word_at = before.find_last_of(" \t");
    // With no blank before the cursor the word starts at 1, behind the comma. In ",ton [3] le" the
    // last blank is at byte 8, so the word is "le" and the tokens before it are "ton" and "[3]",
    // which calls for lesson names.
    word_at = word_at == std::string_view::npos ? 1 : word_at + 1;
    std::string_view word = before.substr(word_at);
    std::vector<std::string> prior;
    {
      std::istringstream in(std::string(before.substr(1, word_at - 1)));
      for (std::string t; in >> t;) prior.push_back(t);
    }
    auto last = [&](size_t k) { return prior.size() > k ? prior[prior.size() - 1 - k] : ""; };
    bool lesson = last(0) == "g" || (last(1) == "ton" && slot_number(last(0)) >= 0);
    if (lesson) {
      for (const Lesson& les : course_of(doc->path).course.lessons) {
        out.push_back({{"label", les.name}, {"kind", 17}, {"detail", les.file}});
      }
      return out;
    }
    if (!word.empty() && word[0] == '[') {
      // Looks at this document alone, stored texts included.
      std::set<int> stored;
      for (const OutlineItem& it : outline_source(doc->text)) {
        if (it.kind == OutlineKind::kSlotStore) stored.insert(it.slot);
      }
      for (int n = 0; n < kMessageSlots; n++) {
        // Clients order the list by sortText, compared as text; the leading zero puts "02" before
        // "10".
        json item = {{"label", "[" + std::to_string(n) + "]"},
                     {"kind", 12},
                     {"sortText", (n < 10 ? "0" : "") + std::to_string(n)},
                     {"filterText", "[" + std::to_string(n) + "]"}};
        if (stored.count(n) != 0) item["detail"] = "stored by smn in this lesson";
        out.push_back(item);
      }
      return out;
    }
    // The whole table is offered whatever has been typed; narrowing it is left to the client.
    for (const CommandDoc& d : command_docs()) {
      out.push_back({{"label", d.keyword},
                     {"kind", 14},
                     {"detail", d.arguments},
                     {"documentation", {{"kind", "markdown"}, {"value", d.description}}}});
    }
    return out;
  }

  json code_lenses(const json& params) {
    Document* doc = doc_of(params);
    json out = json::array();
    if (doc == nullptr) return out;
    CourseState& c = course_of(doc->path);
    if (!c.covered) cover(c);
    std::string file = base_of(doc->path);
    std::string lesson = file.substr(0, file.rfind('.'));
    auto covered = c.entries.find(file);
    std::map<int, QuestionRate> rates;
    if (!report_folder.empty()) {
      // Read again at each request, so a new report shows without a restart. If the file cannot be
      // read, `rates` stays empty and these lenses are left out.
      std::string csv, error;
      if (read_whole_file(report_folder + "/questions.csv", csv, error)) {
        rates = read_question_rates(csv, lesson);
      }
    }
    std::vector<int> entry_lines;
    std::vector<size_t> starts = line_starts(doc->text);
    for (const OutlineItem& it : outline_source(doc->text)) {
      if (it.stored) continue;
      // Entry lines gather until the question they belong to. They are kept from 1, as `entries`
      // and the question rates count them, while the outline counts from 0.
      if (it.kind == OutlineKind::kEntry) entry_lines.push_back(it.line + 1);
      if (it.kind != OutlineKind::kQuestion) continue;
      std::string_view l = line_text(doc->text, starts, it.line);
      json r = range(it.line, units_of_byte(l, it.start, units), units_of_byte(l, it.end, units));
      if (!entry_lines.empty()) {
        int taken = 0;
        for (int e : entry_lines) {
          // A file the tests' course does not have, or an entry missing from its map, counts as
          // not taken.
          if (covered == c.entries.end()) break;
          auto t = covered->second.find(e);
          if (t != covered->second.end() && t->second > 0) taken++;
        }
        std::string title = "tests take " + std::to_string(taken) + " of " +
                            std::to_string(entry_lines.size()) + " branch entries";
        // The empty command makes the lens a plain label.
        out.push_back({{"range", r}, {"command", {{"title", title}, {"command", ""}}}});
      }
      // Cleared at each question, so that the next one counts its own entries alone.
      entry_lines.clear();
      auto rate = rates.find(it.line + 1);
      if (rate != rates.end()) {
        std::string title = rate->second.right_first + " learners right first";
        if (!rate->second.answered.empty()) title += " of " + rate->second.answered;
        out.push_back({{"range", r}, {"command", {{"title", title}, {"command", ""}}}});
      }
    }
    return out;
  }

  // ---- notifications --------------------------------------------------------------------

  void did_open(const json& params, int64_t now) {
    const json& td = params.at("textDocument");
    Document doc;
    doc.uri = td.at("uri").get<std::string>();
    doc.path = path_of_uri(doc.uri);
    doc.text = td.at("text").get<std::string>();
    doc.version = td.value("version", 0);
    // A URI that is not a file has no folder to check. The document is not kept, and later
    // requests for it find nothing.
    if (doc.path.empty()) return;
    docs[doc.uri] = doc;
    // Opening reads the folder afresh (a file may have come or gone), and plays the tests.
    std::string dir = dir_of(doc.path);
    // Must come after the document is in `docs`, because reload lays the open texts over what it
    // reads from disk.
    reload(dir);
    if (!courses[dir].covered) cover(courses[dir]);
    changed(doc.path, now);
  }

  void did_change(const json& params, int64_t now) {
    auto d = docs.find(params.at("textDocument").at("uri").get<std::string>());
    if (d == docs.end()) return;
    Document& doc = d->second;
    doc.version = params.at("textDocument").value("version", doc.version);
    // Applied in order: each range is given in the text that the changes before it left behind. A
    // change without a range replaces the whole text.
    for (const json& change : params.at("contentChanges")) {
      std::string text = change.at("text").get<std::string>();
      if (!change.contains("range")) {
        doc.text = std::move(text);
        continue;
      }
      const json& r = change.at("range");
      replace_range(doc.text, r.at("start").at("line").get<int>(),
                    r.at("start").at("character").get<int>(), r.at("end").at("line").get<int>(),
                    r.at("end").at("character").get<int>(), text, units);
    }
    CourseState& c = course_of(doc.path);
    // course_of rereads the folder just when it is marked as not loaded; otherwise the course
    // still has the text from before this change, so it is put in here.
    put_text(c, doc);
    changed(doc.path, now);
  }

  void did_save(const json& params, int64_t now) {
    auto d = docs.find(params.at("textDocument").at("uri").get<std::string>());
    if (d == docs.end()) return;
    std::string dir = dir_of(d->second.path);
    reload(dir);
    // A save may have changed what the tests meet, so they are played again even if `covered` is
    // set. Changes in between do not play them.
    cover(courses[dir]);
    changed(d->second.path, now);
    // The lenses of the tests have changed: a client that can be asked redraws them.
    if (lens_refresh) {
      // The client's response carries this id and a result but no method; handle drops it.
      send(json{{"jsonrpc", "2.0"},
                {"id", "lectern-" + std::to_string(++requests_sent)},
                {"method", "workspace/codeLens/refresh"}}
               .dump());
    }
  }

  void did_close(const json& params, int64_t now) {
    auto d = docs.find(params.at("textDocument").at("uri").get<std::string>());
    if (d == docs.end()) return;
    // Copied out first: both strings live in the map entry that the erase below destroys.
    std::string path = d->second.path;
    std::string uri = d->first;
    docs.erase(d);
    // With the document gone from `docs`, reloading brings back the lesson as it is on disk, or
    // leaves it out if it was never saved.
    reload(dir_of(path));
    notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
    // The marks were cleared just above, so the next publish need not clear them again.
    courses[dir_of(path)].published.erase(uri);
    changed(path, now);
  }

  // ---- dispatch -------------------------------------------------------------------------

  void handle(const json& m, int64_t now) {
    if (!m.is_object() || !m.contains("method") || !m["method"].is_string()) {
      // A response to a request of ours (none needs an answer), or no message at all.
      if (m.is_object() && (m.contains("result") || m.contains("error"))) return;
      fail(m.is_object() && m.contains("id") ? m["id"] : json(nullptr), kInvalidRequest,
           "not a JSON-RPC request or notification");
      return;
    }
    const std::string method = m["method"].get<std::string>();
    const bool request = m.contains("id");
    const json id = request ? m["id"] : json(nullptr);
    const json params = m.value("params", json::object());
    // Tested before the states below, so "exit" ends the server even if it was not initialized or
    // has already shut down.
    if (method == "exit") {
      exited = true;
      return;
    }
    if (!initialized && method != "initialize") {
      // Notifications get no answer in JSON-RPC, not even an error, which is why `request` is
      // tested before a failure is sent here and in the catch blocks.
      if (request) fail(id, kServerNotInitialized, "the server is not initialized");
      return;
    }
    if (shut_down) {
      if (request) fail(id, kInvalidRequest, "the server has shut down");
      return;
    }
    try {
      if (method == "initialize") {
        if (initialized) {
          fail(id, kInvalidRequest, "the server is already initialized");
          return;
        }
        reply(id, initialize(params));
      } else if (method == "shutdown") {
        // exit_status reads this flag.
        shut_down = true;
        reply(id, nullptr);
      } else if (method == "textDocument/didOpen") {
        did_open(params, now);
      } else if (method == "textDocument/didChange") {
        did_change(params, now);
      } else if (method == "textDocument/didSave") {
        did_save(params, now);
      } else if (method == "textDocument/didClose") {
        did_close(params, now);
      } else if (method == "workspace/didChangeConfiguration") {
        read_settings(params.value("settings", json::object()));
      } else if (method == "workspace/didChangeWatchedFiles") {
        // Nothing is read or checked here; the next use of a course loads it again.
        for (auto& [dir, c] : courses) c.loaded = false;
      } else if (!request) {
        // Notifications the server does not know ($/cancelRequest among them) are let be.
      } else if (method == "textDocument/definition") {
        // A pending check is run at once, without its wait, so that the flow between lessons used
        // to find slots matches the latest edits. Its diagnostics go out before the reply.
        run_checks(now, true);
        reply(id, definition(params));
      } else if (method == "textDocument/references") {
        run_checks(now, true);
        reply(id, references(params));
      } else if (method == "textDocument/rename") {
        json edit = rename(id, params);
        // A null edit from a refused rename has been answered already.
        if (!edit.is_null()) reply(id, edit);
      } else if (method == "textDocument/documentSymbol") {
        reply(id, symbols(params));
      } else if (method == "textDocument/hover") {
        reply(id, hover(params));
      } else if (method == "textDocument/completion") {
        reply(id, completion(params));
      } else if (method == "textDocument/codeLens") {
        reply(id, code_lenses(params));
      } else {
        fail(id, kMethodNotFound, "unknown method " + method);
      }
    } catch (const json::exception& e) {
      // This must stand before the handler below, since json::exception derives from
      // std::exception and would otherwise be reported as an internal error.
      if (request) fail(id, kInvalidParams, std::string("bad parameters: ") + e.what());
    } catch (const std::exception& e) {
      if (request) fail(id, kInternalError, e.what());
    }
  }
};

LspServer::LspServer(std::function<void(const std::string&)> send) : s_(std::make_unique<State>()) {
  s_->send = std::move(send);
}

// Defined here, where State is a complete type, as the unique_ptr needs in order to delete it.
LspServer::~LspServer() = default;

// Whether the JSON text `body` nests arrays and objects deeper than kMaxLspNesting.
static bool nests_too_deeply(const std::string& body) {
  // Counted on the raw bytes, before a JSON value is built from them. Brackets inside strings do
  // not count: {"a":[1,"]"]} reaches depth 2 and comes back to 0.
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < body.size(); i++) {
    char c = body[i];
    if (in_string) {
      // Skips the escaped byte, so \" does not end the string.
      if (c == '\\') i++;
      if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxLspNesting) return true;
    } else if (c == ']' || c == '}') {
      depth--;
    }
  }
  return false;
}

void LspServer::handle(const std::string& body, int64_t now) {
  if (nests_too_deeply(body)) {
    s_->fail(nullptr, kInvalidRequest,
             "the message nests more than " + std::to_string(kMaxLspNesting) + " deep");
    return;
  }
  // With exceptions turned off, a text that is not JSON comes back as a discarded value.
  json m = json::parse(body, nullptr, false);
  if (m.is_discarded()) {
    // The id is null because none could be read from the message.
    s_->fail(nullptr, kParseError, "the message is not JSON");
    return;
  }
  s_->handle(m, now);
}

void LspServer::bad_frame(const std::string& why) {
  s_->fail(nullptr, kParseError, why);
}

int64_t LspServer::next_deadline() const {
  int64_t next = -1;
  for (const auto& [dir, c] : s_->courses) {
    if (!c.pending) continue;
    // The earlier of the two waits, the same rule run_checks applies: first change at 0 and last
    // at 80 gives min(130, 100) = 100. The two must agree: with an earlier time here the loop
    // would wake again and again with no check to run.
    int64_t at = std::min(c.last_change + kDebounceQuiet, c.first_change + kDebounceMax);
    if (next < 0 || at < next) next = at;
  }
  return next;
}

void LspServer::tick(int64_t now) {
  s_->run_checks(now, false);
}

bool LspServer::exited() const {
  return s_->exited;
}

// The protocol's rule: 0 when "shutdown" came before "exit", otherwise 1.
int LspServer::exit_status() const {
  return s_->shut_down ? 0 : 1;
}

double LspServer::last_check_ms() const {
  return s_->last_check_ms;
}

int run_language_server(int in_fd, int out_fd) {
  // A client that has gone makes a write fail, not end the server by a signal.
  (void)signal(SIGPIPE, SIG_IGN);
  bool broken = false;
  auto send = [&](const std::string& body) {
    if (broken) return;
    std::string framed = frame_message(body);
    // write may take just part of the message, so it is repeated from where it stopped. After a
    // failure `broken` turns later sends into no-ops and ends the main loop.
    for (size_t sent = 0; sent < framed.size();) {
      ssize_t n = write(out_fd, framed.data() + sent, framed.size() - sent);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        broken = true;
        return;
      }
      sent += static_cast<size_t>(n);
    }
  };
  LspServer server(send);
  FrameReader reader;
  auto start = std::chrono::steady_clock::now();
  // Milliseconds since the loop began, on the steady clock, so that setting the system's time does
  // not disturb the waits.
  auto now = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
  };
  std::vector<char> buf(65536);
  while (!server.exited() && !broken) {
    int64_t deadline = server.next_deadline();
    // With no check pending, poll waits without limit; for a deadline already past it returns at
    // once.
    int timeout = deadline < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, deadline - now()));
    pollfd fd = {in_fd, POLLIN, 0};
    int ready = poll(&fd, 1, timeout);
    // An interrupted poll is no failure: the read is skipped and tick still runs.
    if (ready < 0 && errno != EINTR) return 1;
    if (ready > 0) {
      ssize_t n = read(in_fd, buf.data(), buf.size());
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return 1;  // the client has gone without "exit"
      reader.feed(buf.data(), static_cast<size_t>(n));
      std::string body, error;
      // One read can bring several messages, and poll does not wake for bytes the reader already
      // holds, so whole frames are taken out until it needs more. After a bad frame reading goes
      // on with the next.
      for (FrameStatus st; (st = reader.next(body, error)) != FrameStatus::kNeedMore;) {
        if (st == FrameStatus::kBad) {
          server.bad_frame(error);
          continue;
        }
        server.handle(body, now());
        // Messages that follow "exit" in the same read are left unhandled.
        if (server.exited()) break;
      }
    }
    // Runs after input as well as after a timeout, so a steady stream of messages cannot hold back
    // a check that is due.
    server.tick(now());
  }
  return server.exited() ? server.exit_status() : 1;
}

}  // namespace lectern
