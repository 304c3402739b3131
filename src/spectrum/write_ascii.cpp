/*
 * Formats the channel counts as decimal text in memory, then hands the complete text to an atomic
 * file write. The clamped end channel sets both the number on the first line and the loop bound,
 * so the two agree.
 */
#include "spectrum/write_ascii.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "spectrum/file_bytes.h"

namespace spectrum {

std::string ascii_spectrum_text(const model::Spectrum& s, int end_channel) {
  const int end = std::clamp(end_channel, 0, model::max_channels);
  std::string text;
  // Twelve bytes hold a ten-digit count with CR LF; the extra eight are for the first line.
  text.reserve(12 * static_cast<std::size_t>(end) + 8);
  char line[32];
  std::snprintf(line, sizeof line, "%u\r\n", static_cast<unsigned>(end));
  text += line;
  for (int c = 0; c < end; ++c) {
    std::snprintf(line, sizeof line, "%lu\r\n", static_cast<unsigned long>(channel_count(s, c)));
    text += line;
  }
  return text;
}

bool write_ascii_file(const std::string& path, const model::Spectrum& s, int end_channel) {
  const std::string text = ascii_spectrum_text(s, end_channel);
  return write_file_atomically(
      path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace spectrum
