/*
 * Turns the bytes of a Silena file into a ParsedSpectrum in two passes over the same header. The
 * first pass only checks, and refuses the file before anything of the result is written. The
 * second copies the header into the format part and takes the regions, tag, times and title from
 * that copy. The two calibration readers work on the format part alone, so they serve the parse as
 * well as a caller that has kept nothing but the part.
 */
#include "spectrum/read_silena.h"

#include "platform/byte_order.h"
#include "spectrum/read_checks.h"

namespace spectrum {

namespace {

long long number_at(const std::uint8_t* part, std::size_t at, std::size_t width) {
  return leading_integer(fixed_text(part + at, width));
}

// The 1670-byte header, a channel count at 2 that matches the file size
// (1670 + 4 N), number fields that hold digits,
// a calendar start, times in range and text fields that are text.
bool plausible_silena(Bytes file) {
  using namespace silena;
  if (!checks::holds_header(file, silena_part_size)) return false;
  if (!checks::is_binary(file)) return false;
  const std::uint8_t* p = file.data();
  if (!checks::channels_fit(file, silena_part_size, platform::u16le(p, channels), 4)) return false;
  struct Field {
    std::size_t at, width;
  };
  // The date is stored day first, so with the date at 72 the day is at 72, the month at 75 and the
  // year at 78. The separators between them are not in the list, which is why they may be any
  // character.
  for (const Field f : {Field{tag, 6}, Field{measure_date, 2}, Field{measure_date + 3, 2}, Field{measure_date + 6, 4},
                        Field{measure_time, 2}, Field{measure_time + 3, 2}, Field{measure_time + 6, 2},
                        Field{live_seconds, 12}, Field{live_hundredths, 4}, Field{true_seconds, 12},
                        Field{true_hundredths, 4}})
    if (!checks::is_number_field(p + f.at, f.width, f.at == tag)) return false;
  auto field = [&](std::size_t at, std::size_t width) { return static_cast<int>(number_at(p, at, width)); };
  if (!checks::plausible_calendar(field(measure_date + 6, 4), field(measure_date + 3, 2), field(measure_date, 2),
                                  field(measure_time, 2), field(measure_time + 3, 2), field(measure_time + 6, 2)))
    return false;
  const double live = static_cast<double>(number_at(p, live_seconds, 12)) + number_at(p, live_hundredths, 4) / 100.0;
  const double real = static_cast<double>(number_at(p, true_seconds, 12)) + number_at(p, true_hundredths, 4) / 100.0;
  if (!checks::plausible_times(live, real)) return false;
  for (const Field f : {Field{title, title_width}, Field{sample_date, 10}, Field{sample_time, 8}, Field{e0, 16},
                        Field{e1, 16}})
    if (!checks::is_text_field(p + f.at, f.width)) return false;
  return true;
}

}  // namespace

// A part shorter than the full header gives 0 instead of a read past its end.
double silena_e0(const std::vector<std::uint8_t>& part) {
  return part.size() >= silena_part_size ? leading_real(fixed_text(part.data() + silena::e0, 16)) : 0.0;
}
double silena_e1(const std::vector<std::uint8_t>& part) {
  return part.size() >= silena_part_size ? leading_real(fixed_text(part.data() + silena::e1, 16)) : 0.0;
}

ReadStatus parse_silena(Bytes file, const std::string&, ParsedSpectrum& out) {
  using namespace silena;
  if (!plausible_silena(file)) return ReadStatus::not_readable;
  // The part gets its full 1670 bytes before the copy, so the fixed offsets used below stay inside
  // it. Resizing format_header after this would leave `part` dangling.
  out.format_header.assign(silena_part_size, 0);
  std::uint8_t* part = out.format_header.data();
  (void)copy_out(file, 0, silena_part_size, part);

  // 1. Counts.
  set_channels(out, platform::u16le(part, channels));
  read_u32_counts(file, silena_part_size, out.channels, out);

  // 2. Stored regions, in file order.
  const int regions = std::min<int>(platform::u16le(part, region_count), max_regions);
  out.stored_regions.clear();
  // With at most 150 regions the last start is read at 1368, just before the ends begin at 1370,
  // and the last end at 1668, the final two bytes of the header.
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
  // Integer arithmetic keeps the hundredths exact: 841 in the seconds field and 42 in the other
  // give 84,142.
  const long long live = 100 * number_at(part, live_seconds, 12) + number_at(part, live_hundredths, 4);
  const long long real = 100 * number_at(part, true_seconds, 12) + number_at(part, true_hundredths, 4);
  out.header.set_live_time_cs(static_cast<std::int32_t>(live));
  out.header.set_true_time_cs(static_cast<std::int32_t>(real));

  // 6. Common header; the calibration is the text of the header.
  out.header.set_segment(0);
  out.header.set_title(fixed_text(part + title, 26));
  out.header.set_calibration_order(0);
  // The gain is read back from the format part, so the header copy must come first. A gain of 0
  // would put every channel at the same energy and is replaced by 1; the offset is kept as read.
  const double gain = silena_e1(out.format_header);
  out.header.set_energy_offset(static_cast<float>(silena_e0(out.format_header)));
  out.header.set_energy_gain(gain == 0.0 ? 1.0f : static_cast<float>(gain));
  return ReadStatus::read;
}

}  // namespace spectrum
