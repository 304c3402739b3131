// The text viewer: loading, its keys, its mouse and its result codes.
#include "ui/text_viewer.h"

#include "platform/png_writer.h"
#include "platform/scan_codes.h"
#include "support/temp_dir.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using namespace ui;
namespace scan = platform::scan;

// Lines are filled with dots up to the width but never cut, so a caller knows the longest line:
// with 120, each of 200 lines has 120 characters.
std::string numbered_lines(int n, int width = 10) {
  std::string s;
  for (int i = 1; i <= n; ++i) {
    std::string line = "line " + std::to_string(i);
    if (static_cast<int>(line.size()) < width) line.append(static_cast<std::size_t>(width) - line.size(), '.');
    s += line + "\r\n";
  }
  return s;
}

TEST_F(UiTest, ResultCodesTellWhyNothingWasShown) {
  testing_support::TempDir dir;
  EXPECT_EQ(view_text_file(text_mode_80x50, "", "T", " Return ", "", ""), view_no_file_name);
  EXPECT_EQ(view_text_file(text_mode_80x50, dir.file("missing.txt"), "T", " Return ", "", ""), view_cannot_open);
  EXPECT_EQ(view_text_file(text_mode_80x50, dir.path().string(), "T", " Return ", "", ""), view_cannot_index)
      << "a directory opens but cannot be read";
  // The failed calls must leave the screen as it was, without a trace of the viewer.
  EXPECT_EQ(pixel(320, 240), platform::colour::blue);
}

TEST_F(UiTest, LinesLoseTheirLineEndsTabsAreExpandedAndLongLinesContinue) {
  testing_support::TempDir dir;
  // The file mixes both kinds of line end, and its last line has none. The tab fills up to column
  // 8, giving seven blanks after "a". The 300 letters are split into 255 and 45, and the empty
  // line stays a line of its own.
  const std::string file = dir.write("t.txt", "a\tb\r\nplain\n" + std::string(300, 'x') + "\r\n\r\nlast");
  TextViewer v(text_mode_80x50, "T", " Return ", "", "");
  ASSERT_EQ(v.load(file), view_done);
  EXPECT_EQ(v.lines(), (std::vector<std::string>{"a       b", "plain", std::string(255, 'x'), std::string(45, 'x'),
                                                 "", "last"}));
}

TEST_F(UiTest, ViewerKeysMoveTheCursorAndScrollAtTheEdges) {
  testing_support::TempDir dir;
  const std::string file = dir.write("t.txt", numbered_lines(200, 120));
  TextViewer v(text_mode_80x50, "T", " Return ", " Report ", "hint");
  ASSERT_EQ(v.load(file), view_done);
  const int rows = v.text_rows();
  // The screen has 60 rows of 8 pixels in this mode, and three of them are not text: two above it
  // and one below.
  ASSERT_EQ(rows, 57);
  // Each step starts from the position the one before it left, so the order of the table matters.
  // With 200 lines and 57 rows the last possible top line is 143, and the cursor then stands in
  // row 56.
  struct Step {
    const char* name;
    std::uint8_t key;
    int top, row, left, column;
  } steps[] = {
      {"Up at the top does nothing", scan::up, 0, 0, 0, 0},
      {"Down moves the cursor", scan::down, 0, 1, 0, 0},
      {"PgDn scrolls a page", scan::page_down, rows, 1, 0, 0},
      {"PgUp scrolls back", scan::page_up, 0, 1, 0, 0},
      {"Ctrl+PgDn goes to the end", scan::ctrl_page_down, 200 - rows, rows - 1, 0, 0},
      {"Down at the end of the file stays", scan::down, 200 - rows, rows - 1, 0, 0},
      {"PgDn at the end stays", scan::page_down, 200 - rows, rows - 1, 0, 0},
      {"Ctrl+PgUp goes to the start", scan::ctrl_page_up, 0, 0, 0, 0},
      {"End goes to the last visible column", scan::end, 0, 0, 0, 79},
      {"Right at the edge scrolls sideways", scan::right, 0, 0, 1, 79},
      {"Home goes to the first visible column", scan::home, 0, 0, 1, 0},
      {"Left at the edge scrolls back", scan::left, 0, 0, 0, 0},
      {"Left at the start stays", scan::left, 0, 0, 0, 0},
  };
  for (const Step& s : steps) {
    // A true result means that the viewer stays open; Esc at the end of the test is the key that
    // gives false.
    EXPECT_TRUE(v.key(s.key, 0));
    EXPECT_EQ(v.top_line(), s.top) << s.name;
    EXPECT_EQ(v.cursor_row(), s.row) << s.name;
    EXPECT_EQ(v.left_column(), s.left) << s.name;
    EXPECT_EQ(v.cursor_column(), s.column) << s.name;
  }
  // Down at the last screen row scrolls one line.
  for (int i = 0; i < rows; ++i) v.key(scan::down, 0);
  // The first 56 presses take the cursor to the last row, and only the 57th scrolls.
  EXPECT_EQ(v.top_line(), 1);
  EXPECT_EQ(v.cursor_row(), rows - 1);
  // Up at the first row scrolls back.
  for (int i = 0; i < rows; ++i) v.key(scan::up, 0);
  EXPECT_EQ(v.top_line(), 0);
  // Sideways scrolling stops where the longest line ends.
  for (int i = 0; i < 200; ++i) v.key(scan::right, 0);
  // Of the 200 presses 79 move the cursor to the edge and 40 scroll; the rest do nothing.
  EXPECT_EQ(v.left_column(), 120 - 80);
  EXPECT_FALSE(v.key(scan::esc, 27)) << "Esc leaves";
}

TEST_F(UiTest, AShortFileKeepsTheCursorOnItsLines) {
  testing_support::TempDir dir;
  TextViewer v(text_mode_80x25, "T", " Return ", "", "");
  ASSERT_EQ(v.load(dir.write("t.txt", numbered_lines(3))), view_done);
  EXPECT_EQ(v.text_rows(), 27);
  // The third Down and both page keys have nowhere to go: the cursor stays on the last of the
  // three lines, and a file shorter than the page does not scroll.
  for (std::uint8_t k : {scan::down, scan::down, scan::down, scan::page_down, scan::ctrl_page_down}) v.key(k, 0);
  EXPECT_EQ(v.top_line(), 0);
  EXPECT_EQ(v.cursor_row(), 2);
}

TEST_F(UiTest, TheMouseClosesWithAButtonAndPlacesTheCursor) {
  testing_support::TempDir dir;
  const std::string file = dir.write("t.txt", numbered_lines(100));
  struct Case {
    const char* name;
    int button;
    ViewerExit expected;
  } cases[] = {{"first button", 1, ViewerExit::first_button}, {"second button", 2, ViewerExit::second_button}};
  for (const Case& c : cases) {
    fresh_input();
    // 8 x 8 cells: text row 5 is screen row 7; " Return " covers columns 1..8, " Report " 11..18.
    display.push_click(10 * 8 + 3, 7 * 8 + 3);
    // The added 3 pixels keep the click inside its cell. Column 3 lies in the first button and 13
    // in the second. The earlier click in the text must not close the viewer.
    const int column = c.button == 1 ? 3 : 13;
    display.push_click(column * 8 + 3, 1 * 8 + 3);
    // It starts with a value no case expects, so a viewer that did not report its exit would be
    // noticed.
    ViewerExit how = ViewerExit::escape;
    EXPECT_EQ(view_text_file(text_mode_80x50, file, "T", " Return ", " Report ", "hint", &how), view_done);
    EXPECT_EQ(how, c.expected) << c.name;
    EXPECT_EQ(pixel(320, 240), platform::colour::blue) << "the screen under the viewer is back";
  }
  // A press on a button released elsewhere does not close; the cursor lands where clicked.
  TextViewer v(text_mode_80x50, "T", " Return ", " Report ", "hint");
  ASSERT_EQ(v.load(file), view_done);
  fresh_input();
  // The press and the release are queued apart, so that the button goes down on " Return " and
  // comes up far away in the text.
  display.push_press(3 * 8 + 3, 1 * 8 + 3);
  display.push_release(40 * 8, 30 * 8);
  display.push_click(10 * 8 + 3, 7 * 8 + 3);
  EXPECT_EQ(v.run(), ViewerExit::escape) << "the input ends with Esc";
  EXPECT_EQ(v.cursor_row(), 5);
  EXPECT_EQ(v.cursor_column(), 10);
}

TEST_F(UiTest, IndexingABigFileShowsAProgressBar) {
  testing_support::TempDir dir;
  const std::string file = dir.write("big.txt", numbered_lines(20000));
  TextViewer v(text_mode_80x50, "T", " Return ", "", "");
  // The count is taken after the viewer is made, so that only what load itself presents is
  // compared.
  const int presents = display.present_count();
  ASSERT_EQ(v.load(file), view_done);
  EXPECT_EQ(v.lines().size(), 20000u);
  EXPECT_GT(display.present_count(), presents + 5) << "the bar is shown as the file is read";
  platform::write_png(screen_picture("text_viewer_scanning"), platform::screen());
  // After loading the bar stands full: 40 cells of "#" from column 20 of the middle row.
  const TextScreen& grid = v.text_screen();
  const int row = grid.rows() / 2;
  // Counts the pixels of a cell that are not black, so the test needs to know neither the colour
  // of the bar nor the exact shape of the "#".
  auto lit = [&](int column) {
    const Box cell = grid.cell_box(column, row);
    int n = 0;
    for (int y = cell.y1; y <= cell.y2; ++y)
      for (int x = cell.x1; x <= cell.x2; ++x) n += pixel(x, y) != 0;
    return n;
  };
  for (int c = 20; c < 60; ++c) EXPECT_GT(lit(c), 10) << "column " << c;
  EXPECT_EQ(lit(61), 0) << "a blank after the bar";
}

}  // namespace
}  // namespace ui_test
