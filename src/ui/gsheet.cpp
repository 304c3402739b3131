/*
 * Wraps a vector of owned strings so that additions first pass through make_room, set and remove
 * ignore a bad index, insert clamps it and get answers with an empty text.
 */
#include "ui/gsheet.h"

#include <algorithm>

namespace ui {

// Acts only when the list is full: the first entry takes the room from 0 to 100, the 101st to 200.
void GSheet::make_room() {
  if (count() < capacity_) return;
  capacity_ += growth_step;
  items_.reserve(static_cast<std::size_t>(capacity_));
}

void GSheet::append(std::string_view text) {
  make_room();
  items_.emplace_back(text);
}

void GSheet::insert(int index, std::string_view text) {
  make_room();
  if (index < 0) index = 0;
  if (index >= count()) {
    items_.emplace_back(text);
  } else {
    items_.insert(items_.begin() + index, std::string(text));
  }
}

void GSheet::set(int index, std::string_view text) {
  if (index >= 0 && index < count()) items_[static_cast<std::size_t>(index)] = std::string(text);
}

void GSheet::remove(int index) {
  if (index >= 0 && index < count()) items_.erase(items_.begin() + index);
}

// The fallback is static, so its reference stays valid; one to a real entry lasts only until the
// list changes.
const std::string& GSheet::get(int index) const {
  static const std::string empty;
  return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : empty;
}

void GSheet::append_all(const GSheet& other) {
  // Copy first: `other` may be this list.
  const std::vector<std::string> copy = other.items_;
  for (const std::string& s : copy) append(s);
}

void GSheet::sort(int direction) {
  if (direction >= 0) {
    std::stable_sort(items_.begin(), items_.end());
  } else {
    std::stable_sort(items_.begin(), items_.end(), std::greater<>());
  }
}

}  // namespace ui
