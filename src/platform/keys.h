// The PC keyboard: its keys with their scan codes and characters, how Shift,
// Ctrl and Alt change what a key reports, and key names for scripts and tests
// ("alt+f", "f10", "enter", "shift+tab", "ctrl+left", "a").
#pragma once

#include <string>
#include <string_view>

#include "platform/events.h"

namespace platform {

// A key of the US PC keyboard, by index into the table of keys.
enum class PcKey : int {
  none = -1,
  // Character keys come first, then the extended keys.
  a = 0,  // letters a..z are PcKey(0) .. PcKey(25)
  digit_1 = 26,  // digits 1..9, 0 are PcKey(26) .. PcKey(35)
  minus = 36, equals, left_bracket, right_bracket, semicolon, apostrophe, grave, backslash, comma,
  period, slash, space, escape, backspace, tab, enter,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  home, up, page_up, left, right, end, down, page_down, insert, del,
  keypad_minus, keypad_plus, keypad_star,
  count
};

inline PcKey letter_key(char lower) { return static_cast<PcKey>(lower - 'a'); }

// What the BIOS reports for `key` pressed with the shift bits `shift`
// (shift::any_shift, ctrl, alt). Returns scan 0 for a combination that reports
// nothing (such as Ctrl+1).
KeyEvent compose_key(PcKey key, std::uint16_t shift);

// The key stroke named `name`: modifiers joined with "+" ("alt+", "ctrl+",
// "shift+"), then a key name ("a".."z", "0".."9", punctuation, "f1".."f12",
// "enter", "esc", "tab", "backspace", "space", "up", "down", "left", "right",
// "home", "end", "pgup", "pgdn", "ins", "del"). A single upper-case letter or a
// shifted symbol ("A", "?") is typed with Shift. Case of names is ignored
// otherwise. False for an unknown name.
bool key_from_name(std::string_view name, KeyEvent& out);

// The key stroke that types `c` (a printable ASCII character), with Shift when
// needed. Scan 0 when no key types it.
KeyEvent key_for_character(unsigned char c);

}  // namespace platform
