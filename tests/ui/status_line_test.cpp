// The status line and the string list.
#include "ui/status_line.h"

#include "ui/gsheet.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using namespace ui;
namespace col = platform::colour;

TEST_F(UiTest, StatusTextsGetALeadingBlankAndEraseTheirPredecessor) {
  show_status("Reading Standard NAA Library...");
  EXPECT_EQ(status_text(), " Reading Standard NAA Library...");
  // The text has 31 characters and the added blank makes 32, so with cells of 8 its red ground
  // ends 256 pixels from the left edge.
  const int long_end = status_area.x1 + 32 * 8;  // one character cell past the text
  EXPECT_EQ(pixel(2, 470), col::red);
  EXPECT_EQ(pixel(long_end - 2, 470), col::red);
  // White letters on red: some pixel of the text row is white.
  bool white = false;
  for (int x = 0; x < long_end; ++x) white = white || pixel(x, 474) == col::white;
  EXPECT_TRUE(white);

  // This text already starts with a blank and gets no second one, and its trailing blanks are
  // kept. Its 11 characters cover 88 pixels, far short of the old end.
  show_status(" Fitting   ");
  EXPECT_EQ(status_text(), " Fitting   ");
  EXPECT_EQ(pixel(2, 470), col::red);
  EXPECT_EQ(pixel(long_end - 2, 470), col::light_grey) << "the rest of the old text is erased in colour 7";

  clear_status();
  EXPECT_EQ(status_text(), "");
  EXPECT_EQ(pixel(2, 470), col::light_grey);
  EXPECT_EQ(pixel(2, 300), col::blue) << "nothing outside the status area";
}

TEST_F(UiTest, StatusTextsAreCutToEightyCharactersAndToTheStatusArea) {
  // One added blank and 79 of the letters make the 80 kept. At 8 pixels each they would reach 640,
  // so the drawing must stop at the area's edge as well.
  show_status(std::string(100, 'x'));
  EXPECT_EQ(status_text().size(), 80u);
  EXPECT_EQ(status_text()[0], ' ');
  EXPECT_EQ(pixel(status_area.x2, 470), col::red);
  EXPECT_EQ(pixel(status_area.x2 + 1, 470), col::blue) << "the information panel beside it is left alone";
}

TEST(GSheet, GrowsInStepsOfOneHundredAndGivesEmptyTextOutsideTheList) {
  GSheet g;
  EXPECT_EQ(g.capacity(), 0);
  for (int i = 0; i < 101; ++i) {
    std::string t(1, 't');
    g.append(t.append(std::to_string(i)));
  }
  EXPECT_EQ(g.count(), 101);
  // The 101st entry no longer fits the first hundred, so a second hundred is added. Clearing later
  // drops the entries but keeps this room.
  EXPECT_EQ(g.capacity(), 200);
  EXPECT_EQ(g.get(100), "t100");
  EXPECT_EQ(g.get(101), "");
  EXPECT_EQ(g.get(-1), "");
  EXPECT_EQ(g.length(10), 3);
  EXPECT_EQ(g.length(500), 0);
  g.clear();
  EXPECT_EQ(g.count(), 0);
  EXPECT_EQ(g.capacity(), 200);
}

TEST(GSheet, SortsInByteOrderBothWaysAndAppendsAnotherList) {
  GSheet g;
  for (const char* s : {"b", "B", "a", "\xF1x", "A"}) g.append(s);
  g.sort(1);
  EXPECT_EQ(g.items(), (std::vector<std::string>{"A", "B", "a", "b", "\xF1x"})) << "bytes above 127 sort last";
  g.sort(-1);
  EXPECT_EQ(g.items(), (std::vector<std::string>{"\xF1x", "b", "a", "B", "A"}));
  // Appending a list to itself must copy just the five entries it had at the start, so entry 5
  // repeats entry 0.
  g.append_all(g);
  EXPECT_EQ(g.count(), 10);
  EXPECT_EQ(g.get(5), "\xF1x");
  g.remove(0);
  g.insert(1, "mid");
  EXPECT_EQ(g.get(1), "mid");
  // Setting an index outside the list is ignored and does not lengthen it.
  g.set(99, "nothing");
  EXPECT_EQ(g.count(), 10);
}

}  // namespace
}  // namespace ui_test
