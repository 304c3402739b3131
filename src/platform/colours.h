// The sixteen colour numbers of the screen and the palettes that turn them into
// RGB when a frame is shown or saved as a picture.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// Colour numbers 0..15, by their usual names.
namespace colour {
constexpr std::uint8_t black = 0;
constexpr std::uint8_t blue = 1;
constexpr std::uint8_t green = 2;
constexpr std::uint8_t cyan = 3;
constexpr std::uint8_t red = 4;
constexpr std::uint8_t magenta = 5;
constexpr std::uint8_t brown = 6;
constexpr std::uint8_t light_grey = 7;
constexpr std::uint8_t dark_grey = 8;
constexpr std::uint8_t light_blue = 9;
constexpr std::uint8_t light_green = 10;
constexpr std::uint8_t light_cyan = 11;
constexpr std::uint8_t light_red = 12;
constexpr std::uint8_t light_magenta = 13;
constexpr std::uint8_t yellow = 14;
constexpr std::uint8_t white = 15;
}  // namespace colour

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

using Palette = std::array<Rgb, 16>;

// The standard 16-colour palette (components 0, 84, 168 or 252, as a 6-bit DAC
// shows them scaled to 8 bits); brown is (168, 84, 0).
const Palette& standard_palette();

}  // namespace platform
