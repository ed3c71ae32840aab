// fuzz_key_script.cpp: the key scripts of lectern-kit run, read whole and in pieces.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/charset.h"
#include "base/limits.h"
#include "kit/play/key_script.h"

namespace {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

struct Read {
  std::vector<lectern::ScriptedKey> keys;
  bool failed;
  int line, column;
};

Read read_all(lectern::KeyScriptReader& reader) {
  Read r{{}, false, 0, 0};
  for (lectern::ScriptedKey k; reader.next(k);) r.keys.push_back(k);
  r.failed = reader.failed();
  r.line = reader.fault().line;
  r.column = reader.fault().column;
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view script(reinterpret_cast<const char*>(data), size);
  lectern::KeyScriptReader whole(script);
  Read in_memory = read_all(whole);
  // Keys arrive in order, never before the start nor after the latest time a script holds.
  int64_t last = 0;
  for (const lectern::ScriptedKey& k : in_memory.keys) {
    // A UTF-8 character is the one key of that character, beyond ASCII.
    int character = k.code & ~lectern::kUnicodeKey;
    require((k.code >= 0 && k.code <= 255) || ((k.code & lectern::kUnicodeKey) != 0 &&
                                               character >= 0x80 && character <= 0x10FFFF),
            "a key is a byte or a character");
    require(k.at >= last, "no key arrives before the one it follows");
    require(k.at <= lectern::kMaxScriptMicros, "keys arrive within the bound");
    last = k.at;
  }
  if (in_memory.failed)
    require(in_memory.line >= 1 && in_memory.column >= 1, "faults have a place");

  // Read from a file seven bytes at a time, the script gives the same keys and fault.
  int fd = memfd_create("keys", 0);
  if (fd < 0) return 0;
  bool written = write(fd, data, size) == static_cast<ssize_t>(size) && lseek(fd, 0, SEEK_SET) == 0;
  if (written) {
    lectern::KeyScriptReader pieces(fd, 7);
    Read from_file = read_all(pieces);
    require(from_file.failed == in_memory.failed && from_file.line == in_memory.line &&
                from_file.column == in_memory.column,
            "the same fault, read in pieces");
    require(from_file.keys.size() == in_memory.keys.size(), "the same keys, read in pieces");
    for (size_t i = 0; i < from_file.keys.size(); i++) {
      require(from_file.keys[i].code == in_memory.keys[i].code &&
                  from_file.keys[i].at == in_memory.keys[i].at,
              "the same keys, read in pieces");
    }
  }
  close(fd);
  return 0;
}
