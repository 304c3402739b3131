/*
 * Turns key names and typed characters into key events holding a scan code, a character and shift
 * bits, as a PC keyboard reports them. key_from_name() and key_for_character() both look for a row
 * in one constant table whose index is the PcKey value, then pass that key and its modifier bits
 * to compose_key(), which works out the final codes. Scan code 0 marks a combination that yields
 * no key, and callers test for it. The arithmetic on PcKey values relies on the enum and the table
 * keeping the same order.
 */
#include "platform/keys.h"

#include <array>
#include <cctype>
#include <cstring>

#include "platform/scan_codes.h"

namespace platform {

namespace {

struct KeyInfo {
  const char* name;
  std::uint8_t scan;
  std::uint8_t normal;   // character without Shift (0: extended key)
  std::uint8_t shifted;  // character with Shift
};

// The keys in PcKey order.
constexpr KeyInfo keys[] = {
    {"a", 0x1E, 'a', 'A'}, {"b", 0x30, 'b', 'B'}, {"c", 0x2E, 'c', 'C'}, {"d", 0x20, 'd', 'D'},
    {"e", 0x12, 'e', 'E'}, {"f", 0x21, 'f', 'F'}, {"g", 0x22, 'g', 'G'}, {"h", 0x23, 'h', 'H'},
    {"i", 0x17, 'i', 'I'}, {"j", 0x24, 'j', 'J'}, {"k", 0x25, 'k', 'K'}, {"l", 0x26, 'l', 'L'},
    {"m", 0x32, 'm', 'M'}, {"n", 0x31, 'n', 'N'}, {"o", 0x18, 'o', 'O'}, {"p", 0x19, 'p', 'P'},
    {"q", 0x10, 'q', 'Q'}, {"r", 0x13, 'r', 'R'}, {"s", 0x1F, 's', 'S'}, {"t", 0x14, 't', 'T'},
    {"u", 0x16, 'u', 'U'}, {"v", 0x2F, 'v', 'V'}, {"w", 0x11, 'w', 'W'}, {"x", 0x2D, 'x', 'X'},
    {"y", 0x15, 'y', 'Y'}, {"z", 0x2C, 'z', 'Z'},
    {"1", 0x02, '1', '!'}, {"2", 0x03, '2', '@'}, {"3", 0x04, '3', '#'}, {"4", 0x05, '4', '$'},
    {"5", 0x06, '5', '%'}, {"6", 0x07, '6', '^'}, {"7", 0x08, '7', '&'}, {"8", 0x09, '8', '*'},
    {"9", 0x0A, '9', '('}, {"0", 0x0B, '0', ')'},
    {"-", 0x0C, '-', '_'}, {"=", 0x0D, '=', '+'}, {"[", 0x1A, '[', '{'}, {"]", 0x1B, ']', '}'},
    {";", 0x27, ';', ':'}, {"'", 0x28, '\'', '"'}, {"`", 0x29, '`', '~'}, {"\\", 0x2B, '\\', '|'},
    {",", 0x33, ',', '<'}, {".", 0x34, '.', '>'}, {"/", 0x35, '/', '?'}, {"space", 0x39, ' ', ' '},
    {"esc", 0x01, 27, 27}, {"backspace", 0x0E, 8, 8}, {"tab", 0x0F, 9, 0}, {"enter", 0x1C, 13, 13},
    {"f1", 0x3B, 0, 0}, {"f2", 0x3C, 0, 0}, {"f3", 0x3D, 0, 0}, {"f4", 0x3E, 0, 0},
    {"f5", 0x3F, 0, 0}, {"f6", 0x40, 0, 0}, {"f7", 0x41, 0, 0}, {"f8", 0x42, 0, 0},
    {"f9", 0x43, 0, 0}, {"f10", 0x44, 0, 0}, {"f11", 0x85, 0, 0}, {"f12", 0x86, 0, 0},
    {"home", 0x47, 0, 0}, {"up", 0x48, 0, 0}, {"pgup", 0x49, 0, 0}, {"left", 0x4B, 0, 0},
    {"right", 0x4D, 0, 0}, {"end", 0x4F, 0, 0}, {"down", 0x50, 0, 0}, {"pgdn", 0x51, 0, 0},
    {"ins", 0x52, 0, 0}, {"del", 0x53, 0, 0},
    {"kp-", 0x4A, '-', '-'}, {"kp+", 0x4E, '+', '+'}, {"kp*", 0x37, '*', '*'},
};
// Catches a missing or extra row, but not two rows swapped; the order must be kept by hand.
static_assert(std::size(keys) == static_cast<std::size_t>(PcKey::count));

// Other names accepted for keys.
struct Alias {
  const char* name;
  PcKey key;
};
// Write these in lower case: find_key() compares exactly, and key_from_name() lowers longer names
// before the lookup.
constexpr Alias aliases[] = {
    {"escape", PcKey::escape}, {"return", PcKey::enter}, {"pageup", PcKey::page_up},
    {"pagedown", PcKey::page_down}, {"insert", PcKey::insert}, {"delete", PcKey::del},
    {"bs", PcKey::backspace}, {"minus", PcKey::minus}, {"plus", PcKey::keypad_plus},
    {"comma", PcKey::comma}, {"period", PcKey::period}, {"lt", PcKey::comma}, {"gt", PcKey::period},
};

// Does no range check; compose_key() rejects none and out-of-range keys before calling it.
const KeyInfo& info(PcKey k) { return keys[static_cast<int>(k)]; }

bool in_range(PcKey k, PcKey first, PcKey last) {
  return static_cast<int>(k) >= static_cast<int>(first) && static_cast<int>(k) <= static_cast<int>(last);
}

// The letters are the first 26 keys, a = 0 to z = 25.
bool is_letter(PcKey k) { return static_cast<int>(k) >= 0 && static_cast<int>(k) < 26; }
// The digit row follows the letters in keyboard order, 1 to 9 and then 0, so the key 0 is last, at
// index 35.
bool is_digit(PcKey k) { return in_range(k, PcKey::digit_1, static_cast<PcKey>(35)); }
bool is_function(PcKey k) { return in_range(k, PcKey::f1, PcKey::f12); }
int function_number(PcKey k) { return static_cast<int>(k) - static_cast<int>(PcKey::f1) + 1; }

// Scan codes of the cursor block with Ctrl and with Alt, in PcKey order from home to del.
constexpr std::uint8_t ctrl_cursor[] = {scan::ctrl_home, scan::ctrl_up, scan::ctrl_page_up, scan::ctrl_left,
                                        scan::ctrl_right, scan::ctrl_end, scan::ctrl_down, scan::ctrl_page_down,
                                        scan::ctrl_insert, scan::ctrl_del};
constexpr std::uint8_t alt_cursor[] = {scan::alt_home, scan::alt_up, scan::alt_page_up, scan::alt_left,
                                       scan::alt_right, scan::alt_end, scan::alt_down, scan::alt_page_down,
                                       scan::alt_insert, scan::alt_del};

// When several modifiers are held, Alt wins over Ctrl and Ctrl over Shift. Codes within a row are
// consecutive, so Alt+F3 is scan::alt_f1 + 2.
std::uint8_t function_scan(int n, std::uint16_t shift_bits) {
  // F1..F10 have their own rows for Shift, Ctrl and Alt; F11 and F12 follow later.
  if (n <= 10) {
    if (shift_bits & shift::alt) return static_cast<std::uint8_t>(scan::alt_f1 + n - 1);
    if (shift_bits & shift::ctrl) return static_cast<std::uint8_t>(scan::ctrl_f1 + n - 1);
    if (shift_bits & shift::any_shift) return static_cast<std::uint8_t>(scan::shift_f1 + n - 1);
    return static_cast<std::uint8_t>(scan::f1 + n - 1);
  }
  // F11 and F12 have rows of two codes each: plain from 0x85, Shift from 0x87, Ctrl from 0x89, Alt
  // from 0x8B. Ctrl+F12 gives i = 1 and so 0x8A.
  const int i = n - 11;
  if (shift_bits & shift::alt) return static_cast<std::uint8_t>(0x8B + i);
  if (shift_bits & shift::ctrl) return static_cast<std::uint8_t>(0x89 + i);
  if (shift_bits & shift::any_shift) return static_cast<std::uint8_t>(0x87 + i);
  return static_cast<std::uint8_t>(0x85 + i);
}

// Table names are tried before aliases. The match is exact and case-sensitive, and an unknown name
// gives PcKey::none.
PcKey find_key(std::string_view name) {
  for (int i = 0; i < static_cast<int>(PcKey::count); ++i)
    if (name == keys[i].name) return static_cast<PcKey>(i);
  for (const Alias& a : aliases)
    if (name == a.name) return a.key;
  return PcKey::none;
}

}  // namespace

// Starts from the plain scan code and lets the kind of key, then the modifiers, replace it.
// Function and cursor keys return early because they carry no character; for the rest Alt is tried
// before Ctrl, and Ctrl before Shift.
KeyEvent compose_key(PcKey key, std::uint16_t shift_bits) {
  KeyEvent k;
  if (key == PcKey::none || static_cast<int>(key) >= static_cast<int>(PcKey::count)) return k;
  const KeyInfo& ki = info(key);
  k.shift = shift_bits;
  k.scan = ki.scan;
  const bool alt = shift_bits & shift::alt, ctrl = shift_bits & shift::ctrl;
  const bool shifted = shift_bits & shift::any_shift;

  if (is_function(key)) {
    k.scan = function_scan(function_number(key), shift_bits);
    return k;
  }
  if (in_range(key, PcKey::home, PcKey::del)) {
    // Index into the two cursor tables, which must list the keys in this same order: pgdn is 7
    // places after home. Shift alone leaves the scan code as it is.
    const int i = static_cast<int>(key) - static_cast<int>(PcKey::home);
    if (alt) k.scan = alt_cursor[i];
    else if (ctrl) k.scan = ctrl_cursor[i];
    return k;  // character 0
  }
  // Letters keep their scan code and only lose the character: Alt+F is scan 0x21, character 0. On
  // the digit row Alt+3 is scan::alt_1 + 2, and Alt+0, being last, is scan::alt_1 + 9.
  if (alt) {
    // Alt turns every character key into an extended key; the digit row has
    // scan codes of its own.
    if (is_digit(key)) k.scan = static_cast<std::uint8_t>(scan::alt_1 + static_cast<int>(key) - static_cast<int>(PcKey::digit_1));
    else if (key == PcKey::minus) k.scan = scan::alt_minus;
    else if (key == PcKey::equals) k.scan = scan::alt_equals;
    else if (key == PcKey::tab) k.scan = scan::alt_tab;
    return k;
  }
  // Letters become control codes 1 to 26: c has index 2, so Ctrl+C is character 3. Keys with no
  // Ctrl code get scan 0. Ctrl+2 has character 0 but keeps its scan code, so test the scan code,
  // not the character, to tell whether there is a key.
  if (ctrl) {
    if (is_letter(key)) k.character = static_cast<std::uint8_t>(static_cast<int>(key) + 1);
    else if (key == PcKey::enter) k.character = 0x0A;
    else if (key == PcKey::backspace) k.character = 0x7F;
    else if (key == PcKey::escape) k.character = 0x1B;
    else if (key == PcKey::left_bracket) k.character = 0x1B;
    else if (key == PcKey::right_bracket) k.character = 0x1D;
    else if (key == PcKey::backslash) k.character = 0x1C;
    else if (key == PcKey::minus) k.character = 0x1F;
    else if (key == PcKey::space) k.character = ' ';
    else if (key == PcKey::tab) k.scan = scan::ctrl_tab;
    else if (key == static_cast<PcKey>(static_cast<int>(PcKey::digit_1) + 1)) k.character = 0;  // Ctrl+2: NUL
    else if (key == static_cast<PcKey>(static_cast<int>(PcKey::digit_1) + 5)) k.character = 0x1E;  // Ctrl+6
    else k.scan = 0;  // reports nothing
    return k;
  }
  // Shift+Tab has 0 in the table, so it comes out as an extended key with the scan code of Tab.
  k.character = shifted ? ki.shifted : ki.normal;
  return k;
}

// Strips modifier prefixes, then treats a single character and a longer name separately. `out` is
// written only on success.
bool key_from_name(std::string_view name, KeyEvent& out) {
  std::uint16_t bits = 0;
  std::string rest(name);
  // Modifier prefixes; "+" alone, or a name ending in "+" ("kp+", "ctrl++") is a key.
  for (;;) {
    // Each pass removes one prefix, in any letter case: "Ctrl+alt+del" leaves "del" with both bits
    // set. An unknown prefix stays in the name, so "foo+a" is looked up whole and fails.
    const auto plus = rest.find('+');
    if (plus == std::string::npos || plus == 0 || plus + 1 == rest.size()) break;
    std::string prefix = rest.substr(0, plus);
    for (char& ch : prefix) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (prefix == "alt") bits |= shift::alt;
    else if (prefix == "ctrl" || prefix == "control") bits |= shift::ctrl;
    else if (prefix == "shift") bits |= shift::left_shift;
    else break;
    rest = rest.substr(plus + 1);
  }
  // Only an empty name gets here empty, since the loop stops before a trailing "+" could leave
  // nothing.
  if (rest.empty()) return false;
  // For a single character the case matters, as it can imply Shift, so it is handled before longer
  // names are lowered.
  if (rest.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(rest[0]);
    if (std::isupper(c)) {
      // "A" is Shift+a; "alt+F" is the same as "alt+f".
      const KeyEvent k = compose_key(letter_key(static_cast<char>(std::tolower(c))),
                                     bits ? bits : shift::left_shift);
      if (k.scan == 0) return false;
      out = k;
      return true;
    }
    PcKey key = find_key(rest);
    if (key == PcKey::none) {
      // A shifted symbol such as "?" or "<".
      const KeyEvent typed = key_for_character(c);
      if (typed.scan == 0) return false;
      // Without prefixes the event is already complete: "?" is the / key with left Shift.
      if (bits == 0) {
        out = typed;
        return true;
      }
      for (int i = 0; i < static_cast<int>(PcKey::count); ++i)
        if (keys[i].shifted == c) key = static_cast<PcKey>(i);
      // The symbol needs Shift on its key, so Shift joins the given prefixes: "alt+?" is the / key
      // with Alt and left Shift.
      bits |= shift::left_shift;
    }
    const KeyEvent k = compose_key(key, bits);
    // Refuses combinations without a code, such as "ctrl+;".
    if (k.scan == 0) return false;
    out = k;
    return true;
  }
  // Lets "Enter" and "PgUp" match the lower-case names in the tables.
  for (char& ch : rest) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const PcKey key = find_key(rest);
  if (key == PcKey::none) return false;
  const KeyEvent k = compose_key(key, bits);
  if (k.scan == 0) return false;
  out = k;
  return true;
}

KeyEvent key_for_character(unsigned char c) {
  // Stops at space, the last of the ordinary typing keys. So "-" gives the main key and not the
  // keypad one, tab and newline cannot be typed, and the zeros in the later rows never match
  // character 0. The plain column is tested first, so a space needs no Shift; "q" gives the key
  // alone and "Q" the same key with left Shift.
  for (int i = 0; i < static_cast<int>(PcKey::space) + 1; ++i) {
    if (keys[i].normal == c) return compose_key(static_cast<PcKey>(i), 0);
    if (keys[i].shifted == c) return compose_key(static_cast<PcKey>(i), shift::left_shift);
  }
  return {};
}

}  // namespace platform
