// Scan codes of the PC keyboard BIOS, by name. Keys with a character carry the
// scan code of their key; extended keys (character 0) are told apart by these.
#pragma once

#include <cstdint>

namespace platform::scan {

constexpr std::uint8_t esc = 0x01;
constexpr std::uint8_t backspace = 0x0E;
constexpr std::uint8_t tab = 0x0F;  // also Shift+Tab, with character 0
constexpr std::uint8_t enter = 0x1C;
constexpr std::uint8_t space = 0x39;

// Letter keys (also Alt+letter, with character 0).
constexpr std::uint8_t q = 0x10, w = 0x11, e = 0x12, r = 0x13, t = 0x14, y = 0x15, u = 0x16, i = 0x17,
                       o = 0x18, p = 0x19;
constexpr std::uint8_t a = 0x1E, s = 0x1F, d = 0x20, f = 0x21, g = 0x22, h = 0x23, j = 0x24, k = 0x25,
                       l = 0x26;
constexpr std::uint8_t z = 0x2C, x = 0x2D, c = 0x2E, v = 0x2F, b = 0x30, n = 0x31, m = 0x32;
constexpr std::uint8_t alt_p = p;
constexpr std::uint8_t alt_f = f;

constexpr std::uint8_t f1 = 0x3B, f2 = 0x3C, f3 = 0x3D, f4 = 0x3E, f5 = 0x3F, f6 = 0x40, f7 = 0x41,
                       f8 = 0x42, f9 = 0x43, f10 = 0x44, f11 = 0x85, f12 = 0x86;
constexpr std::uint8_t shift_f1 = 0x54;  // .. shift_f10 = 0x5D
constexpr std::uint8_t ctrl_f1 = 0x5E;   // .. ctrl_f10 = 0x67
constexpr std::uint8_t alt_f1 = 0x68;    // .. alt_f10 = 0x71

constexpr std::uint8_t home = 0x47, up = 0x48, page_up = 0x49, left = 0x4B, right = 0x4D, end = 0x4F,
                       down = 0x50, page_down = 0x51, insert = 0x52, del = 0x53;
constexpr std::uint8_t keypad_minus = 0x4A, keypad_plus = 0x4E, keypad_star = 0x37;

constexpr std::uint8_t ctrl_left = 0x73, ctrl_right = 0x74, ctrl_end = 0x75, ctrl_page_down = 0x76,
                       ctrl_home = 0x77, ctrl_page_up = 0x84, ctrl_up = 0x8D, ctrl_down = 0x91,
                       ctrl_insert = 0x92, ctrl_del = 0x93, ctrl_tab = 0x94;
constexpr std::uint8_t alt_home = 0x97, alt_up = 0x98, alt_page_up = 0x99, alt_left = 0x9B,
                       alt_right = 0x9D, alt_end = 0x9F, alt_down = 0xA0, alt_page_down = 0xA1,
                       alt_insert = 0xA2, alt_del = 0xA3, alt_tab = 0xA5;

// Alt with the digit keys 1, 2, ..., 9, 0, then Alt+minus and Alt+equals.
constexpr std::uint8_t alt_1 = 0x78;  // 120
constexpr std::uint8_t alt_0 = 0x81;  // 129
constexpr std::uint8_t alt_minus = 0x82, alt_equals = 0x83;

}  // namespace platform::scan
