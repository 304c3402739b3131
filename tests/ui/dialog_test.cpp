// Windows, dialogs and the modal loop, driven by queued keys and clicks.
#include "ui/dialog.h"

#include "platform/report_message.h"
#include "ui/builders.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using namespace ui;
namespace col = platform::colour;

// --- windows ------------------------------------------------------------------

TEST(WindowSize, TooWideTooNarrowOrTooTallTakesTheMiddleHalf) {
  // A box includes both corner pixels, so its width is x2 - x1 + 1: 10 to 38 makes 29 pixels. Each
  // direction is judged by itself. A width that does not fit becomes 160 to 479 and a height that
  // does not fit becomes 120 to 359, while the other direction keeps its sorted values.
  struct Case {
    int x1, y1, x2, y2;
    Box expected;
  } cases[] = {
      {10, 10, 300, 200, {10, 10, 300, 200}},
      {300, 200, 10, 10, {10, 10, 300, 200}},       // corners sorted
      {-50, 10, 700, 200, {160, 10, 479, 200}},     // wider than the screen
      {10, 10, 38, 200, {160, 10, 479, 200}},       // 29 pixels wide
      {10, 10, 39, 200, {10, 10, 39, 200}},         // 30 pixels wide is enough
      {10, 0, 300, 480, {10, 120, 300, 359}},       // 481 pixels tall
      {10, 10, 300, 20, {10, 120, 300, 359}},       // 11 pixels tall
      {0, 0, 639, 479, {0, 0, 639, 479}},           // the whole screen fits
  };
  for (const Case& c : cases) {
    Window w(1, c.x1, c.y1, c.x2, c.y2, "T");
    EXPECT_EQ(w.rect(), c.expected) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
  }
}

// The three points are chosen by which window covers them: (50, 100) lies in A alone, (250, 250)
// in B alone and (150, 150) in both. Closing B must therefore bring back blue at one point and A's
// grey at another.
TEST_F(UiTest, WindowsPutBackTheScreenAndTheHelpTopicInStackOrder) {
  // A topic of its own before the first window, so that the last check can tell "put back" from
  // "left at A's 20".
  set_help_context(1);
  Window a(20, 10, 10, 200, 200, "A");
  Window b(30, 100, 100, 300, 300, "B");
  ASSERT_TRUE(a.open());
  EXPECT_EQ(help_context(), 20);
  EXPECT_EQ(pixel(50, 100), col::light_grey);
  ASSERT_TRUE(b.open());
  EXPECT_EQ(help_context(), 30);
  EXPECT_EQ(top_window(), &b);
  // The refused second open() must not leave a second entry on the stack. One close() for each
  // window has to be enough for the count to reach 0 at the end.
  EXPECT_FALSE(b.open()) << "an open window does not open twice";
  b.close();
  EXPECT_EQ(help_context(), 20);
  EXPECT_EQ(pixel(250, 250), col::blue);
  EXPECT_EQ(pixel(150, 150), col::light_grey) << "A shows again where B was";
  a.close();
  EXPECT_EQ(help_context(), 1);
  EXPECT_EQ(pixel(50, 100), col::blue);
  EXPECT_EQ(open_window_count(), 0);
}

TEST_F(UiTest, AnOverWideDialogIsShownOverTheMiddleHalfOfTheScreen) {
  // From -100 to 900 is 1001 pixels, so the dialog is moved to x 160 to 479. Its height fits and
  // stays at 50 to 300, which is why the checks below look along row 150.
  Dialog d(1, -100, 50, 900, 300, "WIDE");
  // The button's x of 20 counts from the moved corner: 160 + 20 = 180 on the screen, and not -100
  // + 20.
  d.insert(create_button(kind_ok_button, "", 20, 200, 100, 217, 1000));
  // run() does not return before the dialog has closed, so whatever must be seen while it is open
  // is queued as an action beforehand. Actions and keys are taken in the order they were queued.
  display.push_action([&] {
    EXPECT_EQ(pixel(159, 150), col::blue);
    EXPECT_EQ(pixel(160, 150), col::black) << "the frame at the quarter of the screen width";
    EXPECT_EQ(pixel(300, 150), col::light_grey);
    EXPECT_EQ(pixel(479, 150), col::black);
    EXPECT_EQ(pixel(480, 150), col::blue);
    EXPECT_EQ(d.find(1000)->screen_rect().x1, 180) << "controls are placed from the dialog's corner";
  });
  keys({"enter"});
  EXPECT_EQ(d.run(), dialog_accepted);
}

TEST_F(UiTest, TheWindowStackHoldsFiftyWindows) {
  std::vector<std::unique_ptr<Window>> windows;
  for (int i = 0; i < max_open_windows; ++i) {
    windows.push_back(std::make_unique<Window>(1, 10 + i, 10, 200 + i, 200, "W"));
    ASSERT_TRUE(windows.back()->open()) << i;
  }
  // This window has a valid size and overlaps none of the others, so a full stack is the reason
  // left for open() to fail.
  Window one_more(1, 300, 300, 400, 400, "X");
  EXPECT_FALSE(one_more.open());
  EXPECT_FALSE(one_more.is_open());
  // A dialog that cannot open says so on the console and counts as cancelled.
  Dialog d(1, 300, 300, 400, 400, "D");
  // A dialog without controls ends with dialog_empty, so one button is needed for run() to end
  // with dialog_cancelled here.
  d.insert(create_button(kind_ok_button, "", 10, 30, 60, 47, 1));
  platform::MessageRecorder rec;
  EXPECT_EQ(d.run(), dialog_cancelled);
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"Internal error 'uiwinstk'"});
  while (!windows.empty()) windows.pop_back();
  // The windows were destroyed from the newest back, without a call of close(). All fifty covered
  // this point, so blue here means that each of them put its piece of the screen back.
  EXPECT_EQ(pixel(100, 100), col::blue);
}

// --- the modal loop -------------------------------------------------------------

// A small dialog: a real field, a text field, a disabled field, a push button,
// a disabled button, OK and Cancel.
struct SampleDialog {
  // These variables must be declared before the FieldData members, which are bound to them during
  // construction in order of declaration. The fields in turn keep to the addresses of the
  // FieldData members, so a SampleDialog has to stay where it was built.
  double value = 1.5;
  std::string name = "abc";
  double locked = 7;
  // The 5 is the dialog's help topic, which the F1 test expects. The corner at (100, 100) is what
  // the controls' positions below count from: the push button at 210 to 290 is on screen columns
  // 310 to 390.
  Dialog d{5, 100, 100, 400, 300, "SAMPLE"};
  EditField* real;
  EditField* text;
  EditField* off;
  Control* push;
  Control* off_button;
  Control* ok;
  Control* cancel;
  // Binding a variable gives the field its first text and the place that acceptance writes to.
  // Until then the variable keeps its old value, whatever is typed.
  FieldData real_data = FieldData::real(value);
  FieldData text_data = FieldData::text(name, 20);
  FieldData locked_data = FieldData::real(locked);

  // Tab visits the controls in the order in which they are inserted here, passing over the text
  // and the disabled ones. Inserting one elsewhere changes how many Tabs the tests need: two lead
  // from the first field to the push button.
  SampleDialog() {
    d.insert(create_button(kind_static_text, "Numbers:", 10, 22, 200, 34, 1000));
    real = d.add(create_edit_field("Value:", 10, 40, 200, 55, 1000, &real_data));
    off = d.add(create_edit_field("Locked:", 10, 60, 200, 75, 1000, &locked_data, 1));
    text = d.add(create_edit_field("Name:", 10, 80, 200, 95, 1000, &text_data));
    push = d.insert(create_button(kind_push_button, "Push", 210, 40, 290, 57, 200));
    off_button = d.insert(create_button(kind_push_button, "Off", 210, 70, 290, 87, 201, 1));
    // The last number is the code a control has in its dialog. Several share 1000 as nobody looks
    // them up here, but 200 for Push and 1001 for Cancel come back from closing_code().
    ok = d.insert(create_button(kind_ok_button, "", 50, 170, 120, 187, 1000));
    cancel = d.insert(create_button(kind_cancel_button, "", 150, 170, 220, 187, 1001));
  }
  // Screen centre of a control.
  static int cx(const Control* c) { return (c->screen_rect().x1 + c->screen_rect().x2) / 2; }
  // The screen position follows from the dialog's corner and the control's box, so the tests may
  // ask for it before run() and queue clicks with it.
  static int cy(const Control* c) { return (c->screen_rect().y1 + c->screen_rect().y2) / 2; }
};

TEST_F(UiTest, EnterWithTextThatIsNoNumberKeepsTheDialogOpenOnThatField) {
  SampleDialog s;
  keys({"tab"});  // to the name field
  type("abc");
  display.push_action([&] { ASSERT_EQ(s.d.focused(), s.text); });
  // Back to the real field, make it "abc" and press Enter.
  keys({"shift+tab"});
  // Entering a field selects its text, so these letters replace "1.5" and do not join it.
  type("abc");
  keys({"tab"});
  keys({"enter"});
  display.push_action([&] {
    EXPECT_FALSE(s.d.closing());
    EXPECT_EQ(s.d.focused(), s.real);
    EXPECT_EQ(s.real->content(), "abc");
    EXPECT_TRUE(s.real->has_selection()) << "the bad text is selected so that typing replaces it";
    EXPECT_EQ(s.value, 1.5) << "nothing is stored while a field fails";
    EXPECT_EQ(s.name, "abc");
  });
  // The selection left by the refused Enter matters here: without it the field would hold "abc"
  // and "2.25" together and the next Enter would fail too.
  type("2.25");
  keys({"enter"});
  EXPECT_EQ(s.d.run(), dialog_accepted);
  EXPECT_EQ(s.value, 2.25);
  EXPECT_EQ(s.name, "abc");
  EXPECT_EQ(s.locked, 7) << "a disabled field stores nothing";
  // The dialog refuses once in this run, and the total is one beep.
  EXPECT_EQ(display.beep_count(), 1);
  EXPECT_EQ(pixel(150, 150), col::blue) << "the screen under the dialog is back";
}

TEST_F(UiTest, EscCancelsAndLeavesEveryVariable) {
  SampleDialog s;
  // Both fields get text that would pass the check. It is the cancelling, and not a failed check,
  // that keeps the variables as they were.
  type("99");
  keys({"tab"});
  type("xyz");
  keys({"esc"});
  EXPECT_EQ(s.d.run(), dialog_cancelled);
  EXPECT_EQ(s.d.closing_code(), 1001) << "Esc closes as the Cancel button would";
  EXPECT_EQ(s.value, 1.5);
  EXPECT_EQ(s.name, "abc");
}

TEST_F(UiTest, ADialogRunsAgainAfterItsOwnerRejectedAValue) {
  // As modules do: run, check the value, report and run again with what the user typed.
  SampleDialog s;
  type("-5");
  keys({"enter"});
  EXPECT_EQ(s.d.run(), dialog_accepted);
  EXPECT_EQ(s.value, -5);
  EXPECT_EQ(pixel(150, 150), col::blue);
  fresh_input();
  display.push_action([&] {
    EXPECT_EQ(s.d.focused(), s.real) << "the focus starts again on the first field";
    EXPECT_EQ(s.real->content(), "-5") << "the text stays for the user to correct";
  });
  // The text "-5" is selected again when the second run starts. Otherwise the 5 would be added to
  // it, and the value could not come out as 5.
  type("5");
  keys({"enter"});
  EXPECT_EQ(s.d.run(), dialog_accepted);
  EXPECT_EQ(s.value, 5);
  EXPECT_EQ(pixel(150, 150), col::blue);
}

TEST_F(UiTest, TabAndShiftTabSkipTextsAndDisabledControls) {
  SampleDialog s;
  std::vector<Control*> forward, backward;
  // The queued action runs long after this call has returned. That works because `into` refers to
  // one of the two vectors above, which live until the test ends.
  auto record = [&](std::vector<Control*>& into) { display.push_action([&] { into.push_back(s.d.focused()); }); };
  record(forward);
  // Five controls can take the focus. The start and five Tabs give six entries, the last equal to
  // the first, which shows the wrap at the end. The way back records no start, so its first entry
  // is already the wrap from the first field to Cancel.
  for (int i = 0; i < 5; ++i) {
    keys({"tab"});
    record(forward);
  }
  for (int i = 0; i < 5; ++i) {
    keys({"shift+tab"});
    record(backward);
  }
  keys({"esc"});
  s.d.run();
  EXPECT_EQ(forward, (std::vector<Control*>{s.real, s.text, s.push, s.ok, s.cancel, s.real}));
  EXPECT_EQ(backward, (std::vector<Control*>{s.cancel, s.ok, s.push, s.text, s.real}));
}

TEST_F(UiTest, SpacePressesTheFocusedButtonVisiblyButNotADisabledOne) {
  SampleDialog s;
  std::vector<int> pauses;
  bool looked_pressed = false;
  // The pressed look is there during the pause and gone once Space has been handled, so the hook
  // is the place where the test can catch it.
  set_delay_hook([&](int ms) {
    pauses.push_back(ms);
    looked_pressed = s.push->has_flag(flag::pressed);
  });
  int pushes = 0;
  s.d.set_command_handler([&](Dialog&, Control& c, Notice what) {
    if (what == Notice::activated && &c == s.push) ++pushes;
    return true;  // keeps the dialog open
  });
  // Two Tabs go from the first field over the name field to the push button, since the disabled
  // field is passed over.
  keys({"tab", "tab", "space"});
  display.push_action([&] {
    EXPECT_EQ(pushes, 1);
    EXPECT_FALSE(s.push->has_flag(flag::pressed));
    // The button is disabled while it has the focus: Space does nothing.
    s.push->disable();
  });
  keys({"space"});
  display.push_action([&] { EXPECT_FALSE(s.d.closing()); });
  keys({"esc"});
  EXPECT_EQ(s.d.run(), dialog_cancelled);
  EXPECT_EQ(pushes, 1);
  // A single pause in the whole run: Space on the disabled button neither reports a push nor shows
  // one.
  EXPECT_EQ(pauses, std::vector<int>{press_show_ms});
  EXPECT_TRUE(looked_pressed);
}

TEST_F(UiTest, APushButtonNobodyHandlesClosesTheDialogWithItsCode) {
  SampleDialog s;
  keys({"tab", "tab", "space"});
  EXPECT_EQ(s.d.run(), dialog_accepted);
  // run() says no more than "accepted". closing_code() tells which button it was, here the 200
  // given to Push.
  EXPECT_EQ(s.d.closing_code(), 200);
}

TEST_F(UiTest, ClicksActivateAButtonOnlyWhenReleasedOverIt) {
  SampleDialog s;
  int pushes = 0;
  s.d.set_command_handler([&](Dialog&, Control& c, Notice what) {
    if (what == Notice::activated && &c == s.push) ++pushes;
    return true;
  });
  const int x = SampleDialog::cx(s.push), y = SampleDialog::cy(s.push);
  // Pressed, moved off (the look is released), released outside: nothing.
  display.push_press(x, y);
  // The button looks pressed while the mouse button is down over it, but nothing has been reported
  // yet. The push counts at the release.
  display.push_action([&] { EXPECT_TRUE(s.push->has_flag(flag::pressed)); });
  // The button's centre is at x 350, so this point at 550 is outside the button and also outside
  // the dialog, which ends at 400.
  display.push_move(x + 200, y);
  // (The right button makes the loop look at the pointer before the left one is released.)
  display.push_press(x + 200, y, platform::mouse::right);
  display.push_action([&] { EXPECT_FALSE(s.push->has_flag(flag::pressed)); });
  display.push_release(x + 200, y, platform::mouse::right);
  display.push_release(x + 200, y);
  display.push_action([&] { EXPECT_EQ(pushes, 0); });
  // Pressed and released over it: one push.
  display.push_wait(1000);
  // Two clicks in quick succession count as a double click, so the clicks in this test are kept
  // apart by a wait.
  display.push_click(x, y);
  display.push_action([&] { EXPECT_EQ(pushes, 1); });
  // A disabled button takes no click.
  display.push_wait(1000);
  display.push_click(SampleDialog::cx(s.off_button), SampleDialog::cy(s.off_button));
  // The focus is still where the click before put it, so the disabled button takes neither the
  // push nor the focus.
  display.push_action([&] { EXPECT_EQ(s.d.focused(), s.push); });
  // Clicking a field gives it the focus and places the cursor at the clicked character.
  display.push_wait(1000);
  // A character is 8 pixels wide, so 8 * 2 passes over two of them and the cursor belongs at
  // column 2.
  display.push_click(s.text->text_area().x1 + 4 + 8 * 2, SampleDialog::cy(s.text));
  display.push_action([&] {
    EXPECT_EQ(s.d.focused(), s.text);
    EXPECT_EQ(s.text->cursor_column(), 2);
  });
  display.push_wait(1000);
  // The handler answers true for every notice, yet Cancel still ends the run.
  display.push_click(SampleDialog::cx(s.cancel), SampleDialog::cy(s.cancel));
  EXPECT_EQ(s.d.run(), dialog_cancelled);
  EXPECT_EQ(pushes, 1);
}

TEST_F(UiTest, TheCloseQueryCanKeepTheDialogOpen) {
  SampleDialog s;
  std::vector<int> asked;
  // Returning false keeps the dialog open. At the first Enter one entry has been stored and 1 > 1
  // is false; at the second 2 > 1 is true, and the dialog closes.
  s.d.set_close_query([&](Dialog&, int result) {
    asked.push_back(result);
    return asked.size() > 1;
  });
  keys({"enter", "enter"});
  EXPECT_EQ(s.d.run(), dialog_accepted);
  EXPECT_EQ(asked, (std::vector<int>{0, 0}));
}

TEST_F(UiTest, ADialogWithoutControlsDoesNotRunAndEndedInputCancels) {
  Dialog empty(1, 10, 10, 200, 200, "E");
  EXPECT_EQ(empty.run(), dialog_empty);
  // Nothing queued: the input has ended, which reads as Esc.
  SampleDialog s;
  EXPECT_EQ(s.d.run(), dialog_cancelled);
}

TEST_F(UiTest, F1ShowsTheDialogsTopicAndAltPDumpsTheScreen) {
  SampleDialog s;
  std::vector<int> topics;
  int dumps = 0;
  set_help_viewer([&](int t) { topics.push_back(t); });
  set_screen_dump([&] { ++dumps; });
  // The viewer must get the dialog's own topic 5. The 1 set here is the caller's, and it has to be
  // back after the run.
  set_help_context(1);
  keys({"f1", "alt+p", "esc"});
  s.d.run();
  EXPECT_EQ(topics, std::vector<int>{5});
  EXPECT_EQ(dumps, 1);
  EXPECT_EQ(help_context(), 1);
}

TEST_F(UiTest, RadioButtonsShareOneSelectionVariable) {
  // The variable starts at 2, so the second button is the chosen one at first. A count of 3
  // numbers the buttons 1, 2, 3 in the order of creation. With -3 the numbers run 3, 2, 1, and a
  // click on the third stores 1.
  struct Case {
    const char* name;
    int members;   // count given to the first member
    int click;     // which button (0-based, in creation order) is clicked; -1: none
    bool accept;
    int expected;  // the variable afterwards
  } cases[] = {
      {"third chosen", 3, 2, true, 3},
      {"counted backwards", -3, 2, true, 1},
      {"first kept", 3, -1, true, 2},
      {"cancel keeps", 3, 0, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog d(1, 100, 100, 400, 250, "UNIT");
    int unit = 2;
    // The first button carries the group: it gets the start value and the number of members. The
    // others pass 0 for both and join through link_radio_buttons().
    CheckBox* first = d.add(create_check_box(20, 40, "sec", CheckBox::style_radio, &unit, unit, c.members, 1000));
    std::vector<CheckBox*> all{first};
    for (const char* t : {"min", "hour"}) {
      all.push_back(d.add(create_check_box(20 + 70 * static_cast<int>(all.size()), 40, t, CheckBox::style_radio,
                                           &unit, 0, 0, 1000)));
      ASSERT_TRUE(link_radio_buttons(first, all.back()));
    }
    int lone = 0;
    // The fourth button has a variable of its own, so once the link is refused it has no part in
    // `unit`.
    CheckBox* extra = d.add(create_check_box(20, 70, "x", CheckBox::style_radio, &lone, 0, 0, 1000));
    EXPECT_FALSE(link_radio_buttons(first, extra)) << "the group is full";
    d.insert(create_button(kind_ok_button, "", 20, 100, 80, 117, 1000));
    if (c.click >= 0) {
      const Box r = all[static_cast<std::size_t>(c.click)]->screen_rect();
      display.push_click(r.x1 + 5, r.y1 + 7);
      display.push_action([&] { EXPECT_EQ(unit, 2) << "stored only on acceptance"; });
    }
    keys({c.accept ? "enter" : "esc"});
    d.run();
    EXPECT_EQ(unit, c.expected);
  }
}

TEST_F(UiTest, CheckBoxesToggleWithSpaceAndStoreOnAcceptance) {
  Dialog d(1, 100, 100, 400, 250, "OPTIONS");
  int a = 0, b = 1;
  CheckBox* ca = d.add(create_check_box(20, 40, "Alpha", CheckBox::style_check, &a, a, 0, 1000));
  d.add(create_check_box(20, 60, "Beta", CheckBox::style_check, &b, b, 0, 1000));
  EXPECT_EQ(ca->rect().width(), 5 * 8 + 18);
  set_delay_hook([](int) {});
  // Alpha is toggled once, from 0 to 1. Beta is toggled three times, from 1 over 0 and 1 to 0, so
  // both variables end up changed.
  keys({"space", "tab", "space", "space", "space", "enter"});
  EXPECT_EQ(d.run(), dialog_accepted);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
}

}  // namespace
}  // namespace ui_test
