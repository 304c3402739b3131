// The two-list dialog: marking entries and moving them between the lists.
#include "ui/two_list_dialog.h"

#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using namespace ui;

GSheet sheet(std::initializer_list<const char*> items) {
  GSheet g;
  for (const char* s : items) g.append(s);
  return g;
}

TEST(MoveEntries, MarkedEntriesGoToTheEndOfTheOtherListInTheirOrder) {
  struct Case {
    std::vector<int> marked;
    std::vector<std::string> from, to;
  } cases[] = {
      {{}, {"a", "b", "c", "d"}, {"x"}},
      {{0}, {"b", "c", "d"}, {"x", "a"}},
      {{1, 3}, {"a", "c"}, {"x", "b", "d"}},
      {{0, 1, 2, 3}, {}, {"x", "a", "b", "c", "d"}},
  };
  for (const Case& c : cases) {
    GSheet from = sheet({"a", "b", "c", "d"}), to = sheet({"x"});
    move_entries(from, to, c.marked);
    EXPECT_EQ(from.items(), c.from);
    EXPECT_EQ(to.items(), c.to);
  }
}

class TwoListTest : public UiTest {
 protected:
  GSheet left = sheet({"  60Co", " 137Cs", " 152Eu", "  22Na"});
  GSheet right = sheet({" 241Am"});
  TwoListLayout layout{"Select nuclide range to analize", 252, 30, 30, 345, 210, "To analyze:", "To skip:"};
  // The two lists and the buttons of the running dialog (call inside an action).
  static Dialog* dialog() { return dynamic_cast<Dialog*>(top_window()); }
  static ListBox* list(int code) { return dynamic_cast<ListBox*>(dialog()->find(code)); }
};

TEST_F(TwoListTest, MarkedEntriesMoveRightAndBackAndOkHandsThemOver) {
  display.push_action([&] {
    EXPECT_EQ(help_context(), 252);
    EXPECT_EQ(dialog()->rect(), (Box{30, 30, 374, 239}));
  });
  // Mark 137Cs and 22Na in the left list (it has the focus) and move them right
  // (Tab goes to "->", Space presses it).
  keys({"down", "space", "down", "down", "space", "tab", "space"});
  display.push_action([&] {
    EXPECT_EQ(list(310)->items().items(), (std::vector<std::string>{"  60Co", " 152Eu"}));
    EXPECT_EQ(list(320)->items().items(), (std::vector<std::string>{" 241Am", " 137Cs", "  22Na"}));
    EXPECT_TRUE(list(320)->marked_lines().empty()) << "moved entries arrive unmarked";
  });
  // Nothing marked on the right: "<-" moves the selected line (the last one moved).
  keys({"tab", "space", "enter"});
  EXPECT_EQ(two_list_dialog(layout, left, right), 0);
  EXPECT_EQ(left.items(), (std::vector<std::string>{"  60Co", " 152Eu", "  22Na"}));
  EXPECT_EQ(right.items(), (std::vector<std::string>{" 241Am", " 137Cs"}));
}

TEST_F(TwoListTest, CancelLeavesBothLists) {
  keys({"space", "tab", "space", "esc"});
  EXPECT_EQ(two_list_dialog(layout, left, right), 1);
  EXPECT_EQ(left.count(), 4);
  EXPECT_EQ(right.items(), std::vector<std::string>{" 241Am"});
}

TEST_F(TwoListTest, MovingFromAnEmptyListDoesNothing) {
  GSheet none;
  keys({"tab", "tab", "space", "enter"});
  EXPECT_EQ(two_list_dialog(layout, left, none), 0);
  EXPECT_EQ(left.count(), 4);
  EXPECT_EQ(none.count(), 0);
}

}  // namespace
}  // namespace ui_test
