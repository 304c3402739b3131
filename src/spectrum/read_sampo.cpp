#include "spectrum/read_sampo.h"

#include <algorithm>

#include <cmath>

#include "platform/byte_order.h"
#include "spectrum/read_checks.h"

namespace spectrum {

namespace {

// Local time of the six words year, month, day, hour, minute, second at `at`.
std::int32_t time_words(const std::uint8_t* part, std::size_t at) {
  auto w = [&](int i) { return static_cast<int>(platform::i16le(part, at + 2 * static_cast<std::size_t>(i))); };
  return local_seconds(w(0), w(1), w(2), w(3), w(4), w(5));
}

// Whether the six time words at `at` hold a time (not all zero).
bool recorded(const std::uint8_t* part, std::size_t at) {
  for (std::size_t i = 0; i < 6; ++i)
    if (platform::i16le(part, at + 2 * i) != 0) return true;
  return false;
}

bool plausible_time_words(const std::uint8_t* part, std::size_t at) {
  auto w = [&](int i) { return static_cast<int>(platform::i16le(part, at + 2 * static_cast<std::size_t>(i))); };
  return checks::plausible_calendar(w(0), w(1), w(2), w(3), w(4), w(5));
}

// Seconds as the header's hundredths, rounded (841.42 s is 84,142, though the
// single-precision value is 841.419983).
std::int32_t hundredths(double seconds) { return int32_from_real(std::round(seconds * 100.0)); }

// A text description, the channel count at 100 matching the file size
// (780 + 4 N), start and end as calendar times, times in range, counts that
// are numbers.
bool plausible_sampo(Bytes file) {
  using namespace sampo;
  if (!checks::holds_header(file, counts)) return false;
  if (!checks::is_binary(file)) return false;
  const std::uint8_t* p = file.data();
  const long long stated = platform::u16le(p, channels);
  if (!checks::channels_fit(file, counts, stated, 4)) return false;
  if (!plausible_time_words(p, start) || !plausible_time_words(p, end)) return false;
  if (!checks::plausible_times(platform::f32le(p, live), platform::f32le(p, real))) return false;
  if (!checks::is_text_field(p + text, text_width)) return false;
  const std::size_t held = std::min<std::size_t>(static_cast<std::size_t>(stated), (file.size() - counts) / 4);
  for (std::size_t c = 0; c < held; ++c)
    if (!checks::finite(platform::f32le(p, counts + 4 * c))) return false;
  return true;
}

}  // namespace

ReadStatus parse_sampo(Bytes file, const std::string& display_name, ParsedSpectrum& out) {
  using namespace sampo;
  if (!plausible_sampo(file)) return ReadStatus::not_readable;
  out.format_header.assign(sampo_part_size, 0);
  std::uint8_t* part = out.format_header.data();
  (void)copy_out(file, 0, 180, part);
  set_channels(out, platform::u16le(part, channels));
  const std::int32_t start_time = time_words(part, start);
  const std::int32_t end_time = time_words(part, end);
  const double live_s = f32_or0(file, live);
  double real_s = f32_or0(file, real);
  if (real_s == 0.0 && recorded(part, end)) {
    real_s = static_cast<double>(end_time) - static_cast<double>(start_time);
    if (real_s < 0.0) return ReadStatus::not_readable;  // ends before it starts
  }

  // Counts: reals truncated to integers.
  const std::size_t available = file.size() > counts ? (file.size() - counts) / 4 : 0;
  out.channels_provided = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(out.channels), available));
  for (int c = 0; c < out.channels_provided; ++c)
    out.counts[c] = count_from_real(platform::f32le(file.data(), counts + 4 * static_cast<std::size_t>(c)));
  if (out.channels_provided < out.channels) out.short_file = true;

  out.header.set_segment(0);
  out.header.set_tag_number(0);
  out.header.set_title(display_name.substr(0, 26));
  out.header.set_start_time(start_time);
  out.header.set_live_time_cs(hundredths(live_s));
  out.header.set_true_time_cs(hundredths(real_s));
  out.header.set_calibration_order(0);
  platform::put_f32le(part, part_live, static_cast<float>(live_s * 100.0));
  platform::put_f32le(part, part_real, static_cast<float>(real_s * 100.0));
  return ReadStatus::read;
}

}  // namespace spectrum
