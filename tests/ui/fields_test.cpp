// Edit fields, list boxes, drop-down fields and scroll bars, in running dialogs.
#include "platform/scan_codes.h"
#include "ui/builders.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using namespace ui;

TEST(FieldValidation, RealsNeedADigitNoOverflowAndNothingAfterTheNumber) {
  // Blanks on both sides are allowed, but other characters after the number are not, so "1,5"
  // fails at its comma. 1e999 is beyond the range of a double, while 1e-300 is small but can be
  // held. "inf" and "nan" are listed because strtod would take them as numbers.
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1.5", true, 1.5},      {"  -2e3 ", true, -2000}, {"+.5", true, 0.5},   {"0", true, 0},
      {"1e-300", true, 1e-300}, {"abc", false, 0},       {"", false, 0},       {"   ", false, 0},
      {".", false, 0},          {"-", false, 0},         {"1e999", false, 0},  {"-1e999", false, 0},
      {"inf", false, 0},        {"nan", false, 0},       {"12abc", false, 0},  {"1,5", false, 0},
  };
  for (const Case& c : cases) {
    // None of the rows expects -7, so a parser that reports success without storing a value is
    // caught. For a refused text the test asks nothing about v.
    double v = -7;
    EXPECT_EQ(parse_field_real(c.text, v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

TEST(FieldValidation, IntegersMustFitTheirBits) {
  // The same text can pass or fail by its width: 32768 is one too many for 16 bits and fine for
  // 32. The row of twenty nines does not fit 64 bits either, so a parser that converts to a wider
  // type first must notice the overflow there too.
  struct Case {
    const char* text;
    int bits;
    bool ok;
    std::int32_t value;
  } cases[] = {
      {"42", 16, true, 42},          {" -32768 ", 16, true, -32768}, {"32767", 16, true, 32767},
      {"32768", 16, false, 0},       {"32768", 32, true, 32768},     {"-2147483648", 32, true, INT32_MIN},
      {"2147483648", 32, false, 0},  {"99999999999999999999", 32, false, 0},
      {"1.5", 16, false, 0},         {"x", 32, false, 0},            {"", 16, false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t v = -7;
    EXPECT_EQ(parse_field_integer(c.text, c.bits, v), c.ok) << '"' << c.text << "\" " << c.bits;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// One text field (at most 10 characters) in a dialog.
struct OneField {
  // The field works on `data`, and `data` is bound to `value`, so both must live as long as the
  // dialog and the struct must not be moved or copied.
  std::string value;
  FieldData data;
  Dialog d{1, 100, 100, 400, 200, "FIELD"};
  EditField* field;
  explicit OneField(std::string initial, int max_length = 10) : value(std::move(initial)) {
    // This binds the member and not the parameter `initial`, which has been moved from and is gone
    // after the constructor.
    data = FieldData::text(value, max_length);
    field = d.add(create_edit_field("Text:", 10, 30, 200, 45, 1000, &data));
  }
};

TEST_F(UiTest, EditingKeysWorkOnTheCursorAndTheSelection) {
  // The old text is selected on entry, and a cursor key drops that selection. In "Delete takes the
  // selection" Home and Right put the cursor behind the "a", two Shift+Right select "bc", and Del
  // leaves "adef". In the Backspace row End and Left put the cursor before the "d", so the "c"
  // goes.
  struct Case {
    const char* name;
    const char* initial;
    std::vector<const char*> keys;  // "text:..." types text
    const char* expected;
  } cases[] = {
      {"typing replaces the text selected on entry", "old", {"text:new"}, "new"},
      {"End then typing appends", "old", {"end", "text:er"}, "older"},
      {"Home then typing inserts in front", "old", {"home", "text:b"}, "bold"},
      {"Backspace deletes before the cursor", "abcd", {"end", "left", "backspace"}, "abd"},
      {"Delete deletes at the cursor", "abcd", {"home", "del"}, "bcd"},
      {"Delete takes the selection", "abcdef", {"home", "right", "shift+right", "shift+right", "del"}, "adef"},
      {"a character replaces the selection", "abcdef", {"end", "shift+left", "shift+left", "text:X"}, "abcdX"},
      {"Backspace at the start does nothing", "ab", {"home", "backspace"}, "ab"},
      {"nothing past the maximum length", "", {"text:0123456789ABC"}, "0123456789"},
      {"Left and Right stop at the ends", "ab", {"home", "left", "left", "text:<", "end", "right", "text:>"}, "<ab>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a dialog of its own, and its run() uses up the keys queued for it, so no case
    // starts with what another one left.
    OneField f(c.initial);
    for (const char* k : c.keys) {
      // An entry starting with "text:" is typed character by character from its sixth character
      // on. Anything else is the name of one key.
      const std::string s = k;
      if (s.rfind("text:", 0) == 0) {
        type(s.substr(5));
      } else {
        keys({k});
      }
    }
    // The variable is written on acceptance, so without Enter the comparison below would see the
    // initial text.
    keys({"enter"});
    EXPECT_EQ(f.d.run(), dialog_accepted);
    EXPECT_EQ(f.value, c.expected);
  }
}

TEST_F(UiTest, ReadOnlyAndDisabledFieldsIgnoreTyping) {
  std::string a = "fixed", b = "grey";
  Dialog d(1, 100, 100, 400, 200, "FIELDS");
  FieldData ra = FieldData::text(a, 20, field_option::read_only);
  FieldData rb = FieldData::text(b, 20);
  EditField* ro = d.add(create_edit_field("", 10, 30, 200, 45, 1000, &ra));
  EditField* off = d.add(create_edit_field("", 10, 50, 200, 65, 1000, &rb, 1));
  type("xyz");
  keys({"backspace", "del"});
  display.push_action([&] {
    // A read-only field takes the focus, and so gets the typed keys and has to refuse them itself.
    // The disabled field never has the focus.
    EXPECT_EQ(d.focused(), ro);
    EXPECT_EQ(ro->content(), "fixed");
    // As no queued key can reach the disabled field, the event is handed to it directly. The 8 is
    // the character code of Backspace.
    off->handle_event(UiEvent{UiEvent::Type::key, platform::KeyEvent{platform::scan::backspace, 8, 0}});
    EXPECT_EQ(off->content(), "grey");
  });
  keys({"enter"});
  d.run();
  EXPECT_EQ(a, "fixed");
  EXPECT_EQ(b, "grey");
}

TEST_F(UiTest, ALongTextScrollsSidewaysToKeepTheCursorVisible) {
  OneField f("", 200);
  // Sixty letters and the Z make 61 characters, so the cursor ends behind the last one, at column
  // 61. The limit of 200 keeps the maximum length out of the way.
  type(std::string(60, 'a') + "Z");
  display.push_action([&] {
    const EditField* e = f.field;
    EXPECT_EQ(e->cursor_column(), 61);
    EXPECT_GT(e->first_visible_column(), 0);
    EXPECT_LE(e->first_visible_column(), 61);
    // The visible columns run from the first one up to, but not including, first + visible.
    // Strictly greater means that the cursor's own column is on show and not just the text before
    // it.
    EXPECT_GT(e->first_visible_column() + e->visible_columns(), 61);
  });
  keys({"home"});
  display.push_action([&] { EXPECT_EQ(f.field->first_visible_column(), 0); });
  keys({"esc"});
  f.d.run();
}

TEST_F(UiTest, NumericFieldsShowTheirValueInTheirFormat) {
  double energy = 1332.492;
  std::int16_t channels = 4096;
  std::int32_t counts = -123456;
  // The format sets the text shown: 1332.492 with one decimal is rounded to "1332.5". The variable
  // keeps its full value until the field is stored.
  FieldData de = FieldData::real(energy, "%.1f");
  FieldData dc = FieldData::int16(channels);
  FieldData dn = FieldData::int32(counts);
  // These fields belong to no dialog. Their content is ready after construction, so it can be
  // checked without running anything.
  EditField e("", {0, 0, 100, 15}, 1, &de), c("", {0, 0, 100, 15}, 1, &dc), n("", {0, 0, 100, 15}, 1, &dn);
  EXPECT_EQ(e.content(), "1332.5");
  EXPECT_EQ(c.content(), "4096");
  EXPECT_EQ(n.content(), "-123456");
  EXPECT_EQ(de.type(), 'd');
  EXPECT_EQ(dc.type(), 'i');
  EXPECT_EQ(dn.type(), 'l');
  // The initial value may come from another variable than the one that receives it.
  double from = 2.5, to = 0;
  FieldData split = FieldData::real(to);
  split.initial = &from;
  EditField s("", {0, 0, 100, 15}, 1, &split);
  EXPECT_EQ(s.content(), "2.5");
  // validate() checks the text and also stores it: after this call `to` holds 2.5, with no dialog
  // and no Enter involved.
  ASSERT_TRUE(s.validate());
  EXPECT_EQ(to, 2.5);
  EXPECT_EQ(from, 2.5);
}

// --- multi-line fields and list boxes ----------------------------------------------

TEST_F(UiTest, MultiLineFieldsMoveBetweenLinesAndStoreTheList) {
  GSheet notes;
  for (int i = 1; i <= 12; ++i) notes.append("line " + std::to_string(i));
  FieldData data = FieldData::lines(notes, 30);
  Dialog d(1, 100, 100, 500, 300, "NOTES");
  EditField* f = d.add(create_edit_field("Notes:", 10, 30, 300, 100, 1000, &data));
  ASSERT_TRUE(f->is_multi_line());
  ASSERT_NE(f->scroll_bar(), nullptr);
  const int page = f->visible_lines();
  // The field must show fewer lines than the list has, or Page Down would have nothing to scroll.
  ASSERT_LT(page, 12);
  keys({"down", "down", "end"});
  type("!");
  keys({"pgdn"});
  display.push_action([&] {
    EXPECT_EQ(f->cursor_line(), 2 + page);
    EXPECT_LE(f->first_visible_line(), f->cursor_line());
    EXPECT_GT(f->first_visible_line() + page, f->cursor_line());
  });
  keys({"ctrl+end", "end", "ctrl+enter"});
  type("line 13");
  keys({"ctrl+home"});
  display.push_action([&] { EXPECT_EQ(f->first_visible_line(), 0); });
  keys({"enter"});
  EXPECT_EQ(d.run(), dialog_accepted);
  ASSERT_EQ(notes.count(), 13);
  EXPECT_EQ(notes.get(2), "line 3!");
  EXPECT_EQ(notes.get(12), "line 13");
}

struct ListDialog {
  Dialog d{1, 100, 50, 400, 350, "LIST"};
  ListBox* list;
  std::vector<std::pair<Notice, int>> notices;
  explicit ListDialog(int n, int style = 0) {
    list = d.add(create_list_box(20, 30, 200, 130, style, 310));
    for (int i = 0; i < n; ++i) add_line(*list, "entry " + std::to_string(i));
    d.insert(create_button(kind_ok_button, "", 220, 30, 280, 47, 1000));
    // The handler keeps `this`, so a ListDialog must stay where it was built. It notes the
    // selection at the moment of the notice, and it returns false to leave the usual handling to
    // the dialog.
    d.set_command_handler([this](Dialog&, Control& c, Notice what) {
      if (&c == list) notices.emplace_back(what, list->selected());
      return false;
    });
  }
  // The row counts from the top of the visible part. It equals the line number as long as the list
  // has not been scrolled.
  int line_y(int visible_row) const { return list->text_area().y1 + 2 + visible_row * EditField::line_pixels + 4; }
};

TEST_F(UiTest, ListBoxKeysMoveTheSelectionAndKeepItVisible) {
  ListDialog l(40);
  const int page = l.list->visible_lines();
  struct Step {
    const char* key;
    int selected;
  } steps[] = {{"down", 1}, {"up", 0}, {"up", 0}, {"pgdn", page}, {"pgdn", 2 * page}, {"pgup", page},
               {"end", 39}, {"down", 39}, {"home", 0}, {"e", 1}};
  for (const Step& s : steps) {
    keys({s.key});
    // The check runs later, inside run(), so the step is copied into it while the list is taken by
    // reference.
    display.push_action([&, s] {
      EXPECT_EQ(l.list->selected(), s.selected) << s.key;
      // These two lines together say that the selected line is within the visible page.
      EXPECT_LE(l.list->first_visible_line(), s.selected);
      EXPECT_GT(l.list->first_visible_line() + page, s.selected);
    });
  }
  keys({"esc"});
  l.d.run();
  ASSERT_FALSE(l.notices.empty());
  EXPECT_EQ(l.notices.back(), (std::pair<Notice, int>{Notice::selection_changed, 1}));
}

TEST_F(UiTest, ClicksSelectLinesAndADoubleClickIsReported) {
  ListDialog l(10);
  const int x = l.list->text_area().x1 + 20;
  display.push_click(x, l.line_y(3));
  display.push_wait(1000);
  display.push_click(x, l.line_y(5));
  display.push_click(x, l.line_y(5));
  keys({"esc"});
  l.d.run();
  using P = std::pair<Notice, int>;
  EXPECT_EQ(l.notices,
            (std::vector<P>{{Notice::selection_changed, 3}, {Notice::selection_changed, 5}, {Notice::double_clicked, 5}}));
}

TEST_F(UiTest, TheScrollBarMovesTheListLines) {
  ListDialog l(40);
  ScrollBar* bar = l.list->scroll_bar();
  ASSERT_NE(bar, nullptr);
  const int page = l.list->visible_lines();
  const Box down = bar->down_arrow(), up = bar->up_arrow();
  display.push_click(down.x1 + 3, down.y1 + 3);
  display.push_action([&] { EXPECT_EQ(l.list->first_visible_line(), 1); });
  display.push_wait(1000);
  display.push_click(up.x1 + 3, up.y1 + 3);
  display.push_action([&] { EXPECT_EQ(l.list->first_visible_line(), 0); });
  // A click on the track below the thumb moves a page.
  display.push_action([&] {
    // The thumb moves with the list, so its box is read when this action runs and not when the
    // test is set up. The steps that depend on it are queued from here and come after everything
    // queued before.
    const Box t = bar->thumb();
    display.push_wait(1000);
    // Two pixels above the lower end of the track is well below the thumb while the list is still
    // at its first line.
    display.push_click(t.x1 + 3, bar->track().y2 - 2);
    display.push_action([&] { EXPECT_EQ(l.list->first_visible_line(), page); });
    // Dragging the thumb to the bottom shows the last page.
    display.push_wait(1000);
    display.push_action([&] {
      const Box th = bar->thumb();
      display.push_press(th.x1 + 3, th.y1 + 2);
      display.push_move(th.x1 + 3, bar->track().y2 + 50);
      display.push_release(th.x1 + 3, bar->track().y2 + 50);
      display.push_action([&] { EXPECT_EQ(l.list->first_visible_line(), 40 - page); });
      // Esc is queued by the innermost step. Queued next to run() it would come before the nested
      // steps and close the dialog too early.
      display.push_key("esc");
    });
  });
  l.d.run();
  EXPECT_EQ(l.list->selected(), 0) << "scrolling leaves the selection";
}

TEST_F(UiTest, MarkableListsMarkWithSpaceInsertAndClicks) {
  ListDialog l(6, ListBox::style_markable);
  keys({"space", "down", "down", "ins"});
  display.push_action([&] { EXPECT_EQ(l.list->selected(), 3); });
  display.push_click(l.list->text_area().x1 + 20, l.line_y(5));
  keys({"esc"});
  l.d.run();
  EXPECT_EQ(l.list->marked_lines(), (std::vector<int>{0, 2, 5}));
}

TEST_F(UiTest, SortedListsKeepTheirOrderAndRemovingLinesKeepsTheSelectionInside) {
  ListBox l({0, 0, 100, 100}, ListBox::style_sorted, 1);
  for (const char* s : {"delta", "alpha", "charlie", "bravo"}) l.add_line(s);
  EXPECT_EQ(l.items().items(), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta"}));
  l.select(3);
  l.remove_line(3);
  EXPECT_EQ(l.selected(), 2);
  l.clear();
  EXPECT_EQ(l.count(), 0);
  EXPECT_EQ(l.selected(), -1);
  EXPECT_EQ(l.selected_text(), "");
}

TEST_F(UiTest, EnterOnAListThatAsksForItIsReportedInsteadOfAccepting) {
  ListDialog l(3);
  // With this set, Enter in the list arrives as a double click on the selected line and the dialog
  // stays open. From the OK button, one Tab further, Enter accepts as usual.
  l.list->set_enter_reports(true);
  keys({"down", "enter"});
  display.push_action([&] { EXPECT_FALSE(l.d.closing()); });
  keys({"tab", "enter"});
  EXPECT_EQ(l.d.run(), dialog_accepted);
  EXPECT_EQ(l.notices.back(), (std::pair<Notice, int>{Notice::double_clicked, 1}));
}

// --- drop-down fields ----------------------------------------------------------

TEST_F(UiTest, TheDropDownOpensAListToChooseFrom) {
  GSheet entries;
  for (const char* e : {"Sampo90 *.SPE", "ASCII *.ASC", "Ortec *.CHN"}) entries.append(e);
  Dialog d(1, 100, 100, 500, 300, "KINDS");
  DropDown* dd = d.add(create_drop_down("Kind:", 10, 30, 250, 45, 500, entries, 0));
  std::vector<int> chosen;
  d.set_command_handler([&](Dialog&, Control& c, Notice what) {
    if (&c == dd && what == Notice::selection_changed) chosen.push_back(dd->selected());
    return true;
  });
  // Keys: F4 opens, Down and Enter choose the second entry.
  keys({"f4"});
  // An open list has its own loop of keys inside the dialog's: the next Down and Enter go to the
  // list, and Enter there chooses an entry and does not accept the dialog.
  display.push_action([&] { EXPECT_TRUE(dd->is_open()); });
  keys({"down", "enter"});
  display.push_action([&] {
    EXPECT_FALSE(dd->is_open());
    EXPECT_EQ(dd->content(), "ASCII *.ASC");
    const Box l = dd->list_box();
    // The point is inside the box the list covered, just above its lower edge.
    EXPECT_EQ(pixel(l.x1 + 5, l.y2 - 1), platform::colour::light_grey) << "the dialog shows again under the list";
  });
  // Esc in the open list closes it without a choice and leaves the dialog open.
  keys({"alt+down", "down", "esc"});
  display.push_action([&] {
    EXPECT_FALSE(d.closing());
    // Down moved the mark in the open list, but Esc threw that away, so the field still has entry
    // 1 from the first round.
    EXPECT_EQ(dd->selected(), 1);
  });
  // Down on the closed field takes the next entry at once.
  keys({"down"});
  // The mouse: a click on the button opens the list, a click on an entry chooses it.
  display.push_action([&] {
    const Box b = dd->button_box();
    display.push_click(b.x1 + 4, b.y1 + 4);
    display.push_action([&] {
      ASSERT_TRUE(dd->is_open());
      // The box of the list is asked for while the list is open, one action after the click that
      // opened it.
      const Box l = dd->list_box();
      display.push_click(l.x1 + 10, l.y1 + 2 + 0 * EditField::line_pixels + 4);
      display.push_key("esc");
    });
  });
  d.run();
  // One notice for each real choice: 1 with F4 and Enter, 2 with Down on the closed field, and 0
  // with the mouse. The round ended by Esc adds none.
  EXPECT_EQ(chosen, (std::vector<int>{1, 2, 0}));
}

}  // namespace
}  // namespace ui_test
