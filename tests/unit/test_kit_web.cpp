// test_kit_web.cpp: lectern-kit web writes the site of a course: the player's files beside
// the course's own stored files, the title as text, and a plain word when the module is
// missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "kit/course/web_site.h"
#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

// The site files of `make web`, stood in for by small ones, with a page that loads the
// platform's script.
void fake_site(const ScratchDir& from) {
  fake_site_files(from);
  from.write("index.html",
             "<title>@TITLE@</title>\n<script defer src=\"scorm_values.js\"></script>\n"
             "<script defer src=\"scorm.js\"></script>\n");
}

std::string unbase64(const std::string& in) {
  std::string out;
  int bits = 0, value = 0;
  for (char c : in) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t d = digits.find(c);
    if (d == std::string::npos) break;
    value = value << 6 | static_cast<int>(d);
    if ((bits += 6) >= 8) out += static_cast<char>(value >> (bits -= 8) & 0xFF);
  }
  return out;
}

TEST(KitWeb, WritesThePlayersFilesAndTheCoursesStoredFiles) {
  ScratchDir from, course, site;
  fake_site(from);
  course.write("CONFIG.LSN", config_25_rows());
  course.write("first.x", "stored first");
  course.write("Second.X", "stored second");
  course.write("first.lesson", "a source");
  course.write("notes.txt", "notes");
  Ran ran = run_kit_with_env(
      "LECTERN_WEB_DIR=" + from.path() + " ",
      "web '" + course.path() + "' --out '" + site.path() + "/out' --title 'Rivers & <b>seas</b>'");
  ASSERT_EQ(ran.status, 0) << ran.all();
  EXPECT_EQ(site.read("out/index.html"), "<title>Rivers &amp; &lt;b&gt;seas&lt;/b&gt;</title>\n");
  EXPECT_EQ(site.read("out/xterm.js"), "/* xterm.js */\n");
  std::string script = site.read("out/course.js");
  EXPECT_NE(script.find("title: \"Rivers \\u0026 \\u003cb\\u003eseas\\u003c/b\\u003e\""),
            std::string::npos)
      << script;
  size_t at = script.find("files: \"") + 8;
  std::string block = unbase64(script.substr(at, script.find('"', at) - at));
  std::string want;
  // In the directory's order of names; the source and the notes stay out.
  const std::pair<std::string, std::string> files[] = {
      {"CONFIG.LSN", config_25_rows()}, {"Second.X", "stored second"}, {"first.x", "stored first"}};
  for (const auto& [name, data] : files) {
    want += std::string(1, static_cast<char>(name.size())) + '\0' + name;
    want += std::string(1, static_cast<char>(data.size())) + std::string(3, '\0') + data;
  }
  EXPECT_EQ(block, want);
}

// The page takes its title from course.js, so a title beyond ASCII reaches it whole: one
// \u escape per character (a pair past U+FFFF), U+FFFD for a byte that is not UTF-8.
TEST(KitWeb, TitleKeepsItsCharacters) {
  const struct {
    const char* title;
    const char* literal;
  } cases[] = {
      {"G\xc3\xa9ographie", "\"G\\u00e9ographie\""},
      {"\xe5\x9c\xb0\xe7\x90\x86", "\"\\u5730\\u7406\""},
      {"\xf0\x9f\x8c\x8d x", "\"\\ud83c\\udf0d x\""},
      {"a\xff"
       "b\xc3",
       "\"a\\ufffdb\\ufffd\""},
      {"\xc0\xaf\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\""},
  };
  ScratchDir from, course, site;
  fake_site(from);
  course.write("CONFIG.LSN", config_25_rows());
  course.write("first.x", "stored first");
  for (const auto& c : cases) {
    Ran ran = run_kit_with_env(
        "LECTERN_WEB_DIR=" + from.path() + " ",
        "web '" + course.path() + "' --out '" + site.path() + "/out' --title '" + c.title + "'");
    ASSERT_EQ(ran.status, 0) << ran.all();
    std::string script = site.read("out/course.js");
    EXPECT_NE(script.find(std::string("title: ") + c.literal + ","), std::string::npos)
        << c.literal << "\n"
        << script;
  }
}

// The page refuses a block it cannot hold whole: a name no lesson can open stays out, as
// it is never found in the directory either, and a course of more stored files than the
// page holds is refused here rather than shown as damaged there.
TEST(KitWeb, PacksOnlyWhatThePageCanHold) {
  ScratchDir from, course, site;
  fake_site(from);
  course.write("config.lsn", config_25_rows());
  course.write("first.x", "stored first");
  course.write(std::string(140, 'n') + ".x", "never opened");
  std::string web = "web '" + course.path() + "' --out '" + site.path() + "/out'";
  Ran ran = run_kit_with_env("LECTERN_WEB_DIR=" + from.path() + " ", web);
  ASSERT_EQ(ran.status, 0) << ran.all();
  std::string script = site.read("out/course.js");
  size_t at = script.find("files: \"") + 8;
  std::string block = unbase64(script.substr(at, script.find('"', at) - at));
  EXPECT_EQ(block.find("never opened"), std::string::npos);
  EXPECT_NE(block.find("stored first"), std::string::npos);

  for (int i = 0; i < 1024; i++) course.write("l" + std::to_string(i) + ".x", "x");
  ran = run_kit_with_env("LECTERN_WEB_DIR=" + from.path() + " ", web);
  EXPECT_NE(ran.status, 0);
  EXPECT_NE(ran.all().find("more than 1024 stored files"), std::string::npos) << ran.all();
}

// The page makes its screen as tall as config.lsn asks from the start: the player opening
// the console at another height would cost the widget a second layout before the first screen.
TEST(KitWeb, TellsThePageTheCoursesRows) {
  ScratchDir from, course, site;
  fake_site(from);
  for (const auto& [config, rows] :
       {std::pair{config_24_rows(), ", rows: 24,"}, std::pair{config_25_rows(), ", rows: 25,"}}) {
    course.write("config.lsn", config);
    course.write("first.x", "stored first");
    Ran ran = run_kit_with_env("LECTERN_WEB_DIR=" + from.path() + " ",
                               "web '" + course.path() + "' --out '" + site.path() + "/out'");
    ASSERT_EQ(ran.status, 0) << ran.all();
    EXPECT_NE(site.read("out/course.js").find(rows), std::string::npos)
        << site.read("out/course.js");
  }
}

// course.js holds the fields its one description names, in that order, and the page's
// scripts read no field it does not name: a field the page wants but the kit never writes
// would be undefined in every site.
TEST(KitWeb, CourseScriptHoldsTheDescribedFieldsAndThePageReadsNoOther) {
  std::set<std::string> described;
  std::string in_order;
  for (const CourseScriptField& field : course_script_fields()) {
    described.insert(field.name);
    in_order += std::string(in_order.empty() ? "{" : ", ") + field.name + ": ";
  }
  ScratchDir from, course, site;
  fake_site(from);
  course.write("config.lsn", config_24_rows());
  course.write("first.x", "stored first");
  Ran ran = run_kit_with_env(
      "LECTERN_WEB_DIR=" + from.path() + " ",
      "web '" + course.path() + "' --out '" + site.path() + "/p.zip' --scorm 2004 --mastery 75");
  ASSERT_EQ(ran.status, 0) << ran.all();
  ASSERT_EQ(
      run_command("unzip -q '" + site.path() + "/p.zip' course.js -d '" + site.path() + "'").status,
      0);
  // Every field, with the values taken out.
  const std::string script = std::regex_replace(
      site.read("course.js"), std::regex(R"(: ("[^"]*"|[0-9]+))"), std::string(": "));
  EXPECT_NE(script.find(in_order + "}"), std::string::npos) << script;

  const std::regex read(R"((?:window\.lecternCourse|\bcourse)\.([A-Za-z_]+))");
  std::set<std::string> read_by_page;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(LECTERN_SOURCE_DIR) + "/web/page")) {
    if (entry.path().extension() != ".js") continue;
    std::string text, error;
    ASSERT_TRUE(read_whole_file(entry.path().string(), text, error)) << error;
    for (std::sregex_iterator m(text.begin(), text.end(), read), end; m != end; ++m) {
      if ((*m)[1] == "js") continue;  // course.js named in a comment
      read_by_page.insert((*m)[1]);
      EXPECT_EQ(described.count((*m)[1]), 1u)
          << entry.path().filename() << " reads course." << (*m)[1];
    }
  }
  // The search itself finds what the page is known to read.
  EXPECT_EQ(read_by_page.count("files"), 1u);
  EXPECT_EQ(read_by_page.count("fingerprint"), 1u);
}

// A site holds the page's words in its course's language alone (found by the language's
// tag or the tag's first part, as the page looks them up), and loads only those: a learner
// fetches no other language's words.
TEST(KitWeb, HoldsTheWordsOfTheCoursesLanguageAlone) {
  ScratchDir from, course, site;
  fake_site_files(from);
  from.write(
      "index.html",
      "<script defer src=\"words_fr.js\"></script>\n"
      "<script defer src=\"words_de.js\"></script>\n<script defer src=\"words.js\"></script>\n");
  course.write("config.lsn", config_24_rows());
  course.write("first.x", "stored first");
  const struct {
    const char* charset;  // "" for none
    const char* words;    // the words files the site holds, as ls lists them
    const char* page;
  } cases[] = {
      {"", "words.js\n", "<script defer src=\"words.js\"></script>\n"},
      {"charset windows-1252\nlanguage fr-CA\n", "words.js\nwords_fr.js\n",
       "<script defer src=\"words_fr.js\"></script>\n<script defer src=\"words.js\"></script>\n"},
      {"charset windows-1252\nlanguage DE\n", "words.js\nwords_de.js\n",
       "<script defer src=\"words_de.js\"></script>\n<script defer src=\"words.js\"></script>\n"},
      {"charset windows-1252\nlanguage es\n", "words.js\n",
       "<script defer src=\"words.js\"></script>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    std::remove((course / "charset.lsn").c_str());
    if (*c.charset != '\0') course.write("charset.lsn", c.charset);
    const std::string out = site.path() + "/out";
    run_command("rm -rf '" + out + "'");
    Ran ran = run_kit_with_env("LECTERN_WEB_DIR=" + from.path() + " ",
                               "web '" + course.path() + "' --out '" + out + "'");
    ASSERT_EQ(ran.status, 0) << ran.all();
    EXPECT_EQ(run_command("ls '" + out + "' | grep '^words'").out, c.words);
    EXPECT_EQ(site.read("out/index.html"), c.page);
  }
}

TEST(KitWeb, SaysHowToBuildTheModuleWhenItIsMissing) {
  ScratchDir empty, course;
  Ran ran = run_kit_with_env("LECTERN_WEB_DIR=" + empty.path() + " ",
                             "web '" + course.path() + "' --out '" + course.path() + "/site'");
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.err.find("build it with `make web`"), std::string::npos) << ran.all();
  EXPECT_FALSE(course.exists("site"));
  EXPECT_EQ(run_kit("web '" + course.path() + "'").status, 2);  // no --out
}

TEST(KitWeb, RefusesAFolderThePlayerCannotStartIn) {
  // Such as the folder of the sources, before they are packed.
  ScratchDir from, course;
  fake_site(from);
  course.write("first.lesson", "Hello\n,e\n");
  const std::pair<const char*, std::string> cases[] = {
      {nullptr, "no config.lsn, with which the player starts\n"},
      {"config.lsn",
       "no first.x, with which the player starts; lectern-kit pack makes it from first.lesson\n"},
  };
  for (const auto& [write, said] : cases) {
    if (write != nullptr) course.write(write, config_25_rows());
    Ran ran = run_kit_with_env("LECTERN_WEB_DIR=" + from.path() + " ",
                               "web '" + course.path() + "' --out '" + course.path() + "/site'");
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, course.path() + ": error: " + said);
    EXPECT_FALSE(course.exists("site"));
  }
}

// A package for a learning platform: the plain site's files, unchanged but for the
// course's script that names the version, and a well-formed manifest of one organization,
// one item titled by the course title and one sco launched at index.html, in a zip that
// holds nothing else and whose checksums unzip accepts.
TEST(KitWeb, ScormPackageHoldsTheSiteAndItsManifest) {
  LECTERN_NEEDS_TOOLS("command -v unzip >/dev/null && command -v xmllint >/dev/null",
                      "unzip or xmllint");
  ScratchDir from, course, out;
  fake_site(from);
  course.write("config.lsn", config_25_rows());
  course.write("first.x", "stored first");
  const std::string env = "LECTERN_WEB_DIR=" + from.path() + " ";
  const std::string web = "web '" + course.path() + "' --title 'Seas & <b>' --out '" + out.path();
  ASSERT_EQ(run_kit_with_env(env, web + "/site'").status, 0);
  const struct {
    const char* version;
    const char* mastery_path;  // of the mastery in the manifest
    const char* mastery;
    const char* scorm_type;
  } cases[] = {
      {"1.2", "//*[local-name()='masteryscore']", "80", "scormtype"},
      {"2004", "//*[local-name()='minNormalizedMeasure']", "0.80", "scormType"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string zip = out / (std::string("p") + c.version + ".zip");
    Ran ran = run_kit_with_env(
        env, web + "/p" + c.version + ".zip' --scorm " + c.version + " --mastery 80");
    ASSERT_EQ(ran.status, 0) << ran.all();
    EXPECT_EQ(ran.err, "");  // titled: nothing to say
    EXPECT_EQ(run_command("unzip -tq '" + zip + "' >/dev/null").status, 0);
    EXPECT_EQ(run_command("unzip -Z1 '" + zip + "' | sort").out,
              "course.js\nfit.js\nimsmanifest.xml\nindex.html\ninput.js\nlectern-core.js\n"
              "lectern.css\nlectern.js\npage.js\nreader.js\nrecord.js\nresume.js\nscorm.js\n"
              "scorm_report.js\nscorm_session.js\nscorm_values.js\nscreen.js\ntouch.js\n"
              "words.js\nxterm.css\nxterm.js\n");
    const std::string unpacked = out / c.version;
    ASSERT_EQ(run_command("unzip -q '" + zip + "' -d '" + unpacked + "'").status, 0);
    // The package is the plain site with its platform's script and manifest: the page
    // differs from the plain one only by the line that loads that script.
    EXPECT_EQ(run_command("diff -r -x course.js -x imsmanifest.xml -x 'scorm*.js' -x index.html '" +
                          out / "site" + "' '" + unpacked + "'")
                  .status,
              0);
    EXPECT_EQ(
        run_command("diff '" + out / "site/index.html" + "' '" + unpacked + "/index.html'").out,
        "1a2,3\n> <script defer src=\"scorm_values.js\"></script>\n"
        "> <script defer src=\"scorm.js\"></script>\n");
    std::string script = out.read(std::string(c.version) + "/course.js");
    EXPECT_NE(script.find(std::string(", scorm: \"") + c.version + "\", mastery: 80, files:"),
              std::string::npos)
        << script;
    const std::string manifest = "'" + unpacked + "/imsmanifest.xml'";
    EXPECT_EQ(run_command("xmllint --noout " + manifest).status, 0);
    auto xpath = [&](const std::string& path) {
      return run_command("xmllint --xpath \"" + path + "\" " + manifest +
                         " 2>/dev/null | tr -d \"\\n\"")
          .out;
    };
    EXPECT_EQ(xpath("count(//*[local-name()='organization'])"), "1");
    EXPECT_EQ(xpath("count(//*[local-name()='item'])"), "1");
    EXPECT_EQ(xpath("string(//*[local-name()='item']/*[local-name()='title'])"), "Seas & <b>");
    EXPECT_EQ(xpath("string(//*[local-name()='schemaversion'])"),
              std::string(c.version) + (c.version[0] == '2' ? " 4th Edition" : ""));
    EXPECT_EQ(xpath("count(//*[local-name()='resource'])"), "1");
    EXPECT_EQ(xpath("string(//*[local-name()='resource']/@*[local-name()='" +
                    std::string(c.scorm_type) + "'])"),
              "sco");
    EXPECT_EQ(xpath("string(//*[local-name()='resource']/@href)"), "index.html");
    EXPECT_EQ(xpath("string(" + std::string(c.mastery_path) + ")"), c.mastery);
  }
  // Untitled, the platform lists the package under the folder's name: the kit says so.
  Ran untitled = run_kit_with_env(
      env, "web '" + course.path() + "' --scorm 1.2 --out '" + out.path() + "/untitled.zip'");
  EXPECT_EQ(untitled.status, 0) << untitled.all();
  const std::string folder = course.path().substr(course.path().rfind('/') + 1);
  EXPECT_NE(untitled.err.find("the platform will show the course as \"" + folder +
                              "\", the folder's name; --title TITLE names it otherwise"),
            std::string::npos)
      << untitled.all();
  // Options that make no package, or no sound one.
  for (const char* wrong : {" --scorm 3", " --scorm 1.2 --mastery 101", " --mastery 80",
                            " --scorm 2004 --mastery -1"}) {
    Ran ran = run_kit_with_env(env, web + "/bad.zip'" + wrong);
    EXPECT_EQ(ran.status, 2) << wrong << ran.all();
    EXPECT_FALSE(out.exists("bad.zip")) << wrong;
  }
}

// A package's manifest is read by an XML parser on the platform: whatever the title, it
// parses, with the characters XML cannot hold left out; a title that is not UTF-8 (a Latin-1
// folder name) has no form there and is refused, naming the option that gives another.
TEST(KitWeb, ScormManifestParsesWhateverTheTitle) {
  LECTERN_NEEDS_TOOLS("command -v python3 >/dev/null", "python3");
  ScratchDir from, parent, out;
  fake_site_files(from);
  const std::string env = "LECTERN_WEB_DIR=" + from.path() + " ";
  // The manifest's item title, as Python's XML parser reads it, with its code points.
  auto title_in = [&](const std::string& zip) {
    return run_command(
               "python3 -c 'import sys, zipfile, xml.dom.minidom as m; "
               "d = m.parseString(zipfile.ZipFile(sys.argv[1]).read(\"imsmanifest.xml\")); "
               "t = d.getElementsByTagName(\"item\")[0]"
               ".getElementsByTagName(\"title\")[0].firstChild.data; "
               "print(\" \".join(\"%04X\" % ord(c) for c in t))' '" +
               zip + "'")
        .out;
  };
  const std::string course = parent / "c";
  ASSERT_EQ(run_command("mkdir '" + course + "'").status, 0);
  parent.write("c/config.lsn", config_25_rows());
  parent.write("c/first.x", "stored first");
  const struct {
    const char* title;
    const char* code_points;
  } cases[] = {
      {"caf\xc3\xa9 & <b>", "0063 0061 0066 00E9 0020 0026 0020 003C 0062 003E\n"},
      {"a\xef\xbf\xbe"
       "b\xef\xbf\xbf"
       "c",
       "0061 0062 0063\n"},  // U+FFFE, U+FFFF
      {"a\x01"
       "b\x1b"
       "c\td",
       "0061 0062 0063 0020 0064\n"},  // controls
      {"\xf0\x9f\x8c\x8d x", "1F30D 0020 0078\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    for (const char* version : {"1.2", "2004"}) {
      const std::string zip = out / (std::string("p") + version + ".zip");
      out.write("title", c.title);
      Ran ran = run_kit_with_env(env, "web '" + course + "' --scorm " + version + " --out '" + zip +
                                          "' --title \"$(cat '" + out / "title" + "')\"");
      ASSERT_EQ(ran.status, 0) << ran.all();
      EXPECT_EQ(title_in(zip), c.code_points) << version;
    }
  }
  // A title that is not UTF-8, given or the folder's own name: refused, nothing written.
  const std::string latin1 = parent / "caf\xe9";
  ASSERT_EQ(run_command("mv '" + course + "' '" + latin1 + "'").status, 0);
  out.write("title", "\xe9t\xe9");
  for (const std::string& title :
       {std::string(""), " --title \"$(cat '" + out / "title" + "')\""}) {
    Ran ran = run_kit_with_env(
        env, "web '" + latin1 + "' --scorm 1.2 --out '" + out.path() + "/bad.zip'" + title);
    EXPECT_EQ(ran.status, 1) << title;
    EXPECT_NE(ran.err.find("is not UTF-8"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("--title"), std::string::npos) << ran.err;
    EXPECT_FALSE(out.exists("bad.zip"));
  }
  // The folder's name given as a UTF-8 title makes the package.
  EXPECT_EQ(run_kit_with_env(env, "web '" + latin1 + "' --scorm 1.2 --out '" + out.path() +
                                      "/good.zip' --title caf\xc3\xa9")
                .status,
            0);
}

// What the page could not play or the platform could not read is refused before anything
// is written: a charset.lsn naming no set the player knows, and an empty --mastery (a
// script's unset variable), a usage error as every other wrong value.
TEST(KitWeb, RefusesWhatThePageOrThePlatformCannotTake) {
  ScratchDir from, course, out;
  fake_site_files(from);
  course.write("config.lsn", config_25_rows());
  course.write("first.x", "stored first");
  const std::string env = "LECTERN_WEB_DIR=" + from.path() + " ";
  const std::string web = "web '" + course.path() + "' --out '" + out.path();
  ASSERT_EQ(run_kit_with_env(env, web + "/p.zip' --scorm 1.2 --mastery 0").status, 0);
  for (const char* wrong : {" --mastery ''", " --mastery '' --scorm 2004", " --mastery ' '"}) {
    Ran ran = run_kit_with_env(env, web + "/bad.zip' --scorm 1.2" + wrong);
    EXPECT_EQ(ran.status, 2) << wrong << ran.all();
    EXPECT_FALSE(out.exists("bad.zip")) << wrong;
  }
  course.write("charset.lsn", "charset klingon\n");
  for (const char* scorm : {"", " --scorm 1.2"}) {
    const std::string at = std::string(scorm).empty() ? "/site'" : "/bad.zip'";
    Ran ran = run_kit_with_env(env, web + at + scorm);
    EXPECT_EQ(ran.status, 1) << scorm << ran.all();
    EXPECT_NE(ran.err.find("charset.lsn"), std::string::npos) << ran.err;
    EXPECT_FALSE(out.exists("site"));
    EXPECT_FALSE(out.exists("bad.zip"));
  }
}

}  // namespace
}  // namespace lectern::kit_test
