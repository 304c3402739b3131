// GSheet, the string list of the toolkit: an ordered list of owned text copies
// behind list boxes, multi-line fields, comment lists and file kinds. Its room
// grows in steps of 100 entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ui {

class GSheet {
 public:
  static constexpr int growth_step = 100;  // entries added to the room when it is full

  GSheet() = default;

  // Empties the list (same as clear).
  void init() { clear(); }
  // Appends a copy of `text`.
  void append(std::string_view text);
  // Inserts a copy of `text` before entry `index` (at the end when index >= count).
  void insert(int index, std::string_view text);
  // Replaces entry `index`; nothing happens outside the list.
  void set(int index, std::string_view text);
  // Removes entry `index`; nothing happens outside the list.
  void remove(int index);
  // The text at `index`; an index outside the list gives an empty text.
  const std::string& get(int index) const;
  // Length of the text at `index` (0 outside the list).
  int length(int index) const { return static_cast<int>(get(index).size()); }
  // Appends copies of all texts of `other`.
  void append_all(const GSheet& other);
  // Sorts by byte order (strcmp): ascending for direction 1, descending for -1.
  void sort(int direction = 1);
  // Removes every text; the room stays.
  void clear() { items_.clear(); }

  int count() const { return static_cast<int>(items_.size()); }
  int capacity() const { return capacity_; }
  bool empty() const { return items_.empty(); }
  const std::vector<std::string>& items() const { return items_; }
  bool operator==(const GSheet& o) const { return items_ == o.items_; }

 private:
  void make_room();

  std::vector<std::string> items_;
  int capacity_ = 0;
};

}  // namespace ui
