#include "spectrum/read_accuspec.h"

#include "platform/byte_order.h"
#include "spectrum/read_checks.h"

namespace spectrum {

namespace {

std::uint32_t word_swapped(const std::uint8_t* p, std::size_t at) {
  return (static_cast<std::uint32_t>(platform::u16le(p, at)) << 16) | platform::u16le(p, at + 2);
}

// What the layout allows: the 1024-byte header, channels a * b matching the file
// size, hundredths below 100, a second of the day within a day, a day of the
// year and a year (two or four digits), the times in range, a text title.
bool plausible_accuspec(Bytes file) {
  using namespace accuspec;
  if (!checks::holds_header(file, counts)) return false;
  if (!checks::is_binary(file)) return false;
  const std::uint8_t* p = file.data();
  const long long stated = static_cast<long long>(platform::u16le(p, channels_a)) * platform::u16le(p, channels_b);
  if (!checks::channels_fit(file, counts, stated, 4)) return false;
  const unsigned live_cs = platform::u16le(p, live_hundredths), true_cs = platform::u16le(p, true_hundredths);
  if (live_cs > 99 || true_cs > 99) return false;
  if (word_swapped(p, seconds_of_day) > 86400) return false;
  if (platform::u16le(p, day_of_year) > 366) return false;
  const unsigned y = platform::u16le(p, year);
  if (!(y < 200 || (y >= 1900 && y <= 2099))) return false;
  if (!checks::plausible_times(word_swapped(p, live_seconds) + live_cs / 100.0,
                               word_swapped(p, true_seconds) + true_cs / 100.0))
    return false;
  return checks::is_text_field(p + title, 64);
}

}  // namespace

ReadStatus parse_accuspec(Bytes file, const std::string&, ParsedSpectrum& out) {
  using namespace accuspec;
  if (!plausible_accuspec(file)) return ReadStatus::not_readable;
  // 1. File bytes 0-511 into the format part.
  out.format_header.assign(accuspec_part_size, 0);
  std::uint8_t* part = out.format_header.data();
  (void)copy_out(file, 0, accuspec_part_size, part);

  // 2. Convert in place: word-swapped integers, VAX reals.
  for (std::size_t at : {live_seconds, true_seconds, seconds_of_day})
    platform::put_u32le(part, at, word_swapped(part, at));
  for (std::size_t at : {e0, e1, e2, width_a, width_b})
    platform::put_f32le(part, at, vax_f_to_float(platform::u16le(part, at), platform::u16le(part, at + 2)));
  if (platform::f32le(part, e1) == 0.0f) platform::put_f32le(part, e1, 1.0f);  // no calibration

  // 3. Counts, word-swapped.
  set_channels(out, static_cast<long long>(platform::u16le(part, channels_a)) * platform::u16le(part, channels_b));
  const std::size_t available = file.size() > counts ? (file.size() - counts) / 4 : 0;
  out.channels_provided = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(out.channels), available));
  for (int c = 0; c < out.channels_provided; ++c)
    out.counts[c] = word_swapped(file.data(), counts + 4 * static_cast<std::size_t>(c));
  if (out.channels_provided < out.channels) out.short_file = true;

  // 4. Start: the day of the year as day of January (the C library turns it into a
  // date), plus the seconds of the day. Years are stored with four digits; a value
  // below 1900 counts from 1900 (95 is 1995).
  const int stored_year = platform::u16le(part, year);
  const int full_year = stored_year >= 1900 ? stored_year : 1900 + stored_year;
  const std::int32_t midnight = local_seconds(full_year, 1, platform::u16le(part, day_of_year), 0, 0, 0);
  const long long start = midnight == 0 ? 0 : static_cast<long long>(midnight) + platform::u32le(part, seconds_of_day);
  out.header.set_start_time(start > INT32_MAX ? 0 : static_cast<std::int32_t>(start));

  // 5. Common header.
  out.header.set_segment(0);
  out.header.set_tag_number(platform::i16le(part, tag));
  out.header.set_title(fixed_text(part + title, 26));
  const long long live = 100LL * platform::u32le(part, live_seconds) + platform::u16le(part, live_hundredths);
  const long long real = 100LL * platform::u32le(part, true_seconds) + platform::u16le(part, true_hundredths);
  out.header.set_live_time_cs(static_cast<std::int32_t>(live));  // wraps as the 32-bit field does
  out.header.set_true_time_cs(static_cast<std::int32_t>(real));
  out.header.set_energy_offset(platform::f32le(part, e0));
  out.header.set_energy_gain(platform::f32le(part, e1));
  out.header.set_energy_e2(platform::f32le(part, e2));
  out.header.set_calibration_order(0);
  return ReadStatus::read;
}

}  // namespace spectrum
