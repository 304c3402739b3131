// File/Open and File/Write driven through the menus and the file dialog with
// queued keys: the spectrum store, the header page in the information panel and
// the files written.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "spectrum/commands/command_fixture.h"
#include "spectrum/read_spectrum.h"
#include "ui/list_box.h"
#include "ui/message_box.h"
#include "view/view_drawing.h"

namespace command_testing {
namespace {

using testing_support::read_file;
using testing_support::shared_data;
using Strings = std::vector<std::string>;

// Resolves symbolic links and ".." so that two spellings of one directory compare equal. The error
// code overload returns an empty path on failure instead of throwing.
std::string canonical(const std::string& path) {
  std::error_code ec;
  return std::filesystem::canonical(path, ec).string();
}

// An ASCII spectrum of `n` channels whose counts are `count(channel)`.
std::string ascii_spectrum(int n, const std::function<std::uint32_t(int)>& count) {
  // The first line holds the number of channels and each later line one count, all ended by CR LF:
  // two channels with counts 5 and 6 give "2", "5", "6".
  std::string text = std::to_string(n) + "\r\n";
  for (int c = 0; c < n; ++c) text += std::to_string(count(c)) + "\r\n";
  return text;
}

// Keys and checks are only queued here; nothing happens until run() works through them in order. A
// check therefore sees the screen as the keys queued before it have left it, and the checks after
// run() see the final state.
TEST_F(CommandTest, OpenReadsARealChnThroughTheFileDialogAndShowsItsHeaderPage) {
  const std::string chn = shared_data("spectra/iaea1995/CALIB.CHN");
  KORVALIN_REQUIRE_SHARED_DATA(chn);
  config.spectrum_type = model::type_ortec;
  EXPECT_FALSE(write_enabled()) << "File/Write waits for the first spectrum";

  keys({"alt+f", "o"});
  at([&] {
    ui::FileDialog* fd = file_dialog();
    // An ASSERT inside a queued check leaves only that lambda, which is enough to keep the null
    // pointer from being used below it.
    ASSERT_NE(fd, nullptr);
    EXPECT_EQ(fd->title(), "SELECT SPECTRUM FILE");
    EXPECT_EQ(fd->help_topic(), 101);
    EXPECT_EQ(fd->kind(), model::type_ortec) << "the current type is preselected";
    EXPECT_EQ(fd->mask(), "*.CHN");
    const auto* kinds = dynamic_cast<const ui::DropDown*>(fd->find(ui::fd_kinds));
    ASSERT_NE(kinds, nullptr);
    ASSERT_EQ(kinds->entries().count(), model::spectrum_type_count);
    // The descriptions share the width the field leaves beside the pattern.
    EXPECT_EQ(kinds->entries().get(0), "S100 spectrum   *.MCA");
    EXPECT_EQ(kinds->entries().get(11), "M2D data file   *.DAT");
    EXPECT_EQ(kinds->entries().get(model::type_n42), "ANSI N42.42 XML *.N42");
  });
  type(chn);
  keys({"enter"});
  at([&] {
    EXPECT_EQ(top(), nullptr);
    // The page has no title line, so it starts with the heading at 42. Plain lines follow 12 lower
    // and headings 18 lower, as in 66 to 84 for COLLECTED AT.
    expect_shown({{24, "CALIB.CHN", true},
                  {42, " ELAPSED TIME"},
                  {54, "Live=2000 sec"},
                  {66, "True=2000 sec"},
                  {84, "COLLECTED AT"},
                  {96, "16:12:00"},
                  {108, "01-19-1999"},
                  {126, "CALIBRATION:"},
                  {138, "NO ENERGY"},
                  {150, "NO WIDTH"},
                  {168, "LENGTH: 8192 CH"},
                  {180, "SUM:    1397177"},
                  {192, "MAX:      22222"},
                  {204, "MIN:          0"}});
    EXPECT_EQ(text_at(layout::group_name_x, layout::group_name_y, 14, platform::colour::yellow), " FULL SPECTRUM");
    // The spectrum itself: the full view draws yellow counts over 8192 channels.
    EXPECT_EQ(view::state().end, 8192);
    EXPECT_EQ(view::state().k, 16);
    save_picture("header_page_chn");
  });
  run();

  EXPECT_EQ(spec.type, model::type_ortec);
  EXPECT_EQ(spec.channels, 8192);
  EXPECT_EQ(spec.display_name, "CALIB.CHN");
  EXPECT_EQ(spec.path, chn);
  EXPECT_EQ(spectrum::last_spectrum_path(), chn);
  EXPECT_EQ(config.spectrum_type, model::type_ortec);
  // Opening a file makes its directory the current one. Both sides are made canonical because the
  // system may report the directory under another spelling; the fixture changes back in TearDown.
  EXPECT_EQ(canonical(platform::current_directory()), canonical(platform::directory_of(chn)));
  EXPECT_TRUE(write_enabled());
  EXPECT_TRUE(messages.texts().empty());
}

// The file's content is no spectrum, which does not matter: the dialog is cancelled before
// anything is read, and only the name is used.
TEST_F(CommandTest, OpenPreselectsTheCurrentTypeAndCancelChangesNothing) {
  const std::string old = dir.write("OLD.CHN", "not read");
  struct Case {
    int current_type;
    std::string path;  // the spectrum path the dialog starts from
    int kind;
    std::string mask;
  };
  // The two values just outside the valid range, the type count and -1, both fall back to type 0.
  // In the last row the mask follows the extension of the path.
  const Case cases[] = {
      {model::type_ascii, "", model::type_ascii, "*.ASC"},
      {model::type_m2d, "", model::type_m2d, "*.DAT"},
      {model::type_n42, "", model::type_n42, "*.N42"},
      {model::spectrum_type_count, "", model::type_s100, "*.MCA"},  // not a type: type 0
      {-1, "", model::type_s100, "*.MCA"},
      {model::type_trelm, old, model::type_trelm, "*.CHN"},  // the path's name and extension
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.current_type) + " path '" + c.path + "'");
    // The previous run() ended by setting the exit request. Left set, it would stop the next run()
    // before its first step and the queued keys would go unread.
    shell::shell_state().exit_request = false;
    platform::attach_display(&display);
    config.spectrum_type = c.current_type;
    spec.path = c.path;
    // A marker value that a read would replace.
    spec.channels = 777;
    keys({"alt+f", "o"});
    // Capturing the loop's case by reference works because run() carries out the check within the
    // same pass.
    at([&] {
      ui::FileDialog* fd = file_dialog();
      ASSERT_NE(fd, nullptr);
      EXPECT_EQ(fd->kind(), c.kind);
      EXPECT_EQ(fd->mask(), c.mask);
      if (!c.path.empty()) {
        EXPECT_EQ(fd->name_field()->content(), "OLD.CHN");
      }
    });
    keys({"esc"});
    run();
    // The out-of-range types must survive too: the type 0 shown by the dialog is not stored when
    // the user cancels.
    EXPECT_EQ(config.spectrum_type, c.current_type);
    EXPECT_EQ(spec.path, c.path);
    EXPECT_EQ(spec.channels, 777);
    EXPECT_FALSE(write_enabled());
    EXPECT_EQ(spectrum::last_spectrum_path(), "");
  }
}

TEST_F(CommandTest, TheKindChosenInTheDialogIsTheTypeRead) {
  // An ASCII spectrum with a channel count and one count per line.
  const std::string asc = dir.write("RUN7.ASC", ascii_spectrum(300, [](int c) { return c == 150 ? 5000u : 40u; }));
  // Starting from another type shows that the choice in the dialog decides how the file is read,
  // and that it becomes the current type.
  config.spectrum_type = model::type_s100;
  keys({"alt+f", "o"});
  type(asc);
  keys({"tab"});  // the kind drop-down
  // The list starts at S100, type 0, and each key moves down one kind, so the number of presses
  // equals the type wanted.
  for (int i = 0; i < model::type_ascii; ++i) keys({"down"});
  at([&] { EXPECT_EQ(file_dialog()->kind(), model::type_ascii); });
  keys({"enter"});
  at([&] {
    expect_shown({{24, "RUN7.ASC", true},
                  {42, "ASCII spectrum"},
                  {68, "CALIBRATION:"},  // a heading 18 below, plus 8 after a wrapped text
                  {80, "NO ENERGY"},
                  {92, "NO WIDTH"},
                  {110, "LENGTH:  300 CH"},
                  {122, "SUM:      16960"},
                  {134, "MAX:       5000"},
                  {146, "MIN:         40"}});
  });
  run();
  EXPECT_EQ(spec.type, model::type_ascii);
  EXPECT_EQ(config.spectrum_type, model::type_ascii);
  EXPECT_EQ(spec.channels, 300);
  EXPECT_EQ(spec.counts[150], 5000u);
  EXPECT_EQ(spec.title, "ASCII spectrum");
}

// The store is given a recognisable spectrum with one region, then two loads fail in different
// ways: a file without numbers and a file that does not exist. Both must leave all of it as it
// was.
TEST_F(CommandTest, AFileThatLoadsNothingKeepsTheSpectrumItsNameAndRegions) {
  spec.channels = 1000;
  spec.counts[10] = 123;
  spec.display_name = "KEEP.CHN";
  spec.path = "/old/KEEP.CHN";
  ASSERT_TRUE(model::roi_insert(spec.rois, 10, 20));
  // A copy, to compare with after the loads.
  const model::RoiTable regions = spec.rois;
  auto expect_kept = [&] {
    EXPECT_EQ(spec.channels, 1000);
    EXPECT_EQ(spec.counts[10], 123u);
    EXPECT_EQ(spec.display_name, "KEEP.CHN");
    EXPECT_EQ(spec.path, "/old/KEEP.CHN");
    EXPECT_EQ(spec.rois.entries, regions.entries);
  };

  // Text without a number, opened as ASCII: reported.
  const std::string junk = dir.write("junk.asc", "no numbers here\r\n");
  config.spectrum_type = model::type_ascii;
  keys({"alt+f", "o"});
  type(junk);
  keys({"enter"});
  run();
  EXPECT_EQ(messages.texts(), Strings{"File 'junk.asc' holds no ASCII spectrum!"});
  expect_kept();
  EXPECT_TRUE(write_enabled()) << "enabled after the first read, whatever its outcome";
  // The last path follows the attempt, while spec.path stays with the spectrum that is still held.
  EXPECT_EQ(spectrum::last_spectrum_path(), junk);
  EXPECT_EQ(config.spectrum_type, model::type_ascii);

  // A command-line file that is not there (the start-up has reported it).
  messages.clear();
  // Called directly, without the menus, so no run() is needed.
  spectrum::load_spectrum_interactive(model::type_ortec, dir.file("missing.chn"));
  EXPECT_TRUE(messages.texts().empty());
  expect_kept();
  EXPECT_EQ(spectrum::last_spectrum_path(), dir.file("missing.chn"));
}

TEST_F(CommandTest, AShortFileIsReadWithAWarningAndItsMissingChannelsAreZero) {
  // The previous spectrum had counts everywhere; the new file states 8 channels
  // and holds 5.
  std::fill(spec.counts.begin(), spec.counts.end(), 999u);
  spec.channels = 4096;
  std::string text = "8\r\n1\r\n2\r\n3\r\n4\r\n5\r\n";
  const std::string cut = dir.write("cut.asc", text);
  config.spectrum_type = model::type_ascii;
  keys({"alt+f", "o"});
  type(cut);
  keys({"enter"});
  run();
  // 8 channels stated less 5 counts found leaves the 3 named in the warning. The file still counts
  // as read, so the name and the length are replaced.
  EXPECT_EQ(messages.texts(), Strings{"File 'cut.asc' ends before its last 3 of 8 channels; they read as 0!"});
  EXPECT_EQ(messages.messages()[0].kind, platform::message_warning);
  EXPECT_EQ(spec.channels, 8);
  EXPECT_EQ(spec.display_name, "cut.asc");
  EXPECT_EQ(spec.counts[4], 5u);
  // The check goes to the end of the store, not just to channel 8: none of the 999s of the longer
  // spectrum before may remain.
  EXPECT_TRUE(std::all_of(spec.counts.begin() + 5, spec.counts.end(), [](std::uint32_t c) { return c == 0; }));
}

// --- File/Write -------------------------------------------------------------------

class WriteTest : public CommandTest {
 protected:
  // A 4096-channel spectrum read from an ASCII file (counts = channel + 1), which
  // also enables File/Write.
  void read_source() {
    // Counts of channel + 1 differ from channel to channel and are never zero, so a shifted,
    // repeated or missing channel shows up when a file is compared.
    const std::string asc = dir.write("SRC.ASC", ascii_spectrum(4096, [](int c) { return c + 1u; }));
    spectrum::load_spectrum_interactive(model::type_ascii, asc);
    ASSERT_EQ(spec.channels, 4096);
  }
};

TEST_F(WriteTest, WriteIsDisabledUntilTheFirstSpectrumIsRead) {
  // The Write item of the File pull-down: label at (16, 12 x 1 + 10) in the box at (0, 12).
  constexpr int label_x = 16, label_y = 12 + 12 + 10;
  // The display counts beeps from its creation, so the check compares with the number before the
  // keys.
  const int beeps = display.beep_count();
  keys({"alt+f"});
  at([&] { EXPECT_EQ(text_at(label_x, label_y, 5, platform::colour::dark_grey), "Write"); });
  keys({"w"});
  at([&] {
    EXPECT_EQ(top(), nullptr) << "no pull-down, no dialog";
    EXPECT_EQ(display.beep_count(), beeps + 1);
  });
  run();

  // Any first read enables the entry; the display and the exit request are then made ready for a
  // second run.
  read_source();
  shell::shell_state().exit_request = false;
  platform::attach_display(&display);
  keys({"alt+f"});
  at([&] {
    // text_at sees one colour at a time. The shortcut letter is drawn in red and so reads as a
    // blank among the black ones, here the W and below the m of Sampo90.
    EXPECT_EQ(text_at(label_x, label_y, 5, platform::colour::black), " rite");
    EXPECT_EQ(text_at(label_x, label_y, 1, platform::colour::red), "W");
  });
  keys({"w"});
  // The Write pull-down beside it: its first label at (16, 10) in the box at (72, 42).
  at([&] { EXPECT_EQ(text_at(72 + 16, 42 + 10, 14, platform::colour::black), "Sa po90  *.spe"); });
  run();
}

// The proposed name "SRC.asc" is the listed file SRC.ASC (names are matched
// without regard to case): writing asks before replacing it, keeps the old file
// as SRC.BAK, and leaves no second file beside it.
TEST_F(WriteTest, AsciiWritesTheDisplayGroupUnderTheProposedName) {
  read_source();
  // Kept before writing, because the write moves this content to the backup.
  const std::string source = read_file(dir.file("SRC.ASC"));
  view::set_display_group(3);  // first quarter: channels 0 .. 1023
  keys({"alt+f", "w", "i"});
  at([&] {
    ui::FileDialog* fd = file_dialog();
    ASSERT_NE(fd, nullptr);
    EXPECT_EQ(fd->title(), "SPECIFY ASCII FILE");
    EXPECT_EQ(fd->help_topic(), 113);
    EXPECT_EQ(fd->name_field()->content(), "SRC.asc");
  });
  keys({"enter"});
  // Filled in by the check while the box is open and compared after run(), when the box is gone.
  std::string question;
  at([&] {
    auto* box = dynamic_cast<ui::MessageBox*>(ui::top_window());
    ASSERT_NE(box, nullptr);
    question = box->lines()[0] + "\n" + box->lines()[1];
  });
  keys({"y"});
  run();
  // The question names the file as it is listed, SRC.ASC, not as proposed in the dialog.
  EXPECT_EQ(question, "File '" + dir.file("SRC.ASC") + "'\nalready exists. Overwrite it?");
  const std::string text = read_file(dir.file("SRC.ASC"));
  // The length line states the 1024 channels of the group, not the 4096 of the spectrum, and the
  // counts run from 1 to 1024.
  std::string expected = "1024\r\n";
  for (int c = 0; c < 1024; ++c) expected += std::to_string(c + 1) + "\r\n";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(read_file(dir.file("SRC.BAK")), source);
  EXPECT_FALSE(std::filesystem::exists(dir.file("SRC.asc")));
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(WriteTest, SampoFileReadsBackAsTheSpectrum) {
  read_source();
  keys({"alt+f", "w", "m"});
  at([&] {
    ASSERT_NE(file_dialog(), nullptr);
    EXPECT_EQ(file_dialog()->title(), "SPECIFY SAMPO FILE");
    EXPECT_EQ(file_dialog()->name_field()->content(), "SRC.spe");
  });
  keys({"enter"});
  run();
  // Four bytes for each channel and 780 besides: 780 + 16384 = 17164.
  ASSERT_EQ(read_file(dir.file("SRC.spe")).size(), 780u + 4u * 4096u);
  // Read into a spectrum of its own, so that the store stays unchanged as the reference.
  model::Spectrum back;
  back.path = dir.file("SRC.spe");
  // The type has to be passed in: the SPE text format proposes the same name, SRC.spe, so the
  // extension cannot tell the two apart.
  ASSERT_EQ(spectrum::read_spectrum(back, model::type_sampo90), spectrum::ReadStatus::read);
  EXPECT_EQ(back.channels, 4096);
  EXPECT_TRUE(std::equal(back.counts.begin(), back.counts.begin() + 4096, spec.counts.begin()));
  EXPECT_EQ(back.title, spec.title);
}

TEST_F(WriteTest, ExchangeFormatsAreWrittenUnderTheProposedNameAndReadBack) {
  struct Case {
    const char* key;
    const char* title;
    const char* name;
    int type;
  };
  const Case cases[] = {
      {"p", "SPECIFY SPE FILE", "SRC.spe", model::type_spe_text},
      {"x", "SPECIFY N42 FILE", "SRC.n42", model::type_n42},
      {"v", "SPECIFY CSV FILE", "SRC.csv", model::type_csv},
  };
  // One read serves all the rows, since writing leaves the store as it was; the comparison in each
  // pass relies on that.
  read_source();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell::shell_state().exit_request = false;
    platform::attach_display(&display);
    keys({"alt+f", "w", c.key});
    at([&] {
      ASSERT_NE(file_dialog(), nullptr);
      EXPECT_EQ(file_dialog()->title(), c.title);
      EXPECT_EQ(file_dialog()->name_field()->content(), c.name);
    });
    keys({"enter"});
    run();
    model::Spectrum back;
    back.path = dir.file(c.name);
    ASSERT_EQ(spectrum::read_spectrum(back, c.type), spectrum::ReadStatus::read);
    EXPECT_EQ(back.channels, 4096);
    // Only the 4096 channels in use are compared, after the length has been checked.
    EXPECT_TRUE(std::equal(back.counts.begin(), back.counts.begin() + 4096, spec.counts.begin()));
  }
  EXPECT_TRUE(messages.texts().empty());
}

// Three runs over one source: Esc in the dialog, then "No" to the question, then "Yes". Only the
// last may change a file.
TEST_F(WriteTest, CancelWritesNothingAndAnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
  read_source();
  keys({"alt+f", "w", "i", "esc"});
  run();
  EXPECT_FALSE(std::filesystem::exists(dir.file("SRC.asc")));

  // "No" keeps the old file and the dialog; Esc then leaves it.
  const std::string old = dir.write("SRC.asc", "old spectrum");
  shell::shell_state().exit_request = false;
  platform::attach_display(&display);
  keys({"alt+f", "w", "i", "enter"});
  at([&] { ASSERT_NE(dynamic_cast<ui::MessageBox*>(top()), nullptr) << "asks before overwriting"; });
  keys({"n"});
  // Refusing returns to the file dialog instead of ending the command, so another name could be
  // given.
  at([&] { EXPECT_NE(file_dialog(), nullptr); });
  keys({"esc"});
  run();
  EXPECT_EQ(read_file(old), "old spectrum");

  // "Yes" writes the spectrum and keeps the old file as a backup.
  shell::shell_state().exit_request = false;
  platform::attach_display(&display);
  keys({"alt+f", "w", "i", "enter", "y"});
  run();
  // No display group was chosen here, so the whole spectrum is written; the six characters are the
  // length line with its CR LF.
  EXPECT_EQ(read_file(old).substr(0, 6), "4096\r\n");
  // The backup holds the replaced file's text, which shows it was set aside before the new one
  // took its name.
  EXPECT_EQ(read_file(dir.file("SRC.BAK")), "old spectrum");
}

}  // namespace
}  // namespace command_testing
