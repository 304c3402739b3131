// The selection window of TRELM libraries and Multi-ADC files and the M2D
// parameter dialog: on their own, and inside File/Open with the header pages
// they lead to.
#include "spectrum/commands/spectrum_dialogs.h"

#include <string>
#include <vector>

#include "spectrum/commands/command_fixture.h"
#include "spectrum/fixture_bytes.h"
#include "spectrum/library_fixtures.h"
#include "spectrum/read_common.h"
#include "ui/list_box.h"

namespace command_testing {
namespace {

using fixture::FileBytes;
using fixture::multiadc_file;
using Strings = std::vector<std::string>;

// One TRELM record whose data fit in the first 2042-byte block.
void add_trelm_record(FileBytes& f, std::uint16_t irun, const std::string& title, const std::string& energy,
                      const std::string& angle, const std::string& monitor, const std::vector<std::uint8_t>& data) {
  // The record starts at the current end of the file, so the offset is taken before any setter
  // makes the file grow. Its length is the 68-byte header plus the data rounded up to an even
  // size, stored at +2 in 16-bit words: 3 data bytes give 68 + 3 + 1 = 72 bytes, or 36 words. The
  // count at +64 stays unrounded at 3.
  const std::size_t at = f.size();
  const std::size_t bytes = 68 + data.size() + data.size() % 2;
  f.u16(at + 2, static_cast<std::uint16_t>(bytes / 2)).u16(at + 4, irun).text(at + 6, title);
  f.text(at + 46, energy).text(at + 52, angle).text(at + 58, monitor);
  f.u16(at + 64, static_cast<std::uint16_t>(data.size()));
  for (std::size_t i = 0; i < data.size(); ++i) f.byte(at + 68 + i, data[i]);
  // A width of 0 writes nothing but extends the file to the rounded length, so the next record
  // starts on an even offset even when the data size is odd.
  f.at(at + bytes, 0);
}

// Two records; the compressed bytes give the counts 2, 2, 1 and 3, 3.
FileBytes trelm_library() {
  FileBytes f;
  add_trelm_record(f, 101, "Fe target, first run", "14.1  ", "30.0  ", "12.5  ", {0x09, 0x00, 0x07});
  add_trelm_record(f, 102, "Cu target", "2.5   ", "90    ", "3     ", {0x0D, 0x00});
  f.u16(f.size() + 2, 0);  // a record length of 0 ends the library
  return f;
}


// Screen point of line `i` of a list box.
std::pair<int, int> line_point(const ui::ListBox* l, int i) {
  // Lines are counted from the first visible one, so the point is right in a scrolled list too,
  // provided line i is on screen. The last 4 pixels move the point from the line's top edge into
  // the line.
  const ui::Box a = l->text_area();
  return {a.x1 + 20, a.y1 + 2 + (i - l->first_visible_line()) * ui::EditField::line_pixels + 4};
}

// Adds access to the dialog on top and its controls by code, and a copy of the side panel's
// pixels. The lookups depend on what is open at that moment, so the tests make them inside queued
// checks.
class DialogTest : public CommandTest {
 protected:
  // Input afresh for one more dialog run in the same test.
  void fresh_input() {
    shell::shell_state().exit_request = false;
    platform::attach_display(&display);
  }
  static ui::Dialog* dialog() { return dynamic_cast<ui::Dialog*>(top()); }
  template <class T>
  static T* control(int code) {
    // Gives null when no dialog is on top, when the code is unknown to it, or when the control is
    // of another type than T. Tests therefore assert the pointer before using it.
    return dialog() ? dynamic_cast<T*>(dialog()->find(code)) : nullptr;
  }
  // Copies the colours of the panel row by row, edges included. Two copies compare equal when no
  // pixel differs, which is how the tests show that a page was left alone.
  std::vector<std::uint8_t> panel() const {
    std::vector<std::uint8_t> p;
    for (int y = layout::area_top; y <= layout::Y; ++y)
      for (int x = layout::panel_left; x <= layout::X; ++x) p.push_back(platform::screen().at(x, y));
    return p;
  }
};

// --- selection window ---------------------------------------------------------

TEST_F(DialogTest, SelectionWindowOffersOneLinePerRecordAndReturnsTheChosenOne) {
  const Strings lines{"  101 first", "  102 second", "  103 third"};
  at([&] {
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->title(), "KORVALIN SPECTRA");
    EXPECT_EQ(dialog()->rect().x1, 10);
    EXPECT_EQ(dialog()->rect().y1, 15);
    EXPECT_EQ(dialog()->width(), 530);
    EXPECT_EQ(dialog()->height(), 190);
    auto* list = control<ui::ListBox>(310);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->items().items(), lines);
    EXPECT_EQ(list->selected(), 0) << "the first line starts selected";
    EXPECT_NE(dialog()->find(1000), nullptr);
  });
  keys({"down", "enter"});
  EXPECT_EQ(spectrum::choose_library_spectrum(lines), 1);

  fresh_input();
  // The selection is moved before the cancel, so a result of 1 would show that esc had taken the
  // selected line.
  keys({"down", "esc"});
  EXPECT_EQ(spectrum::choose_library_spectrum(lines), std::nullopt);

  fresh_input();
  // The point is worked out inside the check because the list box exists only while the window is
  // open. Two clicks on the same spot make the double click, with no enter needed.
  at([&] {
    auto [x, y] = line_point(control<ui::ListBox>(310), 2);
    display.push_click(x, y);
    display.push_click(x, y);
  });
  EXPECT_EQ(spectrum::choose_library_spectrum(lines), 2) << "a double click takes the line";
  EXPECT_TRUE(messages.texts().empty());

  // Nothing to choose: reported, and nothing loaded rather than an empty spectrum.
  fresh_input();
  // This check runs if a window opens and asks for input, and then fails the test.
  at([&] { ADD_FAILURE() << "no window opens"; });
  EXPECT_EQ(spectrum::choose_library_spectrum({}), std::nullopt);
  EXPECT_EQ(messages.texts(), Strings{"The file holds no spectrum!"});
}

TEST_F(DialogTest, TrelmRecordChosenInTheWindowIsReadAndItsPageShown) {
  const std::string lib = dir.write_bytes("LIB.SPL", trelm_library().b);
  // The configured type decides which reader File/Open uses, so it is set before the menu is
  // opened.
  config.spectrum_type = model::type_trelm;
  keys({"alt+f", "o"});
  type(lib);
  keys({"enter"});
  at([&] {
    auto* list = control<ui::ListBox>(310);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->items().items(), (Strings{"  101           Fe target, first run  14.1 MeV    30 Deg",
                                              "  102                      Cu target   2.5 MeV    90 Deg"}));
  });
  keys({"down", "enter"});
  at([&] {
    // The second record holds the counts 3 and 3, hence length 2, sum 6, and 3 for both maximum
    // and minimum. Energy and angle are printed as numbers with their units.
    expect_shown({{24, "LIB.SPL", true},
                  {42, "Cu target"},
                  {62, "IRUN= 102"},
                  {74, "NEUTRON ENERGY:"},
                  {86, "   2.5 MeV"},
                  {98, "ANGULAR POS. :"},
                  {110, "    90 Deg"},
                  {122, "MONITOR:3 k"},
                  {140, "CALIBRATION:"},
                  {152, "NO ENERGY"},
                  {164, "NO WIDTH"},
                  {182, "LENGTH:    2 CH"},
                  {194, "SUM:          6"},
                  {206, "MAX:          3"},
                  {218, "MIN:          3"}});
  });
  run();
  EXPECT_EQ(spec.type, model::type_trelm);
  EXPECT_EQ(spec.channels, 2);
  EXPECT_EQ(spec.counts[0], 3u);
  EXPECT_EQ(spec.header.tag_number(), 102);
  // The title keeps the energy, angle and monitor texts at their stored width of six characters,
  // trailing blanks included, while the page above formats the values afresh.
  EXPECT_EQ(spec.title, "IRUN=   102\nCu target2.5   MEV 90    DEG 3     K MONITOR");

  // Cancel in the window of another library keeps the spectrum, its name and its page.
  const std::string other = dir.write_bytes("OTHER.SPL", trelm_library().b);
  // A region over both channels serves as a probe: reading a spectrum without a ROI file empties
  // the table, so a region that survives shows that the cancelled open replaced nothing.
  ASSERT_TRUE(model::roi_insert(spec.rois, 0, 1));
  // Taken after the first run has drawn the page and before the second starts, so it is the
  // picture that cancelling must preserve.
  const std::vector<std::uint8_t> shown = panel();
  fresh_input();
  keys({"alt+f", "o"});
  type(other);
  keys({"enter", "esc"});
  run();
  EXPECT_EQ(spec.display_name, "LIB.SPL");
  EXPECT_EQ(spec.header.tag_number(), 102);
  EXPECT_TRUE(spec.rois.entries[0].used());
  EXPECT_EQ(panel(), shown);
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(DialogTest, MultiAdcPageIsDrawnWhenReadButNotWhenPaging) {
  const std::string hpc = dir.write_bytes("RUN.HPC", multiadc_file().b);
  config.spectrum_type = model::type_multiadc;
  keys({"alt+f", "o"});
  type(hpc);
  keys({"enter"});
  at([&] {
    auto* list = control<ui::ListBox>(310);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->items().items(), (Strings{"Ge detector A", "Ge detector B"}));
  });
  keys({"down", "enter"});
  // Declared outside the checks because one fills it and a later one reads it. Both hold it by
  // reference, so it has to live until run() returns.
  std::vector<std::uint8_t> shown;
  at([&] {
    // The file stores times in hundredths of a second, so 360000 and 365000 appear as 3600 and
    // 3650 sec. Two counts of 3 among 2048 channels give sum 6 and maximum 3, and the remaining
    // zeros make the minimum 0.
    expect_shown({{24, "RUN.HPC", true},
                  {42, "Ge detector B", true},
                  {62, "MCA #2", true},
                  {74, "Tag No=7"},
                  {86, "MCA Mode: PHA+"},
                  {104, "COLLECTED AT"},
                  {116, "05:06:07"},
                  {128, "03-04-1998"},
                  {146, " ELAPSED TIME"},
                  {158, "Live=3600 sec"},
                  {170, "True=3650 sec"},
                  {182, "Length= 2k"},
                  {200, "LENGTH: 2048 CH"},
                  {212, "SUM:          6"},
                  {224, "MAX:          3"},
                  {236, "MIN:          0"}});
    // Paging draws nothing for this page: the panel keeps what it shows.
    platform::set_fill_style(platform::screen(), platform::FillStyle::solid, platform::colour::blue);
    // The bar is something the page itself does not draw. The copy is taken with the bar in place,
    // so equal pixels after pgdn mean that the page was not drawn over it.
    platform::bar(platform::screen(), layout::panel_left + 1, 30, layout::X - 1, 40);
    shown = panel();
  });
  keys({"pgdn"});
  at([&] { EXPECT_EQ(panel(), shown); });
  run();
  EXPECT_EQ(spec.channels, 2048);
  EXPECT_EQ(spec.title, "Ge detector B");
}

// --- M2D parameter dialog ------------------------------------------------------

constexpr int description_code = 401, date_code = 402, time_code = 403, clock_code = 404, x_code = 405,
              type_code = 500;

TEST_F(DialogTest, M2dDialogShowsARawFilesParametersAndReadsWithTheEditedOnes) {
  // 8192 bytes without a header: 2048 unsigned long integers (value = channel).
  FileBytes raw(8192);
  // 2048 values of 4 bytes fill the 8192 bytes exactly, which is where the X dimension of 2048
  // offered by the dialog comes from.
  for (std::uint32_t c = 0; c < 2048; ++c) raw.u32(4 * c, c);
  const std::string path = dir.write_bytes("RAW.DAT", raw.b);
  config.spectrum_type = model::type_m2d;
  keys({"alt+f", "o"});
  type(path);
  keys({"enter"});
  at([&] {
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->title(), "PARAMETERS FOR M2D SPECTRUM");
    EXPECT_EQ(dialog()->rect().x1, 10);
    EXPECT_EQ(dialog()->rect().y1, 15);
    EXPECT_EQ(dialog()->width(), 420);
    EXPECT_EQ(dialog()->height(), 190);
    // With no header to read, the description, date and time show placeholder texts and the clock
    // time is 0.
    const std::pair<int, const char*> fields[] = {{description_code, "No description"},
                                                  {date_code, "mm/dd/yy"},
                                                  {time_code, "hh:mm:ss"},
                                                  {clock_code, "0"},
                                                  {x_code, "2048"}};
    for (const auto& [code, text] : fields) {
      auto* field = control<ui::EditField>(code);
      ASSERT_NE(field, nullptr) << code;
      EXPECT_EQ(field->content(), text) << code;
    }
    EXPECT_EQ(control<ui::EditField>(description_code)->label(), "Description:    ");
    EXPECT_EQ(control<ui::EditField>(clock_code)->label(), "Clock time [ms]:");
    auto* type_list = control<ui::DropDown>(type_code);
    ASSERT_NE(type_list, nullptr);
    EXPECT_EQ(type_list->selected(), 4);
    EXPECT_EQ(type_list->entries().get(4), "Unsigned long integer      ");
  });
  // X dimension 100, data type 3 (unsigned words).
  keys({"tab", "tab", "tab", "tab"});
  type("100");
  keys({"tab", "up", "up", "enter"});
  at([&] {
    // 100 words cover the first 50 long integers, each read as its value followed by 0. The sum is
    // 0 + 1 + ... + 49 = 1225, the maximum 49 and the minimum 0. Rows 122 and 134, where a
    // header's time and date would stand, are left out of the list.
    expect_shown({{24, "RAW.DAT", true},
                  {42, "No description"},
                  {68, " ELAPSED TIME"},
                  {80, "Live=0 sec"},
                  {92, "True=0 sec"},
                  {110, "COLLECTED AT"},
                  {152, "LENGTH:  100 CH"},
                  {164, "SUM:       1225"},
                  {176, "MAX:         49"},
                  {188, "MIN:          0"}});
  });
  run();
  EXPECT_EQ(spec.type, model::type_m2d);
  EXPECT_EQ(spec.channels, 100);
  // Each long integer c reads as the words c and 0.
  EXPECT_EQ(spec.counts[4], 2u);
  EXPECT_EQ(spec.counts[5], 0u);
  EXPECT_EQ(spec.counts[98], 49u);
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(DialogTest, M2dHeaderFileShowsItsCountersAndClockTime) {
  FileBytes f;
  // The header takes 256 bytes, with the clock time at 90, twelve 4-byte counters from 94 and the
  // channel count at 144. The counts 10, 20, 30 and 40 follow it and give sum 100, maximum 40 and
  // minimum 10.
  f.text(0, "M2D").text(12, "Beam run 4").text(64, "07/14/97").text(76, "13:45:10").u32(90, 12345);
  for (std::size_t k = 0; k < 12; ++k) f.u32(94 + 4 * k, static_cast<std::uint32_t>(100 * k));
  f.i16(142, 5).u16(144, 4).u16(148, 0);
  for (std::size_t c = 0; c < 4; ++c) f.u32(256 + 4 * c, static_cast<std::uint32_t>(10 * (c + 1)));
  const std::string path = dir.write_bytes("BEAM.DAT", f.b);
  config.spectrum_type = model::type_m2d;
  keys({"alt+f", "o"});
  type(path);
  keys({"enter"});
  at([&] { EXPECT_EQ(control<ui::EditField>(clock_code)->content(), "12345"); });
  // A file with a header goes through the dialog as well; enter accepts its values unchanged.
  keys({"enter"});
  at([&] {
    // The clock time of 12345 ms appears as 12 whole seconds for both live and true time, and the
    // two-digit year 97 is written out as 1997.
    std::vector<ShownLine> lines = {{24, "BEAM.DAT", true}, {42, "Beam run 4"},    {68, " ELAPSED TIME"},
                                    {80, "Live=12 sec"},    {92, "True=12 sec"},   {110, "COLLECTED AT"},
                                    {122, "13:45:10"},      {134, "07-14-1997"},   {146, "COUNTERS"}};
    // The counters occupy rows 158 to 290 in steps of 12, and the statistics start 18 below the
    // last one, at 308. Each number is right-aligned in 14 characters, which fits the 16-byte
    // buffer with its end mark.
    for (int k = 0; k < 12; ++k) {
      char counter[16];
      std::snprintf(counter, sizeof counter, "%14d", 100 * k);
      lines.push_back({158 + 12 * k, counter});
    }
    lines.push_back({308, "LENGTH:    4 CH"});
    lines.push_back({320, "SUM:        100"});
    lines.push_back({332, "MAX:         40"});
    lines.push_back({344, "MIN:         10"});
    expect_shown(lines);
    save_picture("header_page_m2d");
  });
  run();
  EXPECT_EQ(spec.channels, 4);
  EXPECT_EQ(spec.title, "Beam run 4");
}

TEST_F(DialogTest, M2dValuesTheHeaderCannotKeepAreReportedAndTheDialogStaysOpen) {
  FileBytes raw(64);
  const spectrum::M2dParameters original = spectrum::m2d_parameters(raw.b);
  struct Case {
    int code;
    const char* text;
    const char* message;
  };
  // The limits come from the width of the header fields: 65536 is one more than 16 bits hold and
  // 4294967296 one more than 32 bits hold. A clock time must also be a whole number, so 1.5 is
  // refused.
  const Case cases[] = {
      {x_code, "0", "Invalid X dimension!\n(1 to 65535 channels)"},
      {x_code, "65536", "Invalid X dimension!\n(1 to 65535 channels)"},
      {clock_code, "-5", "Invalid clock time!\n(0 to 4294967295 ms)"},
      {clock_code, "1.5", "Invalid clock time!\n(0 to 4294967295 ms)"},
      {clock_code, "4294967296", "Invalid clock time!\n(0 to 4294967295 ms)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    messages.clear();
    fresh_input();
    // The clock field is fourth in tab order and the X dimension fifth, counted from the
    // description, which has the focus at the start.
    const int tabs = c.code == clock_code ? 3 : 4;
    for (int i = 0; i < tabs; ++i) keys({"tab"});
    type(c.text);
    keys({"enter"});
    // Runs after the refused enter: the dialog must still be open with the focus on the field at
    // fault. The esc that follows ends it, so the call returns false and p must still equal the
    // original.
    at([&] {
      ASSERT_NE(dialog(), nullptr) << "still open";
      EXPECT_EQ(dialog()->focused(), dialog()->find(c.code));
    });
    keys({"esc"});
    spectrum::M2dParameters p = original;
    EXPECT_FALSE(spectrum::m2d_parameter_dialog(p));
    EXPECT_EQ(messages.texts(), Strings{c.message});
    EXPECT_EQ(p.x_dimension, original.x_dimension);
    EXPECT_EQ(p.clock_ms, original.clock_ms);
  }

  // The largest values the header keeps are taken; a stored data type outside
  // 1..10 is shown as type 5.
  messages.clear();
  fresh_input();
  spectrum::M2dParameters p = original;
  // Accepting the dialog stores the type it shows, so the 12 set here comes back as 5 although the
  // list was not touched.
  p.data_type = 12;
  at([&] { EXPECT_EQ(control<ui::DropDown>(type_code)->selected(), 4); });
  keys({"tab", "tab", "tab"});
  type("4294967295");
  keys({"tab"});
  type("65535");
  keys({"enter"});
  EXPECT_TRUE(spectrum::m2d_parameter_dialog(p));
  EXPECT_EQ(p.clock_ms, 4294967295u);
  EXPECT_EQ(p.x_dimension, 65535);
  EXPECT_EQ(p.data_type, 5);
  EXPECT_TRUE(messages.texts().empty());
}

}  // namespace
}  // namespace command_testing
