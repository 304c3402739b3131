#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Bounding box of the pixels of one colour.
struct Box {
  int left = 9999, top = 9999, right = -1, bottom = -1;
  int count = 0;
};
Box box_of(const Framebuffer& fb, int colour) {
  Box b;
  for (int y = 0; y < Framebuffer::height; ++y)
    for (int x = 0; x < Framebuffer::width; ++x)
      if (fb.at(x, y) == colour) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x);
        b.bottom = std::max(b.bottom, y);
        ++b.count;
      }
  return b;
}

TEST(Graphics, LinesAreClippedToTheViewportAndPlacedRelativeToIt) {
  Framebuffer fb;
  set_viewport(fb, 100, 50, 109, 59, true);
  set_colour(fb, colour::yellow);
  line(fb, -20, 5, 40, 5);  // crosses the whole viewport and beyond
  const Box b = box_of(fb, colour::yellow);
  EXPECT_EQ(b.left, 100);
  EXPECT_EQ(b.right, 109);
  EXPECT_EQ(b.top, 55);
  EXPECT_EQ(b.bottom, 55);
  EXPECT_EQ(get_pixel(fb, 0, 5), colour::yellow);  // get_pixel is viewport-relative too

  set_viewport(fb, 100, 50, 109, 59, false);
  set_colour(fb, colour::light_red);
  line(fb, -20, 6, 40, 6);
  const Box unclipped = box_of(fb, colour::light_red);
  EXPECT_EQ(unclipped.left, 80);
  EXPECT_EQ(unclipped.right, 140);
}

TEST(Graphics, DrawingPastTheScreenEdgeIsCutOff) {
  Framebuffer fb;
  set_viewport(fb, 0, 0, max_x, max_y, false);
  set_colour(fb, colour::white);
  line(fb, -100, -100, 800, 800);
  put_pixel(fb, -1, 5, colour::white);
  put_pixel(fb, 640, 5, colour::white);
  set_fill_style(fb, FillStyle::solid, colour::green);
  bar(fb, 600, 450, 700, 500);
  EXPECT_EQ(box_of(fb, colour::green).right, max_x);
  EXPECT_EQ(box_of(fb, colour::green).bottom, max_y);
  EXPECT_EQ(get_pixel(fb, 479, 479), colour::white);
  EXPECT_EQ(get_pixel(fb, 700, 700), 0);
}

TEST(Graphics, ExclusiveOrRectangleDrawnTwiceLeavesTheScreenAsItWas) {
  Framebuffer fb;
  set_fill_style(fb, FillStyle::solid, colour::brown);
  bar(fb, 0, 0, 50, 50);
  const SavedRect before = save_rect(fb, 0, 0, 60, 60);
  set_write_mode(fb, WriteMode::exclusive_or);
  set_line_style(fb, LineStyle::dashed);
  set_colour(fb, colour::white);
  rectangle(fb, 10, 10, 55, 40);
  EXPECT_EQ(get_pixel(fb, 10, 10), colour::brown ^ colour::white);  // corners drawn once
  EXPECT_EQ(get_pixel(fb, 52, 40), colour::white);                  // outside the brown square, on a dash
  rectangle(fb, 10, 10, 55, 40);
  EXPECT_EQ(save_rect(fb, 0, 0, 60, 60).pixels, before.pixels);
}

TEST(Graphics, LineStylePatternsRestartAtEachLine) {
  struct Case {
    LineStyle style;
    const char* expected;  // first 16 pixels of a horizontal line
  };
  const Case cases[] = {
      {LineStyle::solid, "################"},
      {LineStyle::dotted, "##..##..##..##.."},
      {LineStyle::dashed, "####....####...."},
  };
  for (const Case& c : cases) {
    Framebuffer fb;
    set_line_style(fb, c.style);
    set_colour(fb, colour::white);
    line(fb, 10, 3, 40, 3);
    line(fb, 10, 4, 40, 4);
    std::string row3, row4;
    for (int x = 10; x < 26; ++x) {
      row3 += fb.at(x, 3) ? '#' : '.';
      row4 += fb.at(x, 4) ? '#' : '.';
    }
    EXPECT_EQ(row3, c.expected) << static_cast<int>(c.style);
    EXPECT_EQ(row4, c.expected);
  }
  Framebuffer fb;
  set_line_style(fb, LineStyle::user, 0x8001);
  line(fb, 0, 0, 15, 0);
  EXPECT_EQ(fb.at(0, 0), colour::white);
  EXPECT_EQ(fb.at(1, 0), 0);
  EXPECT_EQ(fb.at(15, 0), colour::white);
}

TEST(Graphics, ThickLinesAddOnePixelEachSide) {
  Framebuffer fb;
  set_line_style(fb, LineStyle::solid, 0xFFFF, 3);
  line(fb, 10, 10, 20, 10);  // horizontal: thick across, in y
  line(fb, 50, 10, 50, 20);  // vertical: thick in x
  EXPECT_EQ(fb.at(15, 9), 15);
  EXPECT_EQ(fb.at(15, 11), 15);
  EXPECT_EQ(fb.at(15, 12), 0);
  EXPECT_EQ(fb.at(49, 15), 15);
  EXPECT_EQ(fb.at(51, 15), 15);
}

TEST(Graphics, PatternedBarsUseFillColourAndColourZero) {
  Framebuffer fb;
  set_fill_style(fb, FillStyle::solid, colour::red);
  bar(fb, 0, 0, 15, 15);
  set_fill_style(fb, FillStyle::line, colour::blue);
  set_write_mode(fb, WriteMode::exclusive_or);  // bars ignore the write mode
  bar(fb, 0, 0, 15, 15);
  EXPECT_EQ(fb.at(3, 0), colour::blue);  // pattern row 0 is set
  EXPECT_EQ(fb.at(3, 1), 0);             // clear pattern bits give colour 0, not the old red
  EXPECT_EQ(fb.at(3, 4), colour::blue);

  const std::uint8_t checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  set_fill_pattern(fb, checker, colour::white);
  bar(fb, 20, 0, 27, 1);
  EXPECT_EQ(fb.at(20, 0), colour::white);
  EXPECT_EQ(fb.at(21, 0), 0);
  EXPECT_EQ(fb.at(20, 1), 0);
  EXPECT_EQ(fb.at(21, 1), colour::white);
  // Reversed corners fill the same rectangle.
  Framebuffer a, b;
  bar(a, 5, 5, 9, 9);
  bar(b, 9, 9, 5, 5);
  EXPECT_EQ(save_rect(a, 0, 0, 20, 20).pixels, save_rect(b, 0, 0, 20, 20).pixels);
}

TEST(Graphics, SavedRectangleComesBackWhereItWasTaken) {
  Framebuffer fb;
  set_colour(fb, colour::cyan);
  set_viewport(fb, 600, 400, max_x, max_y);
  line(fb, 0, 0, 60, 60);
  const SavedRect saved = save_rect(fb, 0, 0, 100, 100);  // runs past the screen: cut to it
  EXPECT_EQ(saved.x, 600);
  EXPECT_EQ(saved.y, 400);
  EXPECT_EQ(saved.width, 40);
  EXPECT_EQ(saved.height, 80);
  set_viewport(fb, 0, 0, max_x, max_y);
  set_fill_style(fb, FillStyle::solid, colour::white);
  bar(fb, 590, 390, max_x, max_y);
  restore_rect(fb, saved);
  EXPECT_EQ(fb.at(610, 410), colour::cyan);
  EXPECT_EQ(fb.at(611, 410), 0);
  EXPECT_EQ(fb.at(595, 395), colour::white);  // outside the saved area
  EXPECT_TRUE(save_rect(fb, 700, 10, 800, 20).empty());
}

TEST(Graphics, ClearViewportClearsOnlyTheViewport) {
  Framebuffer fb;
  set_fill_style(fb, FillStyle::solid, colour::white);
  bar(fb, 0, 0, max_x, max_y);
  set_viewport(fb, 10, 10, 19, 19);
  clear_viewport(fb);
  EXPECT_EQ(box_of(fb, 0).count, 100);
  EXPECT_EQ(fb.at(9, 10), colour::white);
  clear_device(fb);
  EXPECT_EQ(box_of(fb, 0).count, 640 * 480);
  EXPECT_EQ(get_viewport(fb), Viewport{});
}

// Where text lands for each justification: the box of its pixels.
TEST(GraphicsText, JustificationPlacesTheTextBoxAroundThePoint) {
  struct Case {
    HorizontalJustify h;
    VerticalJustify v;
    int left, top;  // expected top-left of the 16 x 8 box of "HH" written at (100, 50)
  };
  const Case cases[] = {
      {HorizontalJustify::left, VerticalJustify::top, 100, 50},
      {HorizontalJustify::centre, VerticalJustify::top, 92, 50},
      {HorizontalJustify::right, VerticalJustify::top, 84, 50},
      {HorizontalJustify::left, VerticalJustify::bottom, 100, 43},
      {HorizontalJustify::left, VerticalJustify::centre, 100, 46},
  };
  for (const Case& c : cases) {
    Framebuffer fb;
    set_text_justify(fb, c.h, c.v);
    out_text_xy(fb, 100, 50, "HH");
    const Box b = box_of(fb, colour::white);
    // 'H' has pixels in columns 0..6 and rows 0..6 of its cell.
    EXPECT_EQ(b.left, c.left) << static_cast<int>(c.h) << "," << static_cast<int>(c.v);
    EXPECT_EQ(b.top, c.top) << static_cast<int>(c.h) << "," << static_cast<int>(c.v);
    EXPECT_EQ(b.right, c.left + 8 + 6);
    EXPECT_EQ(b.bottom, c.top + 6);
  }
}

TEST(GraphicsText, WidthAndHeightScaleWithSize) {
  Framebuffer fb;
  EXPECT_EQ(text_width(fb, "CURSOR"), 48);
  EXPECT_EQ(text_height(fb, "CURSOR"), 8);
  set_text_style(fb, Font::bitmap, TextDirection::horizontal, 3);
  EXPECT_EQ(text_width(fb, "AB"), 48);
  EXPECT_EQ(text_height(fb, "AB"), 24);
  out_text_xy(fb, 0, 0, "I");
  EXPECT_EQ(box_of(fb, colour::white).bottom, 6 * 3 + 2);  // each font pixel is 3 x 3

  set_text_style(fb, Font::stroked, TextDirection::horizontal, 2);
  const int w2 = text_width(fb, "Korvalin-PC");
  const int h2 = text_height(fb, "Korvalin-PC");
  set_text_style(fb, Font::stroked, TextDirection::horizontal, 6);
  EXPECT_NEAR(text_width(fb, "Korvalin-PC"), 3 * w2, 2);
  EXPECT_EQ(text_height(fb, "Korvalin-PC"), 49);  // capitals 8 x size pixels, plus the baseline row
  EXPECT_EQ(h2, 17);
  EXPECT_LT(text_width(fb, "Korvalin-PC"), 512);  // the start screen's title fits the spectrum area
  set_text_style(fb, Font::stroked, TextDirection::horizontal, 99);
  EXPECT_EQ(get_text_settings(fb).size, 10);
}

TEST(GraphicsText, StrokedTextStandsOnItsBaselineWithBottomJustification) {
  Framebuffer fb;
  set_text_style(fb, Font::stroked, TextDirection::horizontal, 6);
  set_text_justify(fb, HorizontalJustify::centre, VerticalJustify::bottom);
  set_colour(fb, colour::yellow);
  out_text_xy(fb, 256, 130, "EH");
  const Box b = box_of(fb, colour::yellow);
  const int w = text_width(fb, "EH");
  EXPECT_NEAR(b.bottom, 130, 1);  // capitals end on the baseline (strokes are 2 pixels wide)
  EXPECT_NEAR(b.top, 130 - 48, 1);
  EXPECT_NEAR((b.left + b.right) / 2.0, 256, 4);  // centred, up to the side bearings
  EXPECT_LE(b.right - b.left + 1, w);
  // Descenders reach below the baseline.
  Framebuffer g;
  set_text_style(g, Font::stroked, TextDirection::horizontal, 4);
  set_text_justify(g, HorizontalJustify::left, VerticalJustify::bottom);
  out_text_xy(g, 10, 100, "gy");
  EXPECT_GT(box_of(g, colour::white).bottom, 105);
}

TEST(GraphicsText, OutTextMovesTheCurrentPositionOnlyWhenLeftJustified) {
  Framebuffer fb;
  move_to(fb, 10, 20);
  out_text(fb, "abc");
  EXPECT_EQ(get_x(fb), 34);
  EXPECT_EQ(get_y(fb), 20);
  set_text_justify(fb, HorizontalJustify::centre, VerticalJustify::top);
  out_text(fb, "abc");
  EXPECT_EQ(get_x(fb), 34);
}

TEST(GraphicsText, VerticalTextReadsUpwards) {
  Framebuffer fb;
  set_text_style(fb, Font::bitmap, TextDirection::vertical, 1);
  out_text_xy(fb, 100, 200, "LL");
  const Box b = box_of(fb, colour::white);
  // Two cells stacked upwards from y = 200, each 8 tall along the text; glyph tops point left.
  EXPECT_EQ(b.bottom, 200);
  EXPECT_EQ(b.top, 200 - 8 - 6);
  EXPECT_EQ(b.left, 100);
  EXPECT_EQ(b.right, 106);
  // The stem of 'L' (its left column, rows 0..6) becomes the bottom row of the rotated cell.
  EXPECT_EQ(fb.at(100, 200), colour::white);
  EXPECT_EQ(fb.at(106, 200), colour::white);
}

TEST(GraphicsText, TextIsClippedToTheViewport) {
  Framebuffer fb;
  set_viewport(fb, 0, 0, 11, 100);
  out_text_xy(fb, 0, 0, "MMMM");
  EXPECT_EQ(box_of(fb, colour::white).right, 11);
}

}  // namespace
}  // namespace platform
