/*
 * Decodes in one pass, gathering each difference in local state until finish_difference applies
 * it; store drops whatever no longer fits in out, which also bounds long runs.
 */
#include "spectrum/compressed_counts.h"

namespace spectrum {

int expand_counts(std::span<const std::uint8_t> data, std::span<std::uint32_t> out) {
  std::size_t stored = 0;
  std::uint32_t total = 0;
  bool in_difference = false;
  bool negative = false;
  std::uint32_t difference = 0;
  int shift = 0;

  auto store = [&](std::uint32_t v) {
    if (stored < out.size()) out[stored++] = v;
  };
  auto finish_difference = [&] {
    if (!in_difference) return;
    total = negative ? total - difference : total + difference;  // modulo 2^32
    store(total);
    in_difference = false;
  };

  for (std::uint8_t byte : data) {
    if (stored >= out.size()) break;
    const int code = byte & 3;
    const std::uint32_t value = byte >> 2;
    if (code == 2) {
      // Bytes 0x15, 0x06 give 5 + (1 << 6) = 69. The guard matters because shifting a 32-bit value
      // by 32 or more is undefined.
      if (in_difference && shift < 32) difference |= value << shift;
      if (shift < 32) shift += 6;
      continue;
    }
    finish_difference();
    if (code == 0) {
      for (std::uint32_t i = 0; i <= value; ++i) store(total);
    } else {
      in_difference = true;
      negative = code == 3;
      difference = value;
      shift = 6;
    }
  }
  finish_difference();
  return static_cast<int>(stored);
}

}  // namespace spectrum
