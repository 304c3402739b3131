// Regions of interest: 100 entries of (start, end) channel pairs, both inclusive,
// counted from 0. Used entries come first in ascending order, never overlap or
// touch; an empty entry holds 65535 in both fields.
#pragma once

#include <array>
#include <cstdint>

namespace model {

constexpr int roi_capacity = 100;
constexpr std::uint16_t roi_empty = 65535;

struct RoiEntry {
  std::uint16_t start = roi_empty;
  std::uint16_t end = roi_empty;
  bool used() const { return start != roi_empty; }
  bool operator==(const RoiEntry&) const = default;
};

struct RoiTable {
  std::array<RoiEntry, roi_capacity> entries{};
  int used_count() const;
};

// Makes all 100 entries empty.
void roi_clear(RoiTable& t);

// Adds the region start..end, merging it with regions it overlaps or touches.
// Returns false, leaving the table unchanged, when the region is shorter than two
// channels or would need a place that the full table does not have.
bool roi_insert(RoiTable& t, unsigned start, unsigned end);

// Removes the channels start..end from every region. Returns false, leaving the
// table unchanged, when cutting a region in two would need a 101st entry.
bool roi_remove(RoiTable& t, unsigned start, unsigned end);

}  // namespace spectrum
