// The compressed count data of TRELM libraries and Multi-ADC files. Every byte
// holds a 2-bit code (its low two bits) and a 6-bit value (its high six bits);
// the counts are rebuilt as a running total that starts at 0:
//   code 0: the current total is stored in the next value + 1 channels
//   code 1: starts a positive difference whose lowest six bits are the value
//   code 2: adds the value as the next six bits (shifted by 6, 12, 18 ... bits)
//   code 3: starts a negative difference, like code 1
// A difference in progress is finished (added to or subtracted from the total,
// and the total stored in the next channel) before any byte that is not code 2
// and after the last byte.
#pragma once

#include <cstdint>
#include <span>

namespace spectrum {

// Rebuilds the counts of `data` into out[0 ..]; stops when `out` is full.
// Returns the number of channels rebuilt. A code 2 with no difference in
// progress is ignored; bits shifted beyond 32 are dropped (totals are 32-bit).
int expand_counts(std::span<const std::uint8_t> data, std::span<std::uint32_t> out);

}  // namespace spectrum
