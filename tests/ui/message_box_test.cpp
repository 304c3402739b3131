// Message boxes and the report_message handler that shows them.
#include "ui/message_box.h"

#include "platform/png_writer.h"
#include "ui/builders.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using namespace ui;

// The expected sizes follow two sums. The width is the longest line or title times 8 plus 60, but
// at least 200. The height is 75 plus 20 for each line shown, so one line gives 95, two give 115,
// and five or more stay at 175.
TEST(MessageBoxSize, HeightFollowsTheLinesAndWidthTheLongestTextWithinTheScreen) {
  struct Case {
    const char* name;
    std::string title, text;
    int width, height;
  } cases[] = {
      {"short text keeps 200", "ERROR", "Oops!", 200, 95},
      {"two lines", "ERROR", "a\nb", 200, 115},
      {"five lines", "ERROR", "1\n2\n3\n4\n5", 200, 175},
      {"six lines show five", "ERROR", "1\n2\n3\n4\n5\n6", 200, 175},
      {"a long line", "WARNING", std::string(30, 'x'), 30 * 8 + 60, 95},
      {"a long title", std::string(25, 'T'), "x", 25 * 8 + 60, 95},
      // 67 characters fill the widest box (the screen width - 40): a longer line
      // without a break is shortened to them in its middle.
      {"at most the screen width - 40", "ERROR", std::string(200, 'x'), 67 * 8 + 60, 95},
      {"a long path wraps after its slashes", "ERROR", "File '/" + std::string(40, 'd') + "/" + std::string(40, 'e') + ".chn'",
       48 * 8 + 60, 115},  // "File '/ddd.../" on the first line
      {"no text: the unknown error", "", "", 25 * 8 + 60, 95},
  };
  for (const Case& c : cases) {
    // The rectangle is worked out from the texts alone, so no box has to be opened here and a
    // plain TEST without the fixture is enough.
    const Box b = message_box_rect(c.title, c.text);
    EXPECT_EQ(b.width(), c.width) << c.name;
    EXPECT_EQ(b.height(), c.height) << c.name;
    // The box is centred on a 640 x 480 screen with integer division: a box of 200 x 95 starts at
    // x 220 and at y 192, the half of 385 being rounded down.
    EXPECT_EQ(b.x1, (640 - c.width) / 2) << c.name;
    EXPECT_EQ(b.y1, (480 - c.height) / 2) << c.name;
  }
}

// The codes are written as plain numbers, which pins the values that callers compare with: 1 Ok, 2
// Yes, 3 No, 4 Abort, 5 Retry, 6 Ignore and 7 Cancel.
TEST(MessageBoxLayout, StylesGiveTheirButtonsCentredInARow) {
  struct Case {
    int style;
    std::vector<int> codes;
    std::vector<std::string> texts;
  } cases[] = {
      {mb_style_ok, {1}, {"Ok"}},
      {mb_style_yes_no, {2, 3}, {"Yes", "No"}},
      {mb_style_abort_retry_ignore, {4, 5, 6}, {"Abort", "Retry", "Ignore"}},
      {mb_style_ok_cancel, {1, 7}, {"Ok", "Cancel"}},
      {mb_style_yes_no_cancel, {2, 3, 7}, {"Yes", "No", "Cancel"}},
      {mb_style_retry_cancel, {5, 7}, {"Retry", "Cancel"}},
  };
  for (const Case& c : cases) {
    MessageBox box("ERROR", "Something", c.style, 272);
    EXPECT_EQ(box.buttons(), c.codes) << c.style;
    std::vector<Control*> buttons;
    // The message lines are controls of the box too, so the static texts are left out to get the
    // buttons alone, in the order they were inserted.
    for (const auto& ctl : box.controls())
      if (ctl->kind() != kind_static_text) buttons.push_back(ctl.get());
    // This has to stop the test on a mismatch, because the loop below indexes the buttons, codes
    // and texts with the same i.
    ASSERT_EQ(buttons.size(), c.codes.size());
    const int n = static_cast<int>(buttons.size());
    // Buttons are 56 wide with gaps of 15, so each starts 71 after the one before. Yes and No take
    // 127 in all: in a box 200 wide they start at 36 and 107. Three buttons take 198 and leave
    // only 1 free at the left.
    const int total = n * 56 + (n - 1) * 15;
    for (int i = 0; i < n; ++i) {
      const Box r = buttons[static_cast<std::size_t>(i)]->rect();
      EXPECT_EQ(buttons[static_cast<std::size_t>(i)]->text(), c.texts[static_cast<std::size_t>(i)]);
      EXPECT_EQ(r.width(), 56);
      EXPECT_EQ(r.x1, (box.width() - total) / 2 + i * 71);
      EXPECT_EQ(r.y1, box.height() - 34);
      EXPECT_EQ(r.y2, box.height() - 17);
    }
    // Only the codes for Ok and Cancel get the special button kinds; the rest are push buttons.
    // With the Ok style the single button is both front and back, which is why the check of the
    // last one must allow for Ok as well.
    EXPECT_EQ(buttons.front()->kind(), c.codes.front() == mb_ok ? kind_ok_button : kind_push_button);
    EXPECT_EQ(buttons.back()->kind(), c.codes.back() == mb_cancel ? kind_cancel_button
                                      : c.codes.back() == mb_ok  ? kind_ok_button
                                                                 : kind_push_button);
  }
}

// Long paths in messages stay readable: wrapped after a "/" or at a blank, and
// when five lines would not hold them, shortened in the middle so that the file
// name itself is seen.
TEST_F(UiTest, LongPathsAreWrappedOrShortenedInTheMiddle) {
  // The directory has 77 characters and the file name 39, so the whole path of 117 cannot stand on
  // one line of 67.
  const std::string dir = "/work/measurements/2026/december/low-level-laboratory/detector-3/calibrations";
  const std::string path = dir + "/eu152_source_distance_25cm_run_0042.chn";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  // In the first case "File '" and the path up to "laboratory/" make 60 characters, and
  // "detector-3/" would make 71, so the line breaks before it. In the last case each numbered path
  // needs two lines, which with "3" and "4" makes six. The paths are therefore shortened instead,
  // to exactly 67 characters each.
  const Case cases[] = {
      {"the overwrite question", "File '" + path + "'\nalready exists. Overwrite it?",
       {"File '/work/measurements/2026/december/low-level-laboratory/",
        "detector-3/calibrations/eu152_source_distance_25cm_run_0042.chn'", "already exists. Overwrite it?"}},
      {"a message of blanks and words", "Cannot write file '" + path + "'!",
       {"Cannot write file '/work/measurements/2026/december/", "low-level-laboratory/detector-3/calibrations/",
        "eu152_source_distance_25cm_run_0042.chn'!"}},
      {"too long for five lines: the middle goes",
       "1 " + path + "\n2 " + path + "\n3\n4",
       {"1 /work/measurements/...ons/eu152_source_distance_25cm_run_0042.chn",
        "2 /work/measurements/...ons/eu152_source_distance_25cm_run_0042.chn", "3", "4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBox box("WARNING", c.text, mb_style_yes_no, 272);
    EXPECT_EQ(box.lines(), c.lines);
    for (const std::string& l : box.lines()) EXPECT_LE(l.size(), 67u) << l;
    // The end of the file name must survive on some line whichever way the text was fitted, since
    // it tells the user which file is meant.
    bool name_seen = false;
    for (const std::string& l : box.lines()) name_seen = name_seen || l.find("run_0042.chn") != std::string::npos;
    EXPECT_TRUE(name_seen);
  }
  // The action is queued ahead of the "y", so the picture is taken while the box is open and
  // before the key closes it.
  display.push_action([] { platform::write_png(screen_picture("message_long_path"), platform::screen()); });
  keys({"y"});
  EXPECT_EQ(message_box("WARNING", "File '" + path + "'\nalready exists. Overwrite it?", mb_style_yes_no, 272), mb_yes);
}

TEST_F(UiTest, ASixLineMessageShowsFiveLines) {
  MessageBox box("ERROR", "one\ntwo\nthree\nfour\nfive\nsix", mb_style_ok, 272);
  EXPECT_EQ(box.lines(), (std::vector<std::string>{"one", "two", "three", "four", "five"}));
  std::vector<std::string> shown;
  for (const auto& c : box.controls())
    if (c->kind() == kind_static_text) {
      shown.push_back(c->text());
      // The text lines span the box from 30 at the left to 31 short of its width, whatever their
      // own length.
      EXPECT_EQ(c->rect().x1, 30);
      EXPECT_EQ(c->rect().x2, box.width() - 31);
    }
  EXPECT_EQ(shown, box.lines());
  // The text controls come first in the list, in line order, so index 4 is the fifth line. Lines
  // are 20 apart from 35 on, which puts it at 115.
  EXPECT_EQ(box.controls()[4]->rect().y1, 35 + 4 * 20);
}

// Esc has no fixed answer: it gives Ok, No, Cancel or Abort, depending on the buttons of the
// style.
TEST_F(UiTest, TheAnswerIsTheCodeOfTheButtonThatClosedTheBox) {
  struct Case {
    const char* name;
    int style;
    std::vector<const char*> keys;
    int expected;
  } cases[] = {
      {"Enter on Ok", mb_style_ok, {"enter"}, mb_ok},
      {"Esc on Ok", mb_style_ok, {"esc"}, mb_ok},
      {"Enter takes the first button", mb_style_yes_no, {"enter"}, mb_yes},
      {"Tab then Enter", mb_style_yes_no, {"tab", "enter"}, mb_no},
      {"Esc is No", mb_style_yes_no, {"esc"}, mb_no},
      {"Esc is Cancel", mb_style_yes_no_cancel, {"esc"}, mb_cancel},
      {"the letter of a button", mb_style_yes_no_cancel, {"n"}, mb_no},
      {"Space on Retry", mb_style_retry_cancel, {"space"}, mb_retry},
      {"Esc is Abort", mb_style_abort_retry_ignore, {"esc"}, mb_abort},
      {"I for Ignore", mb_style_abort_retry_ignore, {"i"}, mb_ignore},
  };
  for (const Case& c : cases) {
    // The keys must be queued before the call, because message_box returns only when the box has
    // been answered.
    for (const char* k : c.keys) keys({k});
    EXPECT_EQ(message_box("Q", "Question?", c.style), c.expected) << c.name;
  }
  EXPECT_EQ(display.beep_count(), static_cast<int>(std::size(cases))) << "every box beeps when it opens";
}

TEST_F(UiTest, ClickingAButtonAnswers) {
  const Box b = message_box_rect("WARNING", "Overwrite?");
  // Yes and No, 56 wide and 15 apart, centred: No is the second.
  const int total = 2 * 56 + 15;
  // The second button starts 71 after the first, and 20 more lands inside its width of 56. For
  // this box of 200 at x 220 that is 220 + 36 + 71 + 20 = 347. The height y2 - 25 lies within the
  // button row.
  const int no_x = b.x1 + (b.width() - total) / 2 + 71 + 20;
  display.push_click(no_x, b.y2 - 25);
  EXPECT_EQ(message_box("WARNING", "Overwrite?", mb_style_yes_no), mb_no);
}

TEST_F(UiTest, ReportMessageShowsEachKindWithItsCaptionAndButtons) {
  install_message_box_handler(display);
  struct Case {
    int kind;
    const char* caption;
    const char* key;
    int answer;
    // Only the retry kind has a second result to check. The kind 7 stands for an unknown one,
    // which is shown as an error.
    int retry;
  } cases[] = {
      {platform::message_error, "ERROR", "enter", platform::button_ok, 0},
      {7, "ERROR", "enter", platform::button_ok, 0},
      {platform::message_warning, "WARNING", "enter", platform::button_ok, 0},
      {platform::message_information, "Information", "enter", platform::button_ok, 0},
      {platform::message_retry, "Error", "enter", platform::button_retry, 1},
      {platform::message_retry, "Error", "esc", platform::button_cancel, 0},
  };
  for (const Case& c : cases) {
    std::string title;
    int topic = 0;
    std::size_t buttons = 0;
    // The action runs inside report_message, while the box is the top window, and copies out what
    // is gone once the box closes. A failed ASSERT leaves only the lambda; the title then stays
    // empty and the checks after the call fail as well.
    display.push_action([&] {
      auto* box = dynamic_cast<MessageBox*>(top_window());
      ASSERT_NE(box, nullptr);
      title = box->title();
      topic = help_context();
      buttons = box->buttons().size();
    });
    keys({c.key});
    EXPECT_EQ(platform::report_message(c.kind, "Printer is OFF-LINE", 272), c.answer) << c.caption;
    EXPECT_EQ(title, c.caption);
    EXPECT_EQ(topic, 272) << "the box's topic is current while it is open";
    EXPECT_EQ(buttons, c.kind == platform::message_retry ? 2u : 1u);
    if (c.kind == platform::message_retry) {
      EXPECT_EQ(platform::retry_answer(), c.retry);
    }
  }
  // The handler is installed outside the fixture's own members, so it is taken out again here and
  // does not stay set for later tests.
  platform::set_message_handler(nullptr);
  EXPECT_EQ(open_window_count(), 0);
  // The centre of the screen was under the box, so blue shows that the background was put back.
  EXPECT_EQ(pixel(320, 240), platform::colour::blue);
}

TEST_F(UiTest, WithoutADisplayTheMessageGoesToTheConsole) {
  platform::attach_display(nullptr);
  testing::internal::CaptureStderr();
  // Without a display nothing can be asked, and the answer is Ok even for a Yes/No box. A caller
  // that compares with mb_yes therefore takes it as not confirmed.
  EXPECT_EQ(message_box("WARNING", "No display yet", mb_style_yes_no), mb_ok);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nWARNING: No display yet\nPress any key to continue...\n");
}

}  // namespace
}  // namespace ui_test
