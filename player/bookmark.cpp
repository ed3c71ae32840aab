// bookmark.cpp: the bookmark's fields by name with their checks, a small compression, a checksum.
#include "player/bookmark.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/charset.h"
#include "base/checksums.h"
#include "base/files.h"
#include "base/text_stream.h"

namespace lectern {

namespace {

// The layout: "LB", the version, the size of the fields before compression (two bytes,
// low first), the fields compressed, and a checksum of all that (four bytes, low first).
constexpr unsigned char kMagic[2] = {'L', 'B'};
constexpr size_t kHeaderSize = 5;
constexpr size_t kChecksumSize = 4;
static_assert(kBookmarkMaxFields <= 0xFFFF, "the header gives the fields' size in two bytes");

// FNV-1a: it tells damage, not tampering; the checks do that.
uint32_t checksum(const unsigned char* bytes, size_t n) {
  return fnv1a_32(bytes, n);
}

// ---- the fields ----

// The values a number may hold.
struct Range {
  int lo;
  int hi;
};
constexpr Range kAny{INT16_MIN, INT16_MAX};  // the player takes any value here
constexpr Range kFlag{0, 1};

// A cell holds a code the console shows (a blank for the cleared screen); 7, 8, 10 and 13
// move the cursor or ring the bell and are never in a cell. From 128 up, only a course
// that names a character set shows a code, and only one of the set's characters.
bool shown_cell(int code, const Charset* set) {
  if (code >= 128)
    return set != nullptr && code <= 255 && charset_char(set, static_cast<uint8_t>(code)) != 0;
  return code >= 1 && glyph_utf8(code)[0] != '\0';
}

// Every field of a bookmark, in its order, with the values the player can leave in it at
// a lesson switch: the invariants the player relies on, checked when a bookmark is read.
// Any text holds at most its buffer's size less one bytes, none of them NUL. A count read
// here bounds the entries that follow it: entries past a count are never read again.
template <class Fields, class Kept>
void kept_fields(Fields& f, Kept& k) {
  for (auto& slot : k.message_slots) f.text("message_slots", slot);
  f.number("branch_count", k.branch_count, {0, kBranches});
  for (int i = 0; i < k.branch_count; i++) f.text("branch_table", k.branch_table[i]);
  f.number("sequence_count", k.sequence_count, {0, kSequences});
  for (int i = 0; i < k.sequence_count; i++) f.text("sequence_table", k.sequence_table[i]);
  f.number("sequence_next", k.sequence_next, {0, k.sequence_count});
  f.number("sequence_mark", k.sequence_mark, kAny);
  f.number("in_sequence", k.in_sequence, kFlag);
  f.text("expected_answer", k.expected_answer);
  f.number("answer_unmatched", k.answer_unmatched, kFlag);
  f.number("single_key_mode", k.single_key_mode, kFlag);
  f.number("upcase_answers", k.upcase_answers, kFlag);
  f.number("erase_backspace", k.erase_backspace, kFlag);
  f.number("erase_backslash", k.erase_backslash, kFlag);
  f.number("lesson_switched", k.lesson_switched, kFlag);
  // Positions may lie anywhere: scrolling and "ms" carry them up past row 0, an echo past
  // column 79; every use goes through the cursor's own bounds.
  f.number("answer_row", k.answer_row, kAny);
  f.number("answer_col", k.answer_col, kAny);
  f.number("answer_pos_set", k.answer_pos_set, kFlag);
  f.number("text_row", k.text_row, kAny);
  f.number("text_col", k.text_col, kAny);
  f.number("cursor_row", k.cursor_row, kAny);
  f.number("cursor_col", k.cursor_col, kAny);
  f.number("delay_count", k.delay_count, kAny);
  f.number("timeout_enabled", k.timeout_enabled, kFlag);
  f.number("timeout_count", k.timeout_count, kAny);
  f.text("timeout_lesson", k.timeout_lesson);
}

// The screen: the course's rows (rows_allowed, from its config.lsn), the cursor on the
// screen, each row's cells up to its last one that is not blank.
template <class Fields, class Screen>
void screen_fields(Fields& f, Screen& s, Range rows_allowed) {
  f.number("rows", s.rows, rows_allowed);
  f.screen_rows(s);
  f.number("row", s.row, {0, s.rows - 1});
  f.number("col", s.col, {0, kScreenCols - 1});
  for (int r = 0; r < s.rows; r++) f.cells("cells", s.cells[r]);
}

class FieldWriter {
 public:
  explicit FieldWriter(unsigned char* out) : out_(out) {}
  size_t size() const { return at_; }

  template <class T>
  void number(const char*, T value, Range) {
    auto v = static_cast<uint16_t>(value);
    out_[at_++] = static_cast<unsigned char>(v & 0xFF);
    out_[at_++] = static_cast<unsigned char>(v >> 8);
  }
  template <size_t N>
  void text(const char*, const char (&t)[N]) {
    put_bytes(reinterpret_cast<const unsigned char*>(t), strnlen(t, N - 1));
  }
  void screen_rows(const ScreenRecord&) {}
  void cells(const char*, const uint8_t (&row)[kScreenCols]) {
    size_t end = kScreenCols;
    while (end > 0 && row[end - 1] == ' ') end--;
    put_bytes(row, end);
  }

 private:
  void put_bytes(const unsigned char* bytes, size_t n) {
    out_[at_++] = static_cast<unsigned char>(n);
    std::memcpy(out_ + at_, bytes, n);
    at_ += n;
  }
  unsigned char* out_;
  size_t at_ = 0;
};

// Reads the fields in the writer's order. The first field that breaks its rule stops the
// reading and is named; nothing out of range is ever stored, so a count that fails bounds
// no loop.
class FieldReader {
 public:
  FieldReader(const unsigned char* in, size_t size, const Charset* set)
      : in_(in), size_(size), set_(set) {}
  const char* refused() const { return refused_; }
  bool at_end() const { return at_ == size_; }

  template <class T>
  void number(const char* name, T& value, Range allowed) {
    if (refused_ != nullptr) return;
    if (size_ - at_ < 2) return refuse(name);
    int v = static_cast<int16_t>(in_[at_] | in_[at_ + 1] << 8);
    at_ += 2;
    if (v < allowed.lo || v > allowed.hi) return refuse(name);
    value = static_cast<T>(v);
  }
  template <size_t N>
  void text(const char* name, char (&t)[N]) {
    size_t n = 0;
    if (!take_bytes(name, N - 1, &n)) return;
    for (size_t i = 0; i < n; i++) {
      if (in_[at_ + i] == 0) return refuse(name);
    }
    std::memcpy(t, in_ + at_, n);
    std::memset(t + n, 0, N - n);
    at_ += n;
  }
  void screen_rows(ScreenRecord& s) {
    if (refused_ == nullptr) s.reset(s.rows);
  }
  void cells(const char* name, uint8_t (&row)[kScreenCols]) {
    size_t n = 0;
    if (!take_bytes(name, kScreenCols, &n)) return;
    for (size_t i = 0; i < n; i++) {
      if (!shown_cell(in_[at_ + i], set_)) return refuse(name);
    }
    std::memcpy(row, in_ + at_, n);
    at_ += n;
  }

 private:
  // A length byte of at most `most` and that many bytes after it: false when refused.
  bool take_bytes(const char* name, size_t most, size_t* n) {
    if (refused_ != nullptr) return false;
    if (at_ >= size_) return refuse(name), false;
    *n = in_[at_];
    if (*n > most || size_ - at_ - 1 < *n) return refuse(name), false;
    at_++;
    return true;
  }
  void refuse(const char* name) { refused_ = name; }
  const unsigned char* in_;
  size_t size_;
  const Charset* set_;
  size_t at_ = 0;
  const char* refused_ = nullptr;
};

// ---- the compression ----

// LZSS: a flag byte before every eight items, bit i set when item i is a copy; a literal
// is one byte, a copy two: its distance back less 1 in 12 bits, its length less 3 in 4.
constexpr size_t kWindow = 4096;
constexpr size_t kMinCopy = 3;
constexpr size_t kMaxCopy = 18;
constexpr int kHashBits = 12;
constexpr int kChainSteps = 48;  // candidates tried per position: enough for screen text

size_t hash3(const unsigned char* at) {
  uint32_t v = uint32_t{at[0]} << 16 | uint32_t{at[1]} << 8 | at[2];
  return (v * 2654435761u) >> (32 - kHashBits);
}

size_t compress(const unsigned char* in, size_t n, unsigned char* out) {
  std::vector<int> head(size_t{1} << kHashBits, -1);
  std::vector<int> prev(n, -1);
  auto insert = [&](size_t i) {
    if (i + kMinCopy > n) return;
    size_t h = hash3(in + i);
    prev[i] = head[h];
    head[h] = static_cast<int>(i);
  };
  size_t o = 0, flag_at = 0;
  int items = 8;
  for (size_t i = 0; i < n;) {
    if (items == 8) {
      flag_at = o;
      out[o++] = 0;
      items = 0;
    }
    size_t best = 0, best_from = 0;
    if (i + kMinCopy <= n) {
      int from = head[hash3(in + i)];
      for (int step = 0; from >= 0 && step < kChainSteps; step++, from = prev[size_t(from)]) {
        auto start = static_cast<size_t>(from);
        if (i - start > kWindow) break;
        size_t len = 0;
        while (len < kMaxCopy && i + len < n && in[start + len] == in[i + len]) len++;
        if (len > best) best = len, best_from = start;
      }
    }
    if (best >= kMinCopy) {
      size_t back = i - best_from - 1;
      out[flag_at] = static_cast<unsigned char>(out[flag_at] | 1 << items);
      out[o++] = static_cast<unsigned char>(back & 0xFF);
      out[o++] = static_cast<unsigned char>(back >> 8 | (best - kMinCopy) << 4);
      for (size_t k = 0; k < best; k++) insert(i + k);
      i += best;
    } else {
      out[o++] = in[i];
      insert(i);
      i++;
    }
    items++;
  }
  return o;
}

// Exactly `want` bytes from all `n` of `in`; false for anything that is not a compression
// of that many bytes.
bool decompress(const unsigned char* in, size_t n, unsigned char* out, size_t want) {
  size_t i = 0, o = 0;
  while (o < want) {
    if (i >= n) return false;
    unsigned flags = in[i++];
    for (int item = 0; item < 8 && o < want; item++) {
      if ((flags >> item & 1) == 0) {
        if (i >= n) return false;
        out[o++] = in[i++];
        continue;
      }
      if (n - i < 2) return false;
      size_t back = (in[i] | size_t{in[i + 1] & 0x0Fu} << 8) + 1;
      size_t len = (in[i + 1] >> 4) + kMinCopy;
      i += 2;
      if (back > o || len > want - o) return false;
      for (size_t k = 0; k < len; k++, o++) out[o] = out[o - back];
    }
  }
  return i == n;
}

// The rows of the course's screen from its config.lsn, as start-up reads them; -1 when
// there is no config.lsn or it is empty.
int course_rows(LessonFiles& files, TextStream& stream) {
  if (!files.open("config.lsn", stream)) return -1;
  int rows = stream_get(stream);
  stream_close(stream);
  return rows;
}

// The character set the course's charset.lsn names, as start-up reads it; null for a
// 7-bit course or a file start-up would refuse.
const Charset* course_charset(LessonFiles& files, TextStream& stream) {
  if (!files.open(kCharsetFileName, stream)) return nullptr;
  char text[kCharsetFileMax];
  size_t n = 0;
  for (int b; n < sizeof text && (b = stream_get(stream)) >= 0;) text[n++] = static_cast<char>(b);
  stream_close(stream);
  const Charset* set = nullptr;
  char language[kLanguageSize];
  if (n == sizeof text || parse_charset_file(text, n, set, language) != nullptr) return nullptr;
  return set;
}

// The name of a lesson opened at a switch: it ends in the ".x" that opening adds, and the
// course has that file.
bool stored_lesson(LessonFiles& files, const char* name, TextStream& stream) {
  size_t n = std::strlen(name);
  if (n < 3 || std::strcmp(name + n - 2, ".x") != 0) return false;
  if (!files.open(name, stream)) return false;
  stream_close(stream);
  return true;
}

// What a bookmark is read into before it is taken whole: the heap, since a state and a
// screen are more than a browser's stack should carry.
struct Scratch {
  unsigned char fields[kBookmarkMaxFields];
  char lesson_name[kNameSize];
  KeptState kept;
  ScreenRecord screen;
  TextStream stream;
};

// The fields of a bookmark into `fields` (kBookmarkMaxFields bytes): their size, or
// 0 with the reason it is refused in `why`.
size_t unpack(const unsigned char* bytes, size_t size, unsigned char* fields, const char** why) {
  *why = nullptr;
  if (size < kHeaderSize + kChecksumSize || bytes[0] != kMagic[0] || bytes[1] != kMagic[1]) {
    *why = "not a bookmark";
    return 0;
  }
  if (bytes[2] != kBookmarkVersion) {
    *why = "version";
    return 0;
  }
  size_t end = size - kChecksumSize;
  uint32_t sum = 0;
  for (size_t i = 0; i < kChecksumSize; i++) sum |= uint32_t{bytes[end + i]} << 8 * i;
  size_t n = bytes[3] | size_t{bytes[4]} << 8;
  if (sum != checksum(bytes, end)) {
    *why = "checksum";
  } else if (n > kBookmarkMaxFields ||
             !decompress(bytes + kHeaderSize, end - kHeaderSize, fields, n)) {
    *why = "compression";
  }
  return *why == nullptr ? n : 0;
}

}  // namespace

size_t bookmark_seal(const unsigned char* fields, size_t n, unsigned char (&out)[kBookmarkSize]) {
  if (n > kBookmarkMaxFields) n = kBookmarkMaxFields;
  out[0] = kMagic[0];
  out[1] = kMagic[1];
  out[2] = kBookmarkVersion;
  out[3] = static_cast<unsigned char>(n & 0xFF);
  out[4] = static_cast<unsigned char>(n >> 8);
  size_t end = kHeaderSize + compress(fields, n, out + kHeaderSize);
  uint32_t sum = checksum(out, end);
  for (size_t i = 0; i < kChecksumSize; i++)
    out[end + i] = static_cast<unsigned char>(sum >> 8 * i);
  return end + kChecksumSize;
}

bool bookmark_fields(const unsigned char* bytes, size_t size, std::vector<unsigned char>& fields) {
  fields.assign(kBookmarkMaxFields, 0);
  const char* why = nullptr;
  fields.resize(unpack(bytes, size, fields.data(), &why));
  return why == nullptr;
}

size_t bookmark_write(const PlayerState& ps, const ScreenRecord& screen,
                      unsigned char (&out)[kBookmarkSize]) {
  auto fields = std::make_unique<unsigned char[]>(kBookmarkMaxFields);
  FieldWriter w(fields.get());
  w.text("lesson_name", ps.lesson_name);
  kept_fields(w, static_cast<const KeptState&>(ps));
  screen_fields(w, screen, kAny);
  return bookmark_seal(fields.get(), w.size(), out);
}

bool bookmark_read(const unsigned char* bytes, size_t size, PlayerState& ps, ScreenRecord& screen,
                   const char** refused) {
  auto scratch = std::make_unique<Scratch>();
  const char* why = nullptr;
  size_t n = unpack(bytes, size, scratch->fields, &why);
  if (why == nullptr) {
    int rows = course_rows(*ps.files, scratch->stream);
    FieldReader r(scratch->fields, n, course_charset(*ps.files, scratch->stream));
    r.text("lesson_name", scratch->lesson_name);
    kept_fields(r, scratch->kept);
    scratch->screen.reset(0);
    // A course of no rows (or none said) ends at start-up: it is never bookmarked.
    screen_fields(r, scratch->screen, rows >= 1 ? Range{rows, rows} : Range{1, 0});
    why = r.refused();
    if (why == nullptr && !r.at_end()) why = "size";
    if (why == nullptr && !stored_lesson(*ps.files, scratch->lesson_name, scratch->stream)) {
      why = "lesson_name";
    }
  }
  if (refused != nullptr) *refused = why;
  if (why != nullptr) return false;
  static_cast<KeptState&>(ps) = scratch->kept;
  std::memcpy(ps.lesson_name, scratch->lesson_name, sizeof ps.lesson_name);
  std::memcpy(&screen, &scratch->screen, sizeof screen);
  return true;
}

}  // namespace lectern
