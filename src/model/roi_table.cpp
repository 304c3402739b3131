#include "model/roi_table.h"

namespace model {

namespace {
// Index of the first empty entry, or roi_capacity when the table is full.
int first_empty(const RoiTable& t) {
  for (int k = 0; k < roi_capacity; ++k)
    if (!t.entries[k].used()) return k;
  return roi_capacity;
}

// Removes entry j; the following entries move one place down, the last becomes empty.
void erase_at(RoiTable& t, int j) {
  for (int k = j; k + 1 < roi_capacity; ++k) t.entries[k] = t.entries[k + 1];
  t.entries[roi_capacity - 1] = RoiEntry{};
}

// Opens place j by moving entries j..k-1 one place up (k is the first empty entry).
bool open_at(RoiTable& t, int j) {
  int k = first_empty(t);
  if (k >= roi_capacity) return false;
  for (int m = k; m > j; --m) t.entries[m] = t.entries[m - 1];
  return true;
}
}  // namespace

int RoiTable::used_count() const { return first_empty(*this); }

void roi_clear(RoiTable& t) { t.entries.fill(RoiEntry{}); }

bool roi_insert(RoiTable& t, unsigned start, unsigned end) {
  if (start >= end) return false;  // a region needs at least two channels
  // 65535 marks an empty entry; a region reaching it would merge with the marker.
  if (end >= roi_empty - 1u) return false;
  const RoiEntry& last = t.entries[roi_capacity - 1];
  // start - 1 compared as in unsigned arithmetic: a start of 0 never lies after the last entry.
  if (last.used() && start > 0 && start - 1 > last.end) return false;

  int j = 0;
  while (j < roi_capacity && !(t.entries[j].end >= static_cast<long>(start) - 1)) ++j;
  if (j >= roi_capacity) return false;

  RoiEntry& e = t.entries[j];
  if (e.start > end + 1) {
    // Neither overlaps nor touches entry j: insert before it.
    if (!open_at(t, j)) return false;
    t.entries[j] = RoiEntry{static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(end)};
    return true;
  }
  if (start < e.start) e.start = static_cast<std::uint16_t>(start);
  if (end > e.end) e.end = static_cast<std::uint16_t>(end);
  while (j < roi_capacity - 1 && t.entries[j + 1].used() && t.entries[j].end + 1 >= t.entries[j + 1].start) {
    if (t.entries[j + 1].end > t.entries[j].end) t.entries[j].end = t.entries[j + 1].end;
    erase_at(t, j + 1);
  }
  return true;
}

bool roi_remove(RoiTable& t, unsigned start, unsigned end) {
  int i = 0;
  while (i < roi_capacity && t.entries[i].used()) {
    RoiEntry& e = t.entries[i];
    if (e.end < start) {
      ++i;
      continue;
    }
    if (e.start > end) break;
    if (e.start < start && e.end > end) {
      // Cut the middle out: the right part goes into the next place.
      if (first_empty(t) >= roi_capacity) return false;
      RoiEntry right{static_cast<std::uint16_t>(end + 1), e.end};
      e.end = static_cast<std::uint16_t>(start - 1);
      open_at(t, i + 1);
      t.entries[i + 1] = right;
      return true;  // the range lay inside this one region
    }
    if (e.start < start) {
      e.end = static_cast<std::uint16_t>(start - 1);
      ++i;
    } else if (e.end > end) {
      e.start = static_cast<std::uint16_t>(end + 1);
      ++i;
    } else {
      erase_at(t, i);  // wholly inside: the next entry moves into place i
    }
  }
  return true;
}

}  // namespace spectrum
