// Pictures of the toolkit's screens for people to look at (written as PNG into
// the "screens" folder beside the test programs), each with a few checks that
// the picture shows what it should.
#include <fstream>

#include "platform/png_writer.h"
#include "support/temp_dir.h"
#include "ui/builders.h"
#include "ui/message_box.h"
#include "ui/text_viewer.h"
#include "ui/two_list_dialog.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using namespace ui;

// The input for the whole run is queued first and d.run() then works through it in order: picture,
// tabs, focus check, F4, second picture, Esc. The checks at the end look at what a cancelled
// dialog leaves behind.
TEST_F(UiTest, GalleryOfEveryControlKind) {
  Dialog d(100, 40, 30, 600, 430, "CONTROL GALLERY");
  // The close button is placed from the right edge, so it stays in the corner if the dialog's
  // width is changed.
  const int w = d.width();
  d.insert(create_button(kind_close_button, "", w - 19, 4, w - 6, 16, 1000));
  d.insert(create_button(kind_static_text, "Static text line (kind 1)", 15, 25, 250, 38, 1000));
  d.insert(create_button(kind_heading, "Heading (kind 2)", 270, 25, 545, 40, 1000));

  std::string sample = "sample#001";
  double weight = 1.5;
  std::int16_t count = 42;
  const FieldData sample_data = FieldData::text(sample, 100);
  const FieldData weight_data = FieldData::real(weight);
  const FieldData count_data = FieldData::int16(count);
  // The read-only option belongs to the field data, while the "Disabled:" field below uses
  // ordinary data and is switched off by the last argument of create_edit_field.
  FieldData read_only = FieldData::text(sample, 100, field_option::read_only);
  d.insert(create_edit_field("Sample code:", 15, 50, 250, 65, 1000, &sample_data));
  d.insert(create_edit_field("Weight [g]:", 15, 70, 250, 85, 1000, &weight_data));
  d.insert(create_edit_field("Count:", 15, 90, 250, 105, 1000, &count_data));
  d.insert(create_edit_field("Disabled:", 15, 110, 250, 125, 1000, &weight_data, 1));
  d.insert(create_edit_field("Read-only:", 15, 130, 250, 145, 1000, &read_only));

  d.insert(create_button(kind_group_frame, "Time unit", 270, 50, 545, 95, 1000));
  int unit = 2;
  // Only the first radio button is given the start value and the 4; the others pass 0 for both and
  // are tied to it by link_radio_buttons. All of them point to the same variable, so the group has
  // one value.
  CheckBox* first = d.add(create_check_box(285, 68, "sec", CheckBox::style_radio, &unit, unit, 4, 1000));
  int x = 345;
  for (const char* t : {"min", "hour", "day"}) {
    CheckBox* r = d.add(create_check_box(x, 68, t, CheckBox::style_radio, &unit, 0, 0, 1000));
    link_radio_buttons(first, r);
    x += 60;
  }
  // Each check box has a variable of its own, unlike the radio buttons above. The third is on but
  // disabled, so the picture shows a mark in that state too.
  int on = 1, off = 0, grey = 1;
  d.insert(create_check_box(285, 105, "Q list of nuclides", CheckBox::style_check, &on, on, 0, 1000));
  d.insert(create_check_box(285, 122, "Escape peaks", CheckBox::style_check, &off, off, 0, 1000));
  d.insert(create_check_box(285, 139, "HalfLife filtering", CheckBox::style_check, &grey, grey, 0, 1000, 1));

  // Twenty lines are more than the 90 pixels of the notes field can show, so the picture has a
  // field with text beyond its edge.
  GSheet comments;
  for (int i = 1; i <= 20; ++i) comments.append("Comment line " + std::to_string(i));
  const FieldData comment_data = FieldData::lines(comments, 60);
  d.insert(create_edit_field("Notes:", 15, 160, 250, 250, 1000, &comment_data));

  ListBox* list = d.add(create_list_box(270, 160, 400, 300, ListBox::style_markable, 310));
  // The leading blanks right-align the mass numbers in four columns, so that the element symbols
  // stand below each other.
  for (const char* n : {"  60Co", " 137Cs", " 152Eu", "  22Na", " 133Ba", " 241Am", "  57Co", " 109Cd", " 110mAg",
                        "  54Mn", "  65Zn", "  88Y", " 113Sn", " 139Ce", " 203Hg"})
    add_line(*list, n);
  // The marks and the selection are put on different lines, so that the picture shows both looks
  // side by side.
  list->set_mark(1, true);
  list->set_mark(3, true);
  list->select(2);
  // The scroll bar is given the list it belongs to, so the list must exist first. It spans the
  // same height, from 160 to 300.
  d.insert(create_scroll_bar(410, 160, 421, 300, 1000, list));

  GSheet kinds;
  kinds.append("Sampo90 spectrum *.SPE");
  kinds.append("ASCII spectrum *.ASC");
  d.insert(create_drop_down("Format:", 15, 260, 250, 275, 500, kinds, 0));

  d.insert(create_button(kind_push_button, "Push", 440, 160, 540, 177, 1000));
  d.insert(create_button(kind_push_button, "Disabled", 440, 185, 540, 202, 1000, 1));
  d.insert(create_button(kind_ok_button, "", 440, 340, 540, 357, 1000));
  d.insert(create_button(kind_cancel_button, "", 440, 365, 540, 382, 1000));

  display.push_shot(screen_picture("gallery"));
  // Tab from the close button to the drop-down (13 focusable controls on) and open it.
  for (int i = 0; i < 13; ++i) keys({"tab"});
  // This check runs inside d.run(), after the tabs. Adding or removing a control that takes the
  // focus ahead of the drop-down shifts the count of 13, and it fails here rather than leaving a
  // picture of the wrong control.
  display.push_action([&] {
    ASSERT_NE(d.focused(), nullptr);
    EXPECT_EQ(d.focused()->kind(), kind_drop_down);
  });
  keys({"f4"});
  display.push_shot(screen_picture("gallery_drop_down_open"));
  // The first Esc closes the open list and the second cancels the dialog.
  keys({"esc", "esc"});
  EXPECT_EQ(d.run(), dialog_cancelled);
  EXPECT_EQ(display.shots_written().size(), 2u);
  // Cancelled: the variables are untouched and the screen is as before.
  EXPECT_EQ(unit, 2);
  // The point lies inside the area the dialog covered, so blue means that the screen below was
  // restored.
  EXPECT_EQ(pixel(300, 200), platform::colour::blue);
}

TEST_F(UiTest, PictureOfAFieldThatFailedItsCheck) {
  double flux = 1e6, ratio = 100;
  Dialog d(253, 50, 15, 540, 245, "MEASUREMENT PARAMETERS");
  // The field data is bound to the two variables, which is how the dialog would hand over new
  // values if it were accepted.
  const FieldData fd = FieldData::real(flux), rd = FieldData::real(ratio);
  d.insert(create_edit_field("Flux  [1/cm2s]:", 10, 25, 220, 40, 1000, &fd));
  d.insert(create_edit_field("Flux ratio (f):", 10, 45, 220, 60, 1000, &rd));
  d.insert(create_button(kind_ok_button, "", 150, 190, 230, 207, 1000));
  d.insert(create_button(kind_cancel_button, "", 260, 190, 340, 207, 1000));
  // The text goes into the first field, which has the focus at the start. Being no number, it
  // cannot be taken over as a flux.
  type("abc");
  keys({"tab", "enter"});
  display.push_shot(screen_picture("field_check_failed"));
  keys({"esc"});
  EXPECT_EQ(d.run(), dialog_cancelled);
  // The exact comparison of doubles is fine because the value must not have been written at all.
  EXPECT_EQ(flux, 1e6);
}

// Six boxes are opened, five through the handler and one directly, and each must give one picture
// and one beep.
TEST_F(UiTest, PicturesOfEachMessageBoxKind) {
  struct Case {
    const char* name;
    int kind;
    const char* text;
  };
  const Case cases[] = {
      {"message_error", platform::message_error, "Cannot open file!\n(Probably locked by another application)"},
      {"message_warning", platform::message_warning, "Bad 'TEMP' or 'TMP' setting in AUTOEXEC.BAT!"},
      {"message_information", platform::message_information, "Nothing to report."},
      {"message_retry", platform::message_retry, "Printer is OFF-LINE"},
      {"message_six_lines", platform::message_error, "one\ntwo\nthree\nfour\nfive\nsix"},
  };
  for (const Case& c : cases) {
    // The picture is queued before the Esc, so it is taken while the box still stands.
    display.push_shot(screen_picture(c.name));
    keys({"esc"});
    // The handler is called directly, so it need not be installed and removed again as in the
    // report_message test.
    message_box_handler(c.kind, c.text, 272);
  }
  display.push_shot(screen_picture("message_question"));
  keys({"esc"});
  // A Yes/No question is asked through message_box itself, since the kinds above offer only Ok, or
  // Retry and Cancel.
  message_box("WARNING", "File '/data/run1.spe'\nalready exists. Overwrite it?", mb_style_yes_no, 272);
  EXPECT_EQ(display.shots_written().size(), 6u);
  EXPECT_EQ(display.beep_count(), 6);
}

TEST_F(UiTest, PictureOfTheFileDialogOnARealDirectory) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "calib");
  std::filesystem::create_directories(dir.path() / "spectra");
  // The names mix upper and lower case while the pattern is "*.spe", so the list shows that case
  // does not matter for the match. The sizes of 1, 12345 and 70000 bytes give figures of different
  // lengths.
  dir.write("RUN001.SPE", std::string(12345, 'x'));
  dir.write("run002.spe", std::string(1, 'x'));
  dir.write("notes.txt", "text");
  dir.write("Beach.SPE", std::string(70000, 'x'));
  GSheet kinds;
  kinds.append("SPE Sampo90 spectrum");
  kinds.append("ASC ASCII spectrum");
  std::string path;
  display.push_shot(screen_picture("file_dialog"));
  display.push_action([&] {
    auto* fd = dynamic_cast<FileDialog*>(top_window());
    ASSERT_NE(fd, nullptr);
    // The text file and the two directories must be missing from the file list, and the names come
    // sorted, although Beach.SPE was written last.
    EXPECT_EQ(fd->file_list()->items().items(), (std::vector<std::string>{"Beach.SPE", "RUN001.SPE", "run002.spe"}));
  });
  keys({"esc"});
  EXPECT_EQ(open_file_dialog("", path, dir.file("*.spe"), 12, 0, &kinds, 0, nullptr), 1);
  // Saving over a file asks first.
  fresh_input();
  type("RUN001.SPE");
  keys({"enter"});
  display.push_shot(screen_picture("file_dialog_overwrite"));
  // The "n" refuses to overwrite and returns to the file dialog, which is still open and needs the
  // Esc. The result is then 1, as for the cancelled open dialog above.
  keys({"n", "esc"});
  EXPECT_EQ(save_file_dialog("SPECIFY SPECTRUM FILE", path, dir.file("*.spe"), 12, file_option::ask_overwrite,
                             &kinds, 0, nullptr),
            1);
  EXPECT_EQ(display.shots_written().size(), 2u);
}

TEST_F(UiTest, PictureOfTheTextViewerOnALongFile) {
  testing_support::TempDir dir;
  std::string text;
  text += " Analysis result\r\n\r\n";
  // Counting from 1 keeps the divisions by i defined. With 400 lines the file is far longer than a
  // page in either mode.
  for (int i = 1; i <= 400; ++i) {
    char line[200];
    // Every seventh line gets the long tail, which brings it to 130 columns on a screen of 80. The
    // longest line takes about 130 bytes, so it fits the buffer of 200. The tab and the byte 241
    // test expansion and a character above 127.
    std::snprintf(line, sizeof line, " %4d  %9.3f keV\t%10.1f %c %6.1f   %s\r\n", i, 59.54 + i * 3.1, 1e5 / i, 241,
                  300.0 / i, i % 7 == 0 ? "60Co 137Cs 152Eu and a long tail of text that runs past the right edge of the screen" : "");
    text += line;
  }
  const std::string file = dir.write("report.txt", text);
  for (int mode : {text_mode_80x50, text_mode_80x25}) {
    // The keys move the cursor away from the corner and scroll a page before the picture, so that
    // it shows the viewer in use.
    keys({"down", "down", "right", "right", "right", "pgdn"});
    display.push_shot(screen_picture(mode == text_mode_80x50 ? "text_viewer_50" : "text_viewer_25"));
    keys({"esc"});
    EXPECT_EQ(view_text_file(mode, file, " Analysis result by Korvalin-PC", " Return ", " Report ",
                             " Press Esc or select Return to quit..."),
              view_done);
  }
  EXPECT_EQ(display.shots_written().size(), 2u);
}

TEST_F(UiTest, PictureOfTheTwoListDialog) {
  GSheet left, right;
  for (const char* n : {"  60Co", " 137Cs", " 152Eu", "  22Na"}) left.append(n);
  for (const char* n : {" 241Am", " 110mAg"}) right.append(n);
  // Tab goes to the button that moves entries and Space presses it, so the picture is taken after
  // a press and not of the start state.
  keys({"tab", "space", "down", "down", "space"});
  display.push_shot(screen_picture("two_list"));
  keys({"esc"});
  TwoListLayout layout{"Select nuclide range to analize", 252, 30, 30, 345, 210, "To analyze:", "To skip:"};
  EXPECT_EQ(two_list_dialog(layout, left, right), 1);
}

TEST_F(UiTest, PictureOfTheStatusLine) {
  // The status area is first filled with light grey, because show_status colours only the part its
  // text covers.
  platform::set_fill_style(platform::screen(), platform::FillStyle::solid, platform::colour::light_grey);
  platform::bar(platform::screen(), 0, 468, 512, 479);
  show_status("Reading Standard NAA Library...");
  // No window runs here to work off queued input, so the picture is written directly.
  platform::write_png(screen_picture("status_line"), platform::screen());
  EXPECT_EQ(pixel(2, 470), platform::colour::red);
}

}  // namespace
}  // namespace ui_test
