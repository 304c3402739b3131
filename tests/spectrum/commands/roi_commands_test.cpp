// The Roi menu through the menus and the file dialog: saving, clearing and
// loading the regions, the files that are not ROI files, and the ROI file read
// together with a spectrum.
#include "spectrum/commands/roi_commands.h"

#include <string>
#include <vector>

#include "spectrum/commands/command_fixture.h"
#include "spectrum/fixture_bytes.h"
#include "spectrum/roi_file.h"
#include "view/view_drawing.h"

namespace command_testing {
namespace {

using fixture::FileBytes;
using testing_support::read_file;
using Strings = std::vector<std::string>;

// Collects the used entries as start/end pairs in table order and skips unused slots, so tables
// can be compared without regard to empty entries.
std::vector<std::pair<int, int>> regions(const model::RoiTable& t) {
  std::vector<std::pair<int, int>> r;
  for (const model::RoiEntry& e : t.entries)
    if (e.used()) r.emplace_back(e.start, e.end);
  return r;
}

// A ROI file with the mark `mark` and the records given.
std::vector<std::uint8_t> roi_file(std::uint16_t mark, const std::vector<std::pair<int, int>>& records) {
  // A 36-byte header comes first, zero apart from the mark, then 4 bytes per record: start at 36 +
  // 4i, end at 38 + 4i. Records 1000..1200 and 3000..3100 land at 36, 38, 40 and 42 and make a
  // file of 44 bytes.
  FileBytes f(36);
  f.u16(0, mark);
  for (std::size_t i = 0; i < records.size(); ++i)
    f.u16(36 + 4 * i, static_cast<std::uint16_t>(records[i].first))
        .u16(38 + 4 * i, static_cast<std::uint16_t>(records[i].second));
  return f.b;
}

class RoiTest : public CommandTest {
 protected:
  // A flat 4096-channel spectrum "EU.ASC", read as the user would (File/Write on).
  void read_spectrum_file(const std::string& name = "EU.ASC") {
    std::string text = "4096\r\n";
    for (int c = 0; c < 4096; ++c) text += "100\r\n";
    spectrum::load_spectrum_interactive(model::type_ascii, dir.write(name, text));
    ASSERT_EQ(spec.channels, 4096);
  }
  // Drops the exit request and attaches the fixture's display again so that one test can run
  // several commands. Call it before queueing the keys of the next run.
  void fresh_input() {
    shell::shell_state().exit_request = false;
    platform::attach_display(&display);
  }
  // Light red (a channel in a region) somewhere in the full-view columns of channels a..b.
  static bool marked_in_view(int a, int b) {
    // One screen column covers k channels, so channel c lies in column c / k, rounded down; with k
    // = 8, channels 1000..1200 would be columns 125 to 150. Both ends are searched and a single
    // light red pixel is enough. k is read at the time of the call, so the view has to be drawn
    // first.
    const int k = view::state().k;
    for (int x = layout::area_left + a / k; x <= layout::area_left + b / k; ++x)
      for (int y = layout::area_top; y <= layout::area_bottom; ++y)
        if (platform::screen().at(x, y) == platform::colour::light_red) return true;
    return false;
  }
};

// Keys and checks are queued in the order they should happen and play out inside run(). Clearing
// between save and load makes the file the source of the regions found at the end.
TEST_F(RoiTest, RegionsSavedClearedAndLoadedThroughTheMenus) {
  read_spectrum_file();
  ASSERT_TRUE(model::roi_insert(spec.rois, 1000, 1200));
  ASSERT_TRUE(model::roi_insert(spec.rois, 3000, 3100));
  // roi_insert is given just the table, so the view is drawn here to bring the regions onto the
  // screen. The check that follows shows that marks can be found, which gives the later check for
  // no marks its meaning.
  view::draw_full_view();
  ASSERT_TRUE(marked_in_view(1000, 1200));

  keys({"alt+r", "s"});
  at([&] {
    ASSERT_NE(file_dialog(), nullptr);
    EXPECT_EQ(file_dialog()->title(), "SPECIFY ROI FILE");
    EXPECT_EQ(file_dialog()->help_topic(), 124);
    EXPECT_EQ(file_dialog()->name_field()->content(), "EU.roi");
  });
  keys({"enter"});
  keys({"alt+r", "c"});  // Roi/Clear
  at([&] {
    EXPECT_EQ(regions(spec.rois).size(), 0u);
    EXPECT_FALSE(marked_in_view(0, 4095)) << "the view is redrawn without regions";
  });
  keys({"alt+r", "l"});
  at([&] {
    ASSERT_NE(file_dialog(), nullptr);
    EXPECT_EQ(file_dialog()->title(), "SELECT ROI FILE");
    EXPECT_EQ(file_dialog()->help_topic(), 123);
    EXPECT_EQ(file_dialog()->name_field()->content(), "EU.roi");
  });
  keys({"enter"});
  at([&] {
    EXPECT_TRUE(marked_in_view(1000, 1200)) << "the view is redrawn with the loaded regions";
    EXPECT_TRUE(marked_in_view(3000, 3100));
    save_picture("roi_loaded");
  });
  run();

  // The whole file is compared, so the 34 header bytes after the mark must be zero as well.
  const std::vector<std::uint8_t> expected = roi_file(3, {{1000, 1200}, {3000, 3100}});
  const std::string saved = read_file(dir.file("EU.roi"));
  EXPECT_EQ(std::vector<std::uint8_t>(saved.begin(), saved.end()), expected);
  EXPECT_EQ(regions(spec.rois), (std::vector<std::pair<int, int>>{{1000, 1200}, {3000, 3100}}));
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(RoiTest, LoadingReplacesTheTableAsRegionInsertionDoesAndEndsTheMarking) {
  read_spectrum_file();
  ASSERT_TRUE(model::roi_insert(spec.rois, 2000, 2100));
  // Written under the name the dialog offers for EU.ASC, so a single enter loads it. 10..20 and
  // 15..30 overlap and become 10..30; 7..7 leaves no region.
  dir.write_bytes("EU.roi", roi_file(3, {{10, 20}, {15, 30}, {7, 7}, {500, 600}}));
  // A marking of 40..45 is under way and waiting to be committed. The table expected below has no
  // such region, so loading must discard the marking and not commit it.
  view::state().marking = {true, 40, 45, view::MarkingKind::add};
  view::state().commit_marking = true;
  keys({"enter"});
  spectrum::load_roi_file_command(0);
  EXPECT_EQ(regions(spec.rois), (std::vector<std::pair<int, int>>{{10, 30}, {500, 600}}))
      << "overlapping records merge, a one-channel record is dropped, the old regions are gone";
  EXPECT_FALSE(view::state().marking.active);
  EXPECT_FALSE(view::state().commit_marking);
}

TEST_F(RoiTest, AFileThatIsNoRoiFileIsReportedAndCancelDoesNothing) {
  read_spectrum_file();
  ASSERT_TRUE(model::roi_insert(spec.rois, 2000, 2100));
  const auto before = regions(spec.rois);
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    Strings messages;
  };
  // The first file is complete but carries mark 2 instead of 3. The second has mark 3 but ends
  // after 4 bytes, well short of the 36-byte header. Both must give the same message and leave the
  // table as it was.
  const Case cases[] = {
      {"two.roi", roi_file(2, {{10, 20}}), {"File 'two.roi' is not a ROI file!"}},
      {"short.roi", {3, 0, 0, 0}, {"File 'short.roi' is not a ROI file!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    fresh_input();
    type(dir.write_bytes(c.name, c.bytes));
    keys({"enter"});
    spectrum::load_roi_file_command(0);
    EXPECT_EQ(messages.texts(), c.messages);
    EXPECT_EQ(regions(spec.rois), before);
  }
  messages.clear();
  fresh_input();
  keys({"esc"});
  spectrum::load_roi_file_command(0);
  // Load and save each open their own dialog, so the input is renewed between the two cancels. The
  // cancelled save must not leave a file behind either.
  fresh_input();
  keys({"esc"});
  spectrum::save_roi_file_command(0);
  EXPECT_EQ(regions(spec.rois), before);
  EXPECT_FALSE(std::filesystem::exists(dir.file("EU.roi")));
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(RoiTest, TheRoiFileOfASpectrumIsReadWithItWhenTheConfigurationSaysSo) {
  // The ROI file has to exist before the spectrum is read, because that read is what picks it up.
  dir.write_bytes("EU.roi", roi_file(3, {{100, 200}}));
  config.fit_roi = true;
  read_spectrum_file();
  EXPECT_EQ(regions(spec.rois), (std::vector<std::pair<int, int>>{{100, 200}}));
  EXPECT_TRUE(marked_in_view(100, 200)) << "the regions are drawn with the new spectrum";

  // Without the switch, reading empties the table; a spectrum without a ROI file too.
  config.fit_roi = false;
  // EU.roi is still on disk, so an empty table here comes from the switch and not from a lack of
  // regions to read.
  read_spectrum_file();
  EXPECT_TRUE(regions(spec.rois).empty());
  config.fit_roi = true;
  // Puts a region in the table so that finding it empty afterwards proves it was cleared.
  // OTHER.ASC has no ROI file beside it, which must pass without a message.
  ASSERT_TRUE(model::roi_insert(spec.rois, 5, 50));
  read_spectrum_file("OTHER.ASC");
  EXPECT_TRUE(regions(spec.rois).empty());
  EXPECT_TRUE(messages.texts().empty());
}

}  // namespace
}  // namespace command_testing
