#include <gtest/gtest.h>

#include <set>

#include "platform/bitmap_font.h"
#include "platform/stroke_font.h"

namespace platform {
namespace {

bool pixel(const BitmapGlyph& g, int x, int y) { return g[static_cast<std::size_t>(y)] & (0x80 >> x); }

TEST(BitmapFont, EveryPrintableAsciiCharacterAndTheSignsHaveTheirOwnDistinctGlyph) {
  std::set<BitmapGlyph> seen;
  std::vector<unsigned char> codes;
  for (int c = 33; c <= 126; ++c) codes.push_back(static_cast<unsigned char>(c));
  for (int c : {241, 242, 243, 248, 230}) codes.push_back(static_cast<unsigned char>(c));
  for (unsigned char c : codes) {
    EXPECT_TRUE(has_bitmap_glyph(c)) << int(c);
    EXPECT_TRUE(seen.insert(bitmap_glyph(c)).second) << "glyph of " << int(c) << " repeats another";
  }
  EXPECT_EQ(bitmap_glyph(' '), BitmapGlyph{});
  EXPECT_FALSE(has_bitmap_glyph(130));
  EXPECT_NE(bitmap_glyph(130), BitmapGlyph{});  // a missing glyph shows as a box, not as nothing
}

TEST(BitmapFont, LettersAndDigitsLeaveTheLastColumnFreeAsSpacing) {
  for (int c = 33; c <= 126; ++c) {
    if (c == '_') continue;  // the underscore joins up
    for (int y = 0; y < 8; ++y) EXPECT_FALSE(pixel(bitmap_glyph(static_cast<unsigned char>(c)), 7, y)) << char(c);
  }
}

// Box-drawing characters join their neighbours: at each edge of the cell the
// pixels show exactly the arm that leaves there (none, a single line at 3, or a
// double line at 1 and 5), and a line's two ends meet the cell's centre region.
TEST(BitmapFont, BoxDrawingCharactersJoinAtTheCellEdges) {
  struct Arms {
    int code, up, down, left, right;
  };
  const Arms table[] = {
      {179, 1, 1, 0, 0}, {180, 1, 1, 1, 0}, {181, 1, 1, 2, 0}, {182, 2, 2, 1, 0}, {183, 0, 2, 1, 0},
      {184, 0, 1, 2, 0}, {185, 2, 2, 2, 0}, {186, 2, 2, 0, 0}, {187, 0, 2, 2, 0}, {188, 2, 0, 2, 0},
      {189, 2, 0, 1, 0}, {190, 1, 0, 2, 0}, {191, 0, 1, 1, 0}, {192, 1, 0, 0, 1}, {193, 1, 0, 1, 1},
      {194, 0, 1, 1, 1}, {195, 1, 1, 0, 1}, {196, 0, 0, 1, 1}, {197, 1, 1, 1, 1}, {198, 1, 1, 0, 2},
      {199, 2, 2, 0, 1}, {200, 2, 0, 0, 2}, {201, 0, 2, 0, 2}, {202, 2, 0, 2, 2}, {203, 0, 2, 2, 2},
      {204, 2, 2, 0, 2}, {205, 0, 0, 2, 2}, {206, 2, 2, 2, 2}, {207, 1, 0, 2, 2}, {208, 2, 0, 1, 1},
      {209, 0, 1, 2, 2}, {210, 0, 2, 1, 1}, {211, 2, 0, 0, 1}, {212, 1, 0, 0, 2}, {213, 0, 1, 0, 2},
      {214, 0, 2, 0, 1}, {215, 2, 2, 1, 1}, {216, 1, 1, 2, 2}, {217, 1, 0, 1, 0}, {218, 0, 1, 0, 1},
  };
  auto edge = [](int arm) {
    std::string s(8, '.');
    if (arm == 1) s[3] = '#';
    if (arm == 2) s[1] = s[5] = '#';
    return s;
  };
  for (const Arms& a : table) {
    const BitmapGlyph& g = bitmap_glyph(static_cast<unsigned char>(a.code));
    std::string top, bottom, left, right;
    for (int i = 0; i < 8; ++i) {
      top += pixel(g, i, 0) ? '#' : '.';
      bottom += pixel(g, i, 7) ? '#' : '.';
      left += pixel(g, 0, i) ? '#' : '.';
      right += pixel(g, 7, i) ? '#' : '.';
    }
    SCOPED_TRACE(a.code);
    EXPECT_EQ(top, edge(a.up));
    EXPECT_EQ(bottom, edge(a.down));
    EXPECT_EQ(left, edge(a.left));
    EXPECT_EQ(right, edge(a.right));
  }
  // Inner corners of double lines: the double down-and-right corner has its
  // outer line turning at (1, 1) and its inner line at (5, 5), and nothing between.
  const BitmapGlyph& corner = bitmap_glyph(201);
  EXPECT_TRUE(pixel(corner, 1, 1));
  EXPECT_TRUE(pixel(corner, 5, 5));
  EXPECT_FALSE(pixel(corner, 3, 3));
  EXPECT_FALSE(pixel(corner, 1, 0));
  // A crossing of double lines leaves the four inner corners open.
  const BitmapGlyph& cross = bitmap_glyph(206);
  EXPECT_FALSE(pixel(cross, 3, 3));
  EXPECT_FALSE(pixel(cross, 3, 1));
  EXPECT_FALSE(pixel(cross, 1, 3));
}

TEST(StrokeFont, PrintableAsciiGlyphsHaveStrokesInsideTheirCell) {
  for (int c = 33; c <= 126; ++c) {
    const StrokeGlyph& g = stroke_glyph(static_cast<unsigned char>(c));
    SCOPED_TRACE(char(c));
    EXPECT_GT(g.advance, 0);
    ASSERT_FALSE(g.strokes.empty());
    for (const auto& s : g.strokes)
      for (const StrokePoint& p : s) {
        EXPECT_GE(p.y, -stroke_descent - 0.01f);
        EXPECT_LE(p.y, stroke_cap_height + 1.01f);
        EXPECT_GE(p.x, -2.01f);
        EXPECT_LE(p.x, g.advance + 0.01f);
      }
  }
  EXPECT_TRUE(stroke_glyph(' ').strokes.empty());
  EXPECT_GT(stroke_glyph(' ').advance, 0);
  EXPECT_EQ(&stroke_glyph(200), &stroke_glyph('?'));
}

}  // namespace
}  // namespace platform
