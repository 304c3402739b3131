// The 8 x 8 bitmap font for code page 437: every printable ASCII character, the
// signs the panels and reports use (± 241, ≥ 242, ≤ 243, ° 248, µ 230, · 250),
// arrows and triangles, shading and block characters and all single and double
// box-drawing characters 179..218. Characters without a glyph of their own are
// drawn as a small hollow box. Row 0 is the top; bit 7 of a row is its leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

using BitmapGlyph = std::array<std::uint8_t, 8>;

// The glyph of a code page 437 character.
const BitmapGlyph& bitmap_glyph(unsigned char c);

// True when the character has a glyph of its own (not the missing-glyph box).
bool has_bitmap_glyph(unsigned char c);

}  // namespace platform
