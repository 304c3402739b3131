#include "spectrum/read_silena.h"

#include "platform/byte_order.h"

namespace spectrum {

namespace {

long long number_at(const std::uint8_t* part, std::size_t at, std::size_t width) {
  return leading_integer(fixed_text(part + at, width));
}

}  // namespace

double silena_e0(const std::vector<std::uint8_t>& part) {
  return part.size() >= silena_part_size ? leading_real(fixed_text(part.data() + silena::e0, 16)) : 0.0;
}
double silena_e1(const std::vector<std::uint8_t>& part) {
  return part.size() >= silena_part_size ? leading_real(fixed_text(part.data() + silena::e1, 16)) : 0.0;
}

ReadStatus parse_silena(Bytes file, const std::string&, ParsedSpectrum& out) {
  using namespace silena;
  out.format_header.assign(silena_part_size, 0);
  std::uint8_t* part = out.format_header.data();
  if (!copy_out(file, 0, silena_part_size, part)) out.short_file = true;

  // 1. Counts.
  out.channels = limit_channels(platform::u16le(part, channels));
  read_u32_counts(file, silena_part_size, out.channels, out);

  // 2. Stored regions, in file order.
  const int regions = std::min<int>(platform::u16le(part, region_count), max_regions);
  out.stored_regions.clear();
  for (int i = 0; i < regions; ++i) {
    model::RoiEntry r;
    r.start = platform::u16le(part, region_starts + 2 * static_cast<std::size_t>(i));
    r.end = platform::u16le(part, region_ends + 2 * static_cast<std::size_t>(i));
    out.stored_regions.push_back(r);
  }

  // 3-5. Tag, start time, live and true time.
  out.header.set_tag_number(static_cast<std::int32_t>(number_at(part, tag, 6)));
  auto field = [&](std::size_t at, std::size_t width) { return static_cast<int>(number_at(part, at, width)); };
  out.header.set_start_time(local_seconds(field(measure_date + 6, 4), field(measure_date + 3, 2), field(measure_date, 2),
                                          field(measure_time, 2), field(measure_time + 3, 2), field(measure_time + 6, 2)));
  const long long live = 100 * number_at(part, live_seconds, 12) + number_at(part, live_hundredths, 4);
  const long long real = 100 * number_at(part, true_seconds, 12) + number_at(part, true_hundredths, 4);
  out.header.set_live_time_cs(static_cast<std::int32_t>(live));
  out.header.set_true_time_cs(static_cast<std::int32_t>(real));

  // 6. Common header; the calibration is the text of the header.
  out.header.set_segment(0);
  out.header.set_title(fixed_text(part + title, 26));
  out.header.set_calibration_order(0);
  const double gain = silena_e1(out.format_header);
  out.header.set_energy_offset(static_cast<float>(silena_e0(out.format_header)));
  out.header.set_energy_gain(gain == 0.0 ? 1.0f : static_cast<float>(gain));
  return ReadStatus::read;
}

}  // namespace spectrum
