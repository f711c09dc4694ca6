/*
 * Feeds terminal byte sequences to plat_key_decode and checks the key values and the consumed byte
 * counts. The table test drives whole strings through decode(), which passes final = true so that
 * each call has to settle on something. The waiting test calls the decoder directly with final =
 * false and expects -1 for a prefix. The last test adds entries to the decoder's list of terminal
 * strings, which outlives a single call, and clears it again before its final check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/plat_internal.h"

namespace {

// All keys of a byte string that arrived at once, then the ESC time-out.
std::vector<int> decode(const std::string& bytes) {
  std::vector<int> keys;
  std::string buf = bytes;
  // Each round decodes one key from the front and erases the bytes it used, so "\x1b[Aa" takes two
  // rounds: three bytes for the arrow, one for the 'a'.
  while (!buf.empty()) {
    size_t used = 0;
    int k = plat_key_decode(reinterpret_cast<const unsigned char*>(buf.data()), buf.size(), true,
                            &used);
    // A call that uses no bytes would see the same buffer again for ever, so the failure is
    // recorded and the loop left.
    EXPECT_GT(used, 0u) << "no progress on " << bytes;
    if (used == 0) break;
    // A result of 0 means bytes were swallowed without a key; they are erased like the others but
    // leave no trace in the result.
    if (k > 0) keys.push_back(k);
    buf.erase(0, used);
  }
  return keys;
}

// Extended keys are 256 plus the scan code, so the up arrow, X + 72, is 328 and cannot collide
// with a character byte.
constexpr int X = 256;

TEST(KeyDecoder, SequencesOfTheCommonTerminals) {
  struct Case {
    const char* what;
    // A hex escape takes in every hex digit that follows it, which is why some literals below are
    // split: "\xac" "a" keeps the letter out of the escape. The string ends at the first zero
    // byte, so a row cannot contain one.
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      {"plain bytes", "aZ \r\t\x03", {'a', 'Z', ' ', 13, 9, 3}},
      {"backspace either way", "\x7f\x08", {8, 8}},
      {"lone ESC", "\x1b", {27}},
      {"UTF-8 to CP437", "\xc3\xa9\xe2\x95\x94\xc2\xa0", {130, 201, 255}},
      {"UTF-8 outside CP437 dropped", "\xe2\x82\xac" "a", {'a'}},
      {"arrows normal mode", "\x1b[A\x1b[B\x1b[D\x1b[C", {X + 72, X + 80, X + 75, X + 77}},
      {"arrows application mode", "\x1bOA\x1bOB\x1bOD\x1bOC", {X + 72, X + 80, X + 75, X + 77}},
      {"home end xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {X + 71, X + 79, X + 71, X + 79}},
      {"editing keys vt220", "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
       {X + 71, X + 82, X + 83, X + 79, X + 73, X + 81}},
      {"home end rxvt", "\x1b[7~\x1b[8~", {X + 71, X + 79}},
      {"F1-F4 xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {X + 59, X + 60, X + 61, X + 62}},
      {"F1-F5 vt220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       {X + 59, X + 60, X + 61, X + 62, X + 63}},
      {"F1-F5 linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {X + 59, X + 60, X + 61, X + 62, X + 63}},
      {"F6-F12", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       {X + 64, X + 65, X + 66, X + 67, X + 68, X + 152, X + 153}},
      {"shift-F xterm", "\x1b[1;2P\x1bO2Q\x1b[15;2~\x1b[21;2~\x1b[23;2~\x1b[24;2~",
       {X + 84, X + 85, X + 88, X + 93, X + 162, X + 163}},
      {"modifiers after SS3", "\x1bO2P\x1bO1;5Q\x1bO5D", {X + 84, X + 95, X + 115}},
      {"ctrl-F xterm", "\x1b[1;5P\x1b[21;5~\x1b[23;5~\x1b[24;5~",
       {X + 94, X + 103, X + 172, X + 173}},
      {"alt-F xterm", "\x1b[1;3S\x1b[21;3~\x1b[23;3~\x1b[24;3~",
       {X + 107, X + 113, X + 182, X + 183}},
      {"alt wins over ctrl and shift", "\x1b[1;4P\x1b[15;8~\x1b[17;6~", {X + 104, X + 108, X + 99}},
      {"shift-F rxvt and linux console", "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[34~",
       {X + 86, X + 87, X + 88, X + 89, X + 90, X + 93}},
      {"rxvt modifier finals", "\x1b[11^\x1b[23$\x1b[24^\x1b[5^\x1b[6^\x1b[7^\x1b[8^",
       {X + 94, X + 162, X + 173, X + 132, X + 118, X + 119, X + 117}},
      {"shift-Tab", "\x1b[Z", {X + 15}},
      {"ctrl-arrows xterm", "\x1b[1;5D\x1b[1;5C\x1b[1;5A", {X + 115, X + 116, X + 72}},
      {"ctrl-arrows rxvt", "\x1bOd\x1bOc", {X + 115, X + 116}},
      {"ctrl-home end pgup pgdn xterm", "\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
       {X + 119, X + 117, X + 132, X + 118}},
      {"shift and alt on editing keys are plain", "\x1b[1;2A\x1b[1;3B\x1b[a\x1b[3;2~",
       {X + 72, X + 80, X + 72, X + 83}},
      {"ESC then a function key gives alt", "\x1b\x1bOP\x1b\x1b[24~\x1b\x1b[15;2~",
       {X + 104, X + 183, X + 108}},
      {"ESC then other keys stays ESC", "\x1b\x1b[A\x1bx\x1b\x1b", {27, X + 72, 27, 'x', 27, 27}},
      {"unknown sequences swallowed whole", "\x1b[99~a\x1b[?1;2cb\x1b[<0;3;4Mc\x1bO5zd\x1b[1;5E"
       "\x1b[97:65;5ue",
       {'a', 'b', 'c', 'd', 'e'}},
      {"keypad application mode", "\x1bOM\x1bOp\x1bOy\x1bOk", {13, '0', '9', '+'}},
      {"broken sequence does not eat the next key", "\x1b[1;\x1b[B", {X + 80}},
  };
  // A mismatch does not stop the loop; the row's text tells which sequence failed.
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  // Before the time-out, a prefix of a sequence (or a lone ESC) is not a key.
  for (std::string part : {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;5", "\x1bO", "\x1b[[", "\x1b\x1b",
                           "\x1b\x1b[2", "\xe2\x95"}) {
    // Starts at a value no prefix here could give, so the later check for 0 proves that the
    // decoder wrote it.
    size_t used = 99;
    EXPECT_EQ(plat_key_decode(reinterpret_cast<const unsigned char*>(part.data()), part.size(),
                              false, &used),
              -1)
        << part.substr(1);
    EXPECT_EQ(used, 0u);
  }
  size_t used = 0;
  // A complete sequence must be taken at once even without the time-out, and only its five bytes
  // (ESC [ 2 4 ~) may be used; "rest" stays for later calls.
  std::string full = "\x1b[24~rest";
  EXPECT_EQ(plat_key_decode(reinterpret_cast<const unsigned char*>(full.data()), full.size(),
                            false, &used),
            X + 153);
  EXPECT_EQ(used, 5u);
}

TEST(KeyDecoder, TerminalStringsComeFirst) {
  plat_key_add_terminal_string("\x1b[99z", X + 60);
  EXPECT_EQ(decode("\x1b[99z"), std::vector<int>{X + 60});
  // With a three-byte string registered, its first two bytes must still wait for the third.
  plat_key_add_terminal_string("\x1bO~", X + 61);
  size_t used = 0;
  EXPECT_EQ(plat_key_decode(reinterpret_cast<const unsigned char*>("\x1bO"), 2, false, &used), -1);
  // The last check needs the empty list: the sequence that gave X + 60 above is now an unknown one
  // and yields no key.
  plat_key_clear_terminal_strings();
  EXPECT_EQ(decode("\x1b[99z"), std::vector<int>{});
}

}  // namespace
