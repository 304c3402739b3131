/*
 * Checks the translation from key names to scan code, character and shift state, and from
 * characters back to keys. Names may carry modifiers joined with a plus sign, and a name that
 * cannot be translated is refused.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

#include "platform/scan_codes.h"

namespace platform {
namespace {

TEST(KeyNames, NamesGiveTheBiosScanCodeAndCharacter) {
  struct Case {
    const char* name;
    int scan, character;
  };
  // Character 0 marks keys that type nothing. Modifiers can change the character alone, as ctrl+a
  // gives 1 and ctrl+z gives 26 on the letter's own scan code, or the scan code too, as 1 is 0x02
  // but alt+1 is 120. The two plus keys share a character and differ only in scan code.
  const Case cases[] = {
      {"alt+f", 0x21, 0},      {"ALT+F", 0x21, 0},     {"alt+p", 0x19, 0},     {"f1", 0x3B, 0},
      {"f10", 0x44, 0},        {"shift+f1", 0x54, 0},  {"ctrl+f10", 0x67, 0},  {"alt+f10", 0x71, 0},
      {"f12", 0x86, 0},        {"enter", 0x1C, 13},    {"esc", 0x01, 27},      {"tab", 0x0F, 9},
      {"shift+tab", 0x0F, 0},  {"backspace", 0x0E, 8}, {"space", 0x39, ' '},   {"left", 0x4B, 0},
      {"right", 0x4D, 0},      {"up", 0x48, 0},        {"down", 0x50, 0},      {"home", 0x47, 0},
      {"end", 0x4F, 0},        {"pgup", 0x49, 0},      {"pgdn", 0x51, 0},      {"ins", 0x52, 0},
      {"del", 0x53, 0},        {"ctrl+left", 0x73, 0}, {"ctrl+right", 0x74, 0}, {"ctrl+up", 0x8D, 0},
      {"ctrl+down", 0x91, 0},  {"alt+up", 0x98, 0},    {"alt+down", 0xA0, 0},  {"alt+left", 0x9B, 0},
      {"alt+right", 0x9D, 0},  {"shift+left", 0x4B, 0}, {"a", 0x1E, 'a'},      {"A", 0x1E, 'A'},
      {"shift+a", 0x1E, 'A'},  {"ctrl+a", 0x1E, 1},    {"ctrl+z", 0x2C, 26},   {"alt+1", 120, 0},
      {"alt+0", 129, 0},       {"1", 0x02, '1'},       {",", 0x33, ','},       {"<", 0x33, '<'},
      {".", 0x34, '.'},        {">", 0x34, '>'},       {"+", 0x0D, '+'},       {"-", 0x0C, '-'},
      {"kp+", 0x4E, '+'},      {"ctrl+enter", 0x1C, 10}, {"alt+enter", 0x1C, 0},
  };
  for (const Case& c : cases) {
    KeyEvent k;
    ASSERT_TRUE(key_from_name(c.name, k)) << c.name;
    EXPECT_EQ(k.scan, c.scan) << c.name;
    EXPECT_EQ(k.character, c.character) << c.name;
  }
}

TEST(KeyNames, ModifiersAreReportedInTheShiftState) {
  KeyEvent k;
  ASSERT_TRUE(key_from_name("ctrl+alt+del", k));
  // The mask looks at the ctrl and alt bits only; both must be set together.
  EXPECT_EQ(k.shift & (shift::ctrl | shift::alt), shift::ctrl | shift::alt);
  ASSERT_TRUE(key_from_name("x", k));
  EXPECT_EQ(k.shift, 0);
}

TEST(KeyNames, UnknownNamesAndCombinationsThatReportNothingAreRefused) {
  // Besides unknown words, this holds a modifier without a key, and ctrl+1, whose parts are valid
  // but whose combination is refused.
  for (const char* name : {"", "foo", "alt+", "hyper+a", "f13", "ctrl+1", "é"}) {
    KeyEvent k;
    EXPECT_FALSE(key_from_name(name, k)) << name;
  }
}

TEST(KeyNames, EveryPrintableCharacterHasAKeyThatTypesIt) {
  // Codes 32 to 126 are the printable ASCII characters. A scan code of 0 means that no key types
  // the character, as for 200 below.
  for (int c = 32; c <= 126; ++c) {
    const KeyEvent k = key_for_character(static_cast<unsigned char>(c));
    EXPECT_NE(k.scan, 0) << char(c);
    EXPECT_EQ(k.character, c) << char(c);
  }
  EXPECT_EQ(key_for_character(200).scan, 0);
}

}  // namespace
}  // namespace platform
