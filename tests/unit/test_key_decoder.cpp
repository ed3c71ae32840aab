// test_key_decoder.cpp: the terminal's bytes turned into keys, sequences dropped whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/key_decoder.h"

namespace lectern {
namespace {

// Feeds `bytes`; a '|' in the input stands for a pause long enough to expire a lone Esc.
std::vector<int> decode(const std::string& bytes) {
  // A fresh decoder for each call, so an unfinished sequence in one case can't leak into the next.
  KeyDecoder d;
  std::vector<int> keys;
  for (char ch : bytes) {
    // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative. A
    // result below zero means no key came out.
    int key = ch == '|' ? d.expire() : d.feed(static_cast<uint8_t>(ch));
    if (key >= 0) keys.push_back(key);
    // One byte can settle two keys: in "\x1b\r" the Enter makes feed() give 27, and held_key()
    // then gives 13. Asking after feed() keeps them in typing order.
    if ((key = d.held_key()) >= 0) keys.push_back(key);
  }
  // The end of input counts as a pause too, so the Esc in "ab\x1b" still comes out as 27.
  int key = d.expire();
  if (key >= 0) keys.push_back(key);
  return keys;
}

// For ASCII only: the chars are widened without a cast, so a high byte could turn negative.
std::vector<int> codes(const std::string& s) {
  return std::vector<int>(s.begin(), s.end());
}

struct Case {
  const char* name;
  // A hex escape takes in every hex digit after it, so a literal is split where a letter like A
  // follows one: "\x9b" "A".
  std::string bytes;
  std::vector<int> keys;
};

TEST(KeyDecoder, DecodesKeysAndDropsSequences) {
  const Case cases[] = {
      {"plain keys as they come", "ab 1\r\n\x7f\x08\x13\x11\x03",
       codes("ab 1\r\n\x7f\x08\x13\x11\x03")},
      {"csi arrows", "a\x1b[Ab\x1b[Bc\x1b[C\x1b[D", codes("abc")},
      {"csi with parameters", "\x1b[1;5Ax\x1b[15~y\x1b[3~\x1b[200~", codes("xy")},
      {"ss3 keys", "\x1bOPq\x1bOHr\x1bOF", codes("qr")},
      {"linux console function keys", "\x1b[[Aa\x1b[[Eb", codes("ab")},
      {"csi final may be a bracket", "\x1b[1[z", codes("z")},
      {"bracketed paste gives its text", "\x1b[200~hi there\r\x1b[201~!", codes("hi there\r!")},
      {"lone esc after a pause", "\x1b|x", {27, 'x'}},
      {"lone esc at the end", "ab\x1b", {'a', 'b', 27}},
      {"esc esc: the first is a key", "\x1b\x1b|", {27, 27}},
      {"esc esc then a sequence", "\x1b\x1b[A", {27}},
      {"alt chord dropped",
       "\x1b"
       "xy",
       codes("y")},
      {"alt chord of a control dropped", "\x1b\x01x", codes("x")},
      // Enter, Backspace and the interrupt are never half of a chord: Esc comes, then them.
      {"esc then enter in one read", "a\x1b\r", {'a', 27, 13}},
      {"esc then line feed", "\x1b\n", {27, 10}},
      {"esc then backspace and delete", "\x1b\x08\x1b\x7f", {27, 8, 27, 127}},
      {"esc then the interrupt", "\x1b\x03", {27, 3}},
      {"esc esc enter", "\x1b\x1b\r", {27, 27, 13}},
      {"cut-off sequence dropped", "\x1b[12|a", codes("a")},
      {"control breaks off a sequence", "\x1b[1\ra", codes("\ra")},
      {"esc restarts inside a sequence", "\x1b[1\x1b[Ba", codes("a")},
      {"non-ascii ignored",
       "\xc3\xa9t\xe2\x82\xac\x9b"
       "A\xff",
       codes("tA")},
      {"high bytes inside a sequence",
       "\x1b[\xc3\xa9"
       "Ab",
       codes("b")},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

// feed() returns -1 both for a byte held back and for a sequence just dropped; pending() tells the
// two apart.
TEST(KeyDecoder, PendingOnlyWhileBytesAreHeldBack) {
  KeyDecoder d;
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(d.feed(27), -1);
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(d.feed('['), -1);
  EXPECT_TRUE(d.pending());
  // The final byte completes the sequence, which is dropped and leaves nothing waiting.
  EXPECT_EQ(d.feed('A'), -1);
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(d.expire(), -1);  // nothing was held: nothing comes out
}

}  // namespace
}  // namespace lectern
