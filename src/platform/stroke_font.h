// The stroked font: glyphs drawn as polylines on a grid whose capitals are 16
// units tall (baseline at y = 0, y upwards, descenders down to -5), so that the
// text scales smoothly. Covers printable ASCII; other characters draw as '?'.
#pragma once

#include <vector>

namespace platform {

struct StrokePoint {
  float x, y;  // grid units
};

struct StrokeGlyph {
  float advance = 0;  // grid units from this glyph's origin to the next one's
  std::vector<std::vector<StrokePoint>> strokes;  // each a connected polyline
};

constexpr float stroke_cap_height = 16.0f;  // grid units
constexpr float stroke_descent = 5.0f;      // grid units below the baseline

const StrokeGlyph& stroke_glyph(unsigned char c);

}  // namespace platform
