/*
 * Lets the user shift entries between two lists and commits the outcome only on OK. The list boxes
 * are filled from the caller's sheets, and each press of a move button takes the two boxes' items,
 * runs move_entries on them and sets them again. The caller's sheets are written once, after the
 * dialog has ended with result 0.
 */
#include "ui/two_list_dialog.h"

#include "ui/builders.h"

namespace ui {

void move_entries(GSheet& from, GSheet& to, const std::vector<int>& marked) {
  for (int i : marked) to.append(from.get(i));
  // Removed from the highest index down, so the indices still to come stay valid: for 1 and 3,
  // removing 1 first would shift entry 3 to 2. This is why the indices must ascend.
  for (auto it = marked.rbegin(); it != marked.rend(); ++it) from.remove(*it);
}

int two_list_dialog(const TwoListLayout& layout, GSheet& left, GSheet& right) {
  const int w = layout.width, h = layout.height;
  Dialog d(layout.help_topic, layout.x, layout.y, layout.x + w - 1, layout.y + h - 1, layout.title);
  // Two lists with the move buttons between them, OK and Cancel below.
  const int list_w = (w - 30 - 50) / 2;
  // At the default width of 345 each list is 132 pixels wide: the left one spans 15 to 146, the
  // right one 198 to 329, and the buttons 154 to 190 between them.
  const int lx1 = 15, lx2 = lx1 + list_w - 1;
  const int rx2 = w - 16, rx1 = rx2 - list_w + 1;
  const int top = 40, bottom = h - 42;
  d.insert(create_button(kind_static_text, layout.left_caption, lx1, top - 14, lx2, top - 3, 1000));
  d.insert(create_button(kind_static_text, layout.right_caption, rx1, top - 14, rx2, top - 3, 1000));
  ListBox* l = d.add(create_list_box(lx1, top, lx2, bottom, ListBox::style_markable, 310));
  const int bx1 = lx2 + 8, bx2 = rx1 - 8, mid = (top + bottom) / 2;
  d.insert(create_button(kind_push_button, "->", bx1, mid - 26, bx2, mid - 9, move_right_code));
  d.insert(create_button(kind_push_button, "<-", bx1, mid + 9, bx2, mid + 26, move_left_code));
  ListBox* r = d.add(create_list_box(rx1, top, rx2, bottom, ListBox::style_markable, 320));
  const int by = h - 30;
  d.insert(create_button(kind_ok_button, "", w / 2 - 95, by, w / 2 - 15, by + 17, 1000));
  d.insert(create_button(kind_cancel_button, "", w / 2 + 15, by, w / 2 + 95, by + 17, 1000));
  l->set_items(left);
  r->set_items(right);

  d.set_command_handler([&](Dialog&, Control& c, Notice what) {
    if (what != Notice::activated || (c.code() != move_right_code && c.code() != move_left_code)) return false;
    ListBox* from = c.code() == move_right_code ? l : r;
    ListBox* to = c.code() == move_right_code ? r : l;
    std::vector<int> marked = from->marked_lines();
    if (marked.empty() && from->selected() >= 0) marked.push_back(from->selected());
    if (marked.empty()) return true;
    GSheet a = from->items(), b = to->items();
    const int keep = std::min(from->selected(), a.count() - 1 - static_cast<int>(marked.size()));
    move_entries(a, b, marked);
    from->set_items(a);
    to->set_items(b);
    from->select(std::max(0, keep));
    to->select(b.count() - 1);
    return true;
  });
  const int result = d.run();
  if (result == 0) {
    left = l->items();
    right = r->items();
  }
  return result;
}

}  // namespace ui
