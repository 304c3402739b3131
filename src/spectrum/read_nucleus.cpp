#include "spectrum/read_nucleus.h"

#include <algorithm>

#include "platform/byte_order.h"

namespace spectrum {

ReadStatus parse_nucleus(Bytes file, const std::string&, ParsedSpectrum& out) {
  out.format_header.assign(nucleus_part_size, 0);
  std::uint8_t* part = out.format_header.data();
  if (!copy_out(file, 0, nucleus_part_size, part)) out.short_file = true;
  out.channels = limit_channels(platform::u16le(part, 266));
  read_u32_counts(file, 512, out.channels, out);
  out.header.set_segment(0);
  // The 15 title characters go into the header's title field as they are.
  std::copy_n(part + nucleus_title, nucleus_title_width, out.header.bytes.data() + 10);
  out.header.set_calibration_order(0);
  return ReadStatus::read;
}

}  // namespace spectrum
