#include "spectrum/read_sampo.h"

#include <algorithm>

#include "platform/byte_order.h"

namespace spectrum {

namespace {

// Local time of the six words year, month, day, hour, minute, second at `at`.
std::int32_t time_words(const std::uint8_t* part, std::size_t at) {
  auto w = [&](int i) { return static_cast<int>(platform::i16le(part, at + 2 * static_cast<std::size_t>(i))); };
  return local_seconds(w(0), w(1), w(2), w(3), w(4), w(5));
}

}  // namespace

ReadStatus parse_sampo(Bytes file, const std::string& display_name, ParsedSpectrum& out) {
  using namespace sampo;
  out.format_header.assign(sampo_part_size, 0);
  std::uint8_t* part = out.format_header.data();
  if (!copy_out(file, 0, 180, part)) out.short_file = true;
  if (!has(file, real, 4)) out.short_file = true;

  out.channels = limit_channels(platform::u16le(part, channels));
  const std::int32_t start_time = time_words(part, start);
  const std::int32_t end_time = time_words(part, end);
  const double live_s = f32_or0(file, live);
  double real_s = f32_or0(file, real);
  if (real_s == 0.0) real_s = static_cast<double>(end_time) - static_cast<double>(start_time);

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
  out.header.set_live_time_cs(int32_from_real(live_s * 100.0));
  out.header.set_true_time_cs(int32_from_real(real_s * 100.0));
  out.header.set_calibration_order(0);
  platform::put_f32le(part, part_live, static_cast<float>(live_s * 100.0));
  platform::put_f32le(part, part_real, static_cast<float>(real_s * 100.0));
  return ReadStatus::read;
}

}  // namespace spectrum
