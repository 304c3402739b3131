// The empty screen and the start screen at the coordinates of the screen layout
// (X = 639, Y = 479).
#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "platform/input.h"
#include "shell/main_loop.h"
#include "shell/start_screen.h"
#include "support/ui/session.h"

namespace {

using testing_support::SessionTest;
namespace colour = platform::colour;

class ScreenLayout : public SessionTest {
 protected:
  int at(int x, int y) const { return platform::screen().at(x, y); }
  // Bounding box of the pixels of `colour` inside a rectangle.
  struct Box {
    int left = 9999, top = 9999, right = -1, bottom = -1;
  };
  Box box(int colour, int x1, int y1, int x2, int y2) const {
    Box b;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (at(x, y) == colour) {
          b.left = std::min(b.left, x);
          b.top = std::min(b.top, y);
          b.right = std::max(b.right, x);
          b.bottom = std::max(b.bottom, y);
        }
    return b;
  }
};

TEST_F(ScreenLayout, EmptyScreenRegions) {
  start();
  struct Point {
    int x, y, colour;
    const char* what;
  };
  const Point points[] = {
      {639, 0, colour::light_grey, "menu bar, right end"},
      {600, 11, colour::light_grey, "menu bar, last row"},
      {0, 12, colour::white, "axis line, top"},
      {0, 467, colour::white, "axis line, bottom"},
      {1, 12, colour::black, "spectrum area, top left"},
      {512, 467, colour::black, "spectrum area, bottom right"},
      {0, 468, colour::light_grey, "status line, top left"},
      {512, 479, colour::light_grey, "status line, bottom right"},
      {471, 473, colour::light_grey, "status line left of the LIN box"},
      {472, 469, colour::light_green, "LIN box, left"},
      {512, 478, colour::light_green, "LIN box, right"},
      {513, 12, colour::white, "panel frame, top left"},
      {639, 12, colour::white, "panel frame, top right"},
      {513, 479, colour::white, "panel frame, bottom left"},
      {639, 479, colour::white, "panel frame, bottom right"},
      {513, 300, colour::white, "panel frame, left side"},
      {639, 300, colour::white, "panel frame, right side"},
      {520, 100, colour::brown, "panel"},
      {520, 425, colour::white, "panel line at Y - 54"},
      {520, 424, colour::brown, "above the panel line"},
      {520, 426, colour::brown, "below the panel line"},
      {638, 469, colour::brown, "end of the group name's strip"},
  };
  for (const Point& p : points) EXPECT_EQ(at(p.x, p.y), p.colour) << p.what;

  // "LIN" in red at x = X - 160, on the status line's text row.
  const Box lin = box(colour::red, 0, 468, 639, 479);
  EXPECT_GE(lin.left, 479);
  EXPECT_LE(lin.right, 479 + 23);
  EXPECT_GE(lin.top, 469);
  EXPECT_LE(lin.bottom, 476);
  // "DISPLAY" in yellow at (X - 96, Y - 36); the group name at (X - 124, Y - 18).
  const Box display_word = box(colour::yellow, 513, 430, 639, 455);
  EXPECT_EQ(display_word.left, 543);
  EXPECT_GE(display_word.top, 443);
  EXPECT_LE(display_word.right, 543 + 7 * 8 - 1);
  EXPECT_LE(display_word.bottom, 443 + 7);
  const Box group = box(colour::yellow, 513, 456, 639, 479);
  EXPECT_EQ(group.left, 515 + 8);  // the name starts with a blank: " FULL SPECTRUM"
  EXPECT_GE(group.top, 461);
  EXPECT_LE(group.bottom, 468);
  EXPECT_LE(group.right, 515 + 14 * 8 - 1);
  // Nothing but the layout's colours in the panel above the line (no header page yet).
  EXPECT_EQ(count(colour::brown, 514, 13, 638, 424), 125 * 412);
}

TEST_F(ScreenLayout, DualOptionAndLogScaleBoxes) {
  write_configuration("[qelt initial]\ndualoption = on\nlogdrawing = on\n");
  start();
  EXPECT_EQ(at(368, 469), colour::light_green);
  EXPECT_EQ(at(421, 478), colour::light_green);
  EXPECT_EQ(at(422, 468), colour::green);
  EXPECT_EQ(at(422, 479), colour::green);
  EXPECT_EQ(at(367, 473), colour::light_grey);
  const Box corr = box(colour::red, 368, 468, 421, 479);
  EXPECT_GE(corr.left, 380);                // "CORR" at x 380: the corrected half is shown
  EXPECT_LE(corr.right, 380 + 4 * 8 - 1);
  const Box log = box(colour::red, 472, 468, 512, 479);
  EXPECT_GE(log.left, 479);
  // "LOG" differs from "LIN": its last letter has a round bottom-right.
  EXPECT_GT(count(colour::red, 479, 469, 502, 476), 0);
}

TEST_F(ScreenLayout, StartScreenTextsAreCentredOnTheirColumnWithTheirBottomsAtTheGivenHeights) {
  start();
  // Title (yellow, size 6: capitals 48 pixels) with its bottom at y 130.
  const Box title = box(colour::yellow, 1, 12, 512, 170);
  EXPECT_NEAR(title.bottom, 130, 1);
  EXPECT_NEAR(title.top, 130 - 48, 2);
  EXPECT_NEAR((title.left + title.right) / 2.0, 256, 6);
  EXPECT_GT(title.right - title.left, 250);
  // Version (yellow, size 4: 32 pixels) at y 230.
  const Box version = box(colour::yellow, 1, 171, 512, 300);
  EXPECT_NEAR(version.bottom, 230, 1);
  EXPECT_NEAR(version.top, 230 - 32, 2);
  EXPECT_NEAR((version.left + version.right) / 2.0, 256, 6);
  // The maker's lines (white, size 2: capitals 16 pixels) stand on 330, 355 and 380;
  // descenders may reach 5 pixels lower.
  for (int base : {330, 355, 380}) {
    SCOPED_TRACE(base);
    const Box line = box(colour::white, 1, base - 18, 512, base + 5);  // below the line above's descenders
    EXPECT_NEAR(line.top, base - 16, 1);
    EXPECT_GE(line.bottom, base);
    EXPECT_NEAR((line.left + line.right) / 2.0, 256, 6);
    EXPECT_GT(count(colour::white, 1, base, 512, base), 0);  // the baseline row itself is drawn
  }
  EXPECT_EQ(count(colour::white, 1, 386, 512, 467), 0);
  // Afterwards: the default font, left/top alignment, the pointer shown and the bar drawn.
  const platform::TextSettings& t = platform::get_text_settings(platform::screen());
  EXPECT_EQ(t.font, platform::Font::bitmap);
  EXPECT_EQ(t.size, 1);
  EXPECT_EQ(t.horizontal, platform::HorizontalJustify::left);
  EXPECT_EQ(t.vertical, platform::VerticalJustify::top);
  EXPECT_TRUE(display.pointer_visible());
  EXPECT_EQ(at(8 + 1, 2 + 1), colour::red);  // the F of File
}

TEST_F(ScreenLayout, MakerLinesFitTheSpectrumArea) {
  platform::Framebuffer fb;
  platform::set_text_style(fb, platform::Font::stroked, platform::TextDirection::horizontal, 2);
  for (const char* line : shell::maker_lines()) EXPECT_LT(platform::text_width(fb, line), 500) << line;
}

}  // namespace
