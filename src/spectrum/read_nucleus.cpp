#include "spectrum/read_nucleus.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "spectrum/read_checks.h"

namespace spectrum {

namespace {

constexpr std::size_t counts_at = 512;

// The 512-byte header, a channel count at 266 that matches the file size
// (512 + 4 N) and a text title.
bool plausible_nucleus(Bytes file) {
  if (!checks::holds_header(file, counts_at)) return false;
  if (!checks::is_binary(file)) return false;
  if (!checks::channels_fit(file, counts_at, platform::u16le(file.data(), 266), 4)) return false;
  return checks::is_text_field(file.data() + nucleus_title, nucleus_title_width);
}

}  // namespace

ReadStatus parse_nucleus(Bytes file, const std::string&, ParsedSpectrum& out) {
  if (!plausible_nucleus(file)) return ReadStatus::not_readable;
  out.format_header.assign(nucleus_part_size, 0);
  std::uint8_t* part = out.format_header.data();
  (void)copy_out(file, 0, nucleus_part_size, part);
  set_channels(out, platform::u16le(part, 266));
  read_u32_counts(file, counts_at, out.channels, out);
  out.header.set_segment(0);
  // The 15 title characters go into the header's title field as they are.
  std::copy_n(part + nucleus_title, nucleus_title_width, out.header.bytes.data() + 10);
  out.header.set_calibration_order(0);
  return ReadStatus::read;
}

}  // namespace spectrum
