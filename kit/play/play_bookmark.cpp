// play_bookmark.cpp: the kit's state folder, a course's identity, the offer to resume a play.
#include "kit/play/play_bookmark.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/checksums.h"
#include "base/shown_text.h"
#include "kit/course/course_block.h"
#include "kit/course/course_charset.h"
#include "kit/course/file_io.h"
#include "lessons/lesson_files.h"
#include "player/bookmark.h"

namespace lectern {

namespace {

bool stored_lesson_name(const std::string& name) {
  return name.size() > 2 && name[name.size() - 2] == '.' &&
         (name.back() == 'x' || name.back() == 'X');
}

// Makes `path` and the folders above it, for the user alone.
bool make_folders(const std::string& path) {
  for (size_t at = 1; at <= path.size(); at++) {
    if (at < path.size() && path[at] != '/') continue;
    if (mkdir(path.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The kit's questions in each language it knows: "%s" stands for the lesson's name.
struct QuestionWords {
  const char* language;  // the primary tag
  const char* resume;
  const char* busy;
  const char* no;  // the keys that answer no
};
const QuestionWords kQuestionWords[] = {
    {"en", "A play of this course was left at the lesson %s. Resume it there? [Y/n] ",
     "This course is playing elsewhere. Play it here too, without a bookmark? [Y/n] ", "nN"},
    {"fr", "Ce cours a été quitté à la leçon %s. Le reprendre là ? [O/n] ",
     "Ce cours est joué ailleurs. Le jouer ici aussi, sans signet ? [O/n] ", "nN"},
    {"de", "Dieser Kurs wurde bei der Lektion %s verlassen. Dort fortsetzen? [J/n] ",
     "Dieser Kurs läuft schon anderswo. Auch hier spielen, ohne Lesezeichen? [J/n] ", "nN"},
    {"pl", "Kurs przerwano na lekcji %s. Wznowić go tam? [T/n] ",
     "Ten kurs jest już odtwarzany gdzie indziej. Odtworzyć go tu, bez zakładki? [T/n] ", "nN"},
    {"ru", "Курс был прерван на уроке %s. Продолжить с него? [Д/н] ",
     "Этот курс уже проходят в другом месте. Пройти его и здесь, без закладки? [Д/н] ", "nNнН"},
    {"el", "Το μάθημα σταμάτησε στην ενότητα %s. Να συνεχιστεί από εκεί; [Ν/ο] ",
     "Αυτό το μάθημα παίζεται ήδη αλλού. Να παιχτεί και εδώ, χωρίς σελιδοδείκτη; [Ν/ο] ", "οΟόΌoO"},
};

// The words of `language`: its primary tag, in any case; English for one not known.
const QuestionWords& words_of(const std::string& language) {
  std::string primary = language.substr(0, language.find('-'));
  for (char& c : primary) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const QuestionWords& words : kQuestionWords) {
    if (primary == words.language) return words;
  }
  return kQuestionWords[0];
}

// Whether `key` takes the offer: anything but a key that says no (Enter takes it, and so
// does a terminal that closes).
bool takes_offer(const std::string& key, const std::string& no) {
  for (size_t at = 0; !key.empty() && at < no.size();) {
    size_t end = at + 1;  // the next character of `no`, all of its UTF-8 bytes
    while (end < no.size() && (static_cast<unsigned char>(no[end]) & 0xC0) == 0x80) end++;
    if (no.compare(at, end - at, key) == 0) return false;
    at = end;
  }
  return true;
}

// The course's language, as its charset.lsn in the current folder names it; "" when none.
std::string course_language() {
  return read_course_charset(std::string(kCharsetFileName)).language;
}

}  // namespace

std::string bookmark_folder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/lectern";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/lectern";
  return "";
}

std::string state_file_path(const std::string& name) {
  const std::string folder = bookmark_folder();
  return folder.empty() || !make_folders(folder) ? "" : folder + "/" + name;
}

std::string course_identity(const std::string& dir) {
  return folder_fingerprint(dir);
}

std::string former_course_identity(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return "";
  std::vector<std::string> names;
  if (DIR* d = fdopendir(dup(fd))) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "config.lsn" || stored_lesson_name(name)) names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  uint64_t h = kFnv1a64Start;
  auto add = [&h](const std::string& bytes) {
    h = fnv1a_64(bytes, h);
    // Then the length, so that where one name or file ends and the next begins counts too.
    for (size_t n = bytes.size(); n > 0; n >>= 8) h = fnv1a_64_step(h, n & 0xFF);
    h = fnv1a_64_step(h, 0x100);
  };
  std::string bytes;
  for (const std::string& name : names) {
    std::string error;
    if (!read_whole_file_at(fd, name, bytes, error)) continue;  // a folder named *.x, say
    add(name);
    add(bytes);
  }
  close(fd);
  char hex[17];
  (void)std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

std::string bookmark_stem(const std::string& folder, const std::string& dir) {
  const std::string identity = course_identity(dir);
  if (identity.empty()) return "";
  std::string stem = folder + "/" + identity;
  const std::string former = former_course_identity(dir);
  struct stat st;
  if (!former.empty() && former != identity && lstat((stem + ".bookmark").c_str(), &st) != 0 &&
      errno == ENOENT) {
    const std::string old = folder + "/" + former;
    // The lock first, so that a bookmark is never without its lock under the new name; a
    // lock already there under it (a play of this version) is left as it is.
    if (lstat((stem + ".lock").c_str(), &st) != 0 && errno == ENOENT) {
      (void)std::rename((old + ".lock").c_str(), (stem + ".lock").c_str());
    }
    (void)std::rename((old + ".bookmark").c_str(), (stem + ".bookmark").c_str());
  }
  return stem;
}

std::string resume_question(const std::string& language, const std::string& lesson,
                            std::string& no) {
  const QuestionWords& words = words_of(language);
  no = words.no;
  std::string question = words.resume;
  question.replace(question.find("%s"), 2, lesson);
  return question;
}

std::string busy_question(const std::string& language, std::string& no) {
  const QuestionWords& words = words_of(language);
  no = words.no;
  return words.busy;
}

bool prepare_bookmark(std::ostream& err, AskKey ask) {
  const std::string folder = bookmark_folder();
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  const std::string stem =
      folder.empty() || tty < 0 || !make_folders(folder) ? "" : bookmark_stem(folder, ".");
  if (stem.empty()) {
    if (tty >= 0) close(tty);
    return true;
  }
  const std::string path = stem + ".bookmark";
  const std::string language = course_language();
  std::string no;
  // Left open without close-on-exec: the player holds the lock until it ends. A lock that
  // cannot be had for want of the file leaves the play as it was before locks.
  int lock = open((stem + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY, 0600);
  if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) != 0) {
    close(lock);
    unsetenv("LECTERN_BOOKMARK");
    err << "lectern-kit play: a play of this course is running already; its bookmark is "
           "that play's\n";
    bool play = takes_offer(ask(tty, busy_question(language, no)), no);
    close(tty);
    return play;
  }
  std::string bytes;
  std::string unread;
  if (read_whole_file_at(AT_FDCWD, path, bytes, unread) && !bytes.empty()) {
    DirectoryFiles files(AT_FDCWD);
    auto ps = std::make_unique<PlayerState>();
    ps->files = &files;
    auto screen = std::make_unique<ScreenRecord>();
    const char* refused = nullptr;
    if (!bookmark_read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), *ps,
                       *screen, &refused)) {
      err << "lectern-kit play: the bookmark of this course's last play cannot be used (" << refused
          << "), so the course starts again\n";
      unlink(path.c_str());
    } else {
      // The lesson as its author names it: without the ".x" that opening adds.
      ps->lesson_name[std::strlen(ps->lesson_name) - 2] = '\0';
      char lesson[kShownTextSize];
      shown_text(lesson, sizeof lesson, ps->lesson_name);
      const std::string question = resume_question(language, lesson, no);
      if (!takes_offer(ask(tty, question), no)) unlink(path.c_str());
    }
  }
  close(tty);
  setenv("LECTERN_BOOKMARK", path.c_str(), 1);
  return true;
}

}  // namespace lectern
