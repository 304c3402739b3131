/*
 * Turns a table of glyph outlines, written as short text paths, into polylines and hands them out
 * by character code. The first lookup parses every path into one table, and later lookups only
 * index it, so the references returned stay valid until the program ends. Arcs are flattened into
 * straight segments during that parse. Drawing code therefore sees nothing but lists of points in
 * grid units and does its own scaling.
 */
#include "platform/stroke_font.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// Glyph outlines in a small path language, all coordinates in grid units:
//   M x y                   start a new stroke at (x, y)
//   L x y                   line to (x, y)
//   A cx cy rx ry a0 a1     elliptic arc around (cx, cy) from angle a0 to a1
//                           (degrees, counter-clockwise, a1 < a0 runs clockwise),
//                           joined to the stroke drawn so far
struct GlyphPath {
  // Used as an index into the 128 glyphs of StrokeTable, so it has to be below 128.
  char code;
  float advance;
  // Each command letter needs its full count of numbers after it, because parse() reads them
  // without checking.
  const char* path;
};

// One entry for each code from 32 to 126. The order is free, since each glyph is stored at its own
// code. Arcs are written so that their ends meet the neighbouring lines: in 'D' the arc around (6,
// 8) with radii 6 and 8 starts at 90 degrees, which is (6, 16), where the line before it stopped,
// and ends at -90 degrees, which is (6, 0), from where the last line closes the shape.
constexpr GlyphPath paths[] = {
    {' ', 8, ""},
    {'!', 4, "M 2 16 L 2 4 M 1.5 0 L 2.5 0 L 2.5 1 L 1.5 1 L 1.5 0"},
    {'"', 7, "M 2 16 L 2 12 M 5 16 L 5 12"},
    {'#', 12, "M 4 0 L 5.5 16 M 8 0 L 9.5 16 M 1 5 L 11 5 M 1.5 11 L 11.5 11"},
    {'$', 12, "A 6 11.5 4.5 3.5 20 270 A 6 4.5 4.5 3.5 90 -160 M 6 17 L 6 -1"},
    {'%', 14, "A 3.5 13 2.5 3 0 360 M 13 3 A 10.5 3 2.5 3 0 360 M 12 16 L 2 0"},
    {'&', 14, "M 13 0 L 4.5 10.5 A 6.5 13 2.8 3 215 -35 L 3 5 A 6 3.5 4 3.5 160 300 L 12 7"},
    {'\'', 4, "M 2 16 L 2 12"},
    {'(', 8, "A 10 6.5 7 11 125 235"},
    {')', 8, "A -2 6.5 7 11 55 -55"},
    {'*', 10, "M 5 16 L 5 8 M 1.5 14 L 8.5 10 M 8.5 14 L 1.5 10"},
    {'+', 12, "M 6 2 L 6 12 M 1 7 L 11 7"},
    {',', 4, "M 2.5 1 L 2.5 0 L 1 -3"},
    {'-', 10, "M 1.5 7 L 8.5 7"},
    {'.', 4, "M 1.5 0 L 2.5 0 L 2.5 1 L 1.5 1 L 1.5 0"},
    {'/', 10, "M 9 16 L 1 -2"},
    {'0', 12, "A 6 8 5 8 0 360"},
    {'1', 12, "M 3.5 13 L 7 16 L 7 0 M 4 0 L 10 0"},
    {'2', 12, "A 6 11.5 4.5 4.5 160 -40 L 1.5 0 L 11 0"},
    {'3', 12, "A 6 12 4.3 4 150 -90 A 6 4 4.8 4 90 -150"},
    {'4', 12, "M 9 0 L 9 16 L 1 4 L 12 4"},
    {'5', 12, "M 10.5 16 L 2.5 16 L 2 8.5 A 6.2 5 4.8 5 135 -150"},
    {'6', 12, "A 6.5 8 5.3 8 60 200 M 10.8 5 A 6 5 4.8 5 0 360"},
    {'7', 12, "M 1 16 L 11 16 L 4.5 0"},
    {'8', 12, "A 6 12 4 4 -90 270 A 6 4 4.8 4 90 450"},
    {'9', 12, "A 5.5 8 5.3 8 -120 20 M 10.8 11 A 6 11 4.8 5 0 360"},
    {':', 4, "M 1.5 0 L 2.5 0 L 2.5 1 L 1.5 1 L 1.5 0 M 1.5 9 L 2.5 9 L 2.5 10 L 1.5 10 L 1.5 9"},
    {';', 4, "M 2.5 1 L 2.5 0 L 1 -3 M 1.5 9 L 2.5 9 L 2.5 10 L 1.5 10 L 1.5 9"},
    {'<', 12, "M 11 13 L 1 7 L 11 1"},
    {'=', 12, "M 1 4.5 L 11 4.5 M 1 9.5 L 11 9.5"},
    {'>', 12, "M 1 13 L 11 7 L 1 1"},
    {'?', 11, "A 5.5 12 4 4 160 -80 L 5.5 4.5 M 5 0 L 6 0 L 6 1 L 5 1 L 5 0"},
    {'@', 16, "M 10.5 10 L 10.5 5 A 12.25 5 1.75 2 180 360 A 8 7 6.25 7 5 300 M 10.5 7 A 8 7 2.5 3 0 360"},
    {'A', 14, "M 1 0 L 7 16 L 13 0 M 3.5 6 L 10.5 6"},
    {'B', 14, "M 2 8 L 8 8 A 8 12 4 4 -90 90 L 2 16 L 2 0 L 8.5 0 A 8.5 4 4 4 -90 90 L 8 8"},
    {'C', 14, "A 8 8 6 8 50 310"},
    {'D', 14, "M 2 0 L 2 16 L 6 16 A 6 8 6 8 90 -90 L 2 0"},
    {'E', 12, "M 11 16 L 2 16 L 2 0 L 11 0 M 2 8 L 9 8"},
    {'F', 12, "M 11 16 L 2 16 L 2 0 M 2 8 L 9 8"},
    {'G', 15, "A 8 8 6 8 50 360 L 9 8"},
    {'H', 14, "M 2 0 L 2 16 M 12 0 L 12 16 M 2 8 L 12 8"},
    {'I', 5, "M 2.5 0 L 2.5 16"},
    {'J', 11, "M 9 16 L 9 4 A 5 4 4 4 0 -180"},
    {'K', 13, "M 2 0 L 2 16 M 12 16 L 2 6 M 5.5 9.5 L 12 0"},
    {'L', 11, "M 2 16 L 2 0 L 10 0"},
    {'M', 16, "M 2 0 L 2 16 L 8 4 L 14 16 L 14 0"},
    {'N', 14, "M 2 0 L 2 16 L 12 0 L 12 16"},
    {'O', 16, "A 8 8 6 8 0 360"},
    {'P', 13, "M 2 0 L 2 16 L 8 16 A 8 11.5 4 4.5 90 -90 L 2 7"},
    {'Q', 16, "A 8 8 6 8 0 360 M 9 4 L 14 -1"},
    {'R', 13, "M 2 0 L 2 16 L 8 16 A 8 11.5 4 4.5 90 -90 L 2 7 M 7 7 L 12 0"},
    {'S', 13, "A 6.5 12 4.5 4 20 270 A 6.5 4 4.5 4 90 -160"},
    {'T', 14, "M 1 16 L 13 16 M 7 16 L 7 0"},
    {'U', 14, "M 2 16 L 2 5 A 7 5 5 5 180 360 L 12 16"},
    {'V', 14, "M 1 16 L 7 0 L 13 16"},
    {'W', 18, "M 1 16 L 5 0 L 9 12 L 13 0 L 17 16"},
    {'X', 13, "M 1 16 L 12 0 M 12 16 L 1 0"},
    {'Y', 14, "M 1 16 L 7 8 L 13 16 M 7 8 L 7 0"},
    {'Z', 13, "M 1.5 16 L 11.5 16 L 1.5 0 L 11.5 0"},
    {'[', 7, "M 6 17 L 2.5 17 L 2.5 -3 L 6 -3"},
    {'\\', 10, "M 1 16 L 9 -2"},
    {']', 7, "M 1 17 L 4.5 17 L 4.5 -3 L 1 -3"},
    {'^', 10, "M 1 11 L 5 16 L 9 11"},
    {'_', 12, "M 0 -3 L 12 -3"},
    {'`', 6, "M 2 16 L 4 13"},
    {'a', 11, "M 9 10 L 9 0 M 9 5 A 5 5 4 5 0 360"},
    {'b', 11, "M 2 16 L 2 0 M 10 5 A 6 5 4 5 0 360"},
    {'c', 10, "A 5.5 5 4.5 5 45 315"},
    {'d', 11, "M 9 16 L 9 0 M 9 5 A 5 5 4 5 0 360"},
    {'e', 11, "M 1 5 L 9.5 5 A 5.25 5 4.25 5 0 320"},
    {'f', 8, "M 7 15.5 A 5 13 2 3 60 180 L 3 0 M 1 10 L 6.5 10"},
    {'g', 11, "M 9 10 L 9 -2 A 5 -2 4 3 0 -180 M 9 5 A 5 5 4 5 0 360"},
    {'h', 11, "M 2 16 L 2 0 M 2 6 A 5.5 6 3.5 4 180 0 L 9 0"},
    {'i', 4, "M 2 0 L 2 10 M 2 13.5 L 2 14.5"},
    {'j', 6, "M 4 10 L 4 -2 A 1.5 -2 2.5 3 0 -150 M 4 13.5 L 4 14.5"},
    {'k', 10, "M 2 16 L 2 0 M 9 10 L 2 3 M 4.5 5.5 L 9.5 0"},
    {'l', 4, "M 2 16 L 2 0"},
    {'m', 16, "M 2 0 L 2 10 M 2 6.5 A 5 7 3 3 180 0 L 8 0 M 8 6.5 A 11 7 3 3 180 0 L 14 0"},
    {'n', 11, "M 2 0 L 2 10 M 2 6 A 5.5 6 3.5 4 180 0 L 9 0"},
    {'o', 11, "A 5.5 5 4.5 5 0 360"},
    {'p', 11, "M 2 10 L 2 -5 M 10 5 A 6 5 4 5 0 360"},
    {'q', 11, "M 9 10 L 9 -5 M 9 5 A 5 5 4 5 0 360"},
    {'r', 8, "M 2 0 L 2 10 M 2 5 A 6 5.5 4 4.5 180 70"},
    {'s', 10, "A 5 7.5 3.5 2.5 30 270 A 5 2.5 3.5 2.5 90 -150"},
    {'t', 8, "M 3 14 L 3 2 A 5.5 2 2.5 2 180 300 M 0.5 10 L 6.5 10"},
    {'u', 11, "M 2 10 L 2 4 A 5.5 4 3.5 4 180 360 M 9 10 L 9 0"},
    {'v', 10, "M 1 10 L 5 0 L 9 10"},
    {'w', 14, "M 1 10 L 4 0 L 7 7 L 10 0 L 13 10"},
    {'x', 10, "M 1 10 L 9 0 M 9 10 L 1 0"},
    {'y', 10, "M 1 10 L 5.2 0.5 M 9 10 L 3.5 -5 L 2 -5"},
    {'z', 10, "M 1.5 10 L 8.5 10 L 1.5 0 L 8.5 0"},
    {'{', 8, "M 6.5 17 A 6.5 14 2 3 90 180 L 4.5 9.5 L 2.5 7 L 4.5 4.5 L 4.5 0 A 6.5 0 2 3 180 270"},
    {'|', 4, "M 2 17 L 2 -3"},
    {'}', 8, "M 1.5 17 A 1.5 14 2 3 90 0 L 3.5 9.5 L 5.5 7 L 3.5 4.5 L 3.5 0 A 1.5 0 2 3 0 -90"},
    {'~', 12, "M 1 6 A 3.5 6 2.5 2 180 0 A 8.5 6 2.5 2 180 360"},
};

constexpr double pi = 3.14159265358979323846;

// Reads the next number of a path; advances `p`.
float next_number(const char*& p) {
  char* end = nullptr;
  // strtof skips the blanks before the number and stops at the first character after it, so `p`
  // ends up on the next separator or on the terminating null.
  const float v = std::strtof(p, &end);
  p = end;
  return v;
}

// Walks the path once, command by command. A path without commands, like that of the space, gives
// a glyph that has an advance but no strokes.
StrokeGlyph parse(const GlyphPath& g) {
  StrokeGlyph glyph;
  glyph.advance = g.advance;
  // The stroke being extended, null until the first one is opened. It points into glyph.strokes,
  // whose elements may move when the vector grows, so it is set again after each emplace_back.
  std::vector<StrokePoint>* stroke = nullptr;
  auto add = [&](float x, float y) {
    // Lets a path begin with an arc and no M, as 'O' and 'C' do: the first point opens the stroke.
    if (!stroke) {
      glyph.strokes.emplace_back();
      stroke = &glyph.strokes.back();
    }
    stroke->push_back({x, y});
  };
  for (const char* p = g.path; *p;) {
    const char command = *p++;
    if (command == ' ') continue;
    if (command == 'M') {
      // The declarators are evaluated in order, so x is read before y. Written as two arguments of
      // one call, the reads could happen in either order.
      const float x = next_number(p), y = next_number(p);
      glyph.strokes.emplace_back();
      stroke = &glyph.strokes.back();
      stroke->push_back({x, y});
    } else if (command == 'L') {
      const float x = next_number(p), y = next_number(p);
      add(x, y);
    } else if (command == 'A') {
      const float cx = next_number(p), cy = next_number(p), rx = next_number(p), ry = next_number(p);
      const float a0 = next_number(p), a1 = next_number(p);
      // One point every 10 degrees keeps the curve smooth at the largest sizes.
      const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(a1 - a0) / 10.0f)));
      // Both ends are included, so there is one point more than there are steps. A full turn from
      // 0 to 360 takes 36 steps and 37 points, the last one falling on the first and closing the
      // curve.
      for (int i = 0; i <= steps; ++i) {
        // A negative a1 - a0 makes the angle fall, which gives the clockwise arcs: 0 to -180 in
        // 'J' goes 0, -10, -20 and so on.
        const double a = (a0 + (a1 - a0) * i / steps) * pi / 180.0;
        // The first arc point is joined to the previous point by a straight segment, which has no
        // length when the two coincide.
        add(static_cast<float>(cx + rx * std::cos(a)), static_cast<float>(cy + ry * std::sin(a)));
      }
    }
  }
  return glyph;
}

struct StrokeTable {
  // Codes that have no path keep an empty glyph with advance 0; stroke_glyph() replaces such codes
  // before it indexes.
  std::array<StrokeGlyph, 128> glyphs;
  StrokeTable() {
    for (const GlyphPath& g : paths) glyphs[static_cast<unsigned char>(g.code)] = parse(g);
  }
};

const StrokeTable& table() {
  // Built on the first call. The language guarantees a single initialisation even when several
  // threads arrive at once, and the table is constant afterwards.
  static const StrokeTable t;
  return t;
}

}  // namespace

const StrokeGlyph& stroke_glyph(unsigned char c) {
  // Must come before the lookup: it also keeps codes of 128 and above from indexing past the end
  // of the table.
  if (c < 32 || c > 126) c = '?';
  return table().glyphs[c];
}

}  // namespace platform
