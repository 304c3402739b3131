#include "spectrum/read_ascii.h"

namespace spectrum {

ReadStatus parse_ascii(Bytes text, const std::string&, ParsedSpectrum& out) {
  TextScanner scan(text);
  long long stated = 0;
  if (!scan.read_i(stated)) return ReadStatus::not_readable;
  out.format_header.clear();
  out.channels = limit_channels(stated);
  int c = 0;
  for (std::uint32_t v; c < out.channels && scan.read_lu(v); ++c) out.counts[c] = v;
  out.channels_provided = c;
  if (c < out.channels) out.short_file = true;

  out.header.set_segment(0);
  out.header.set_tag_number(1);
  out.header.set_title("ASCII spectrum");
  out.header.set_calibration_order(0);
  return ReadStatus::read;
}

}  // namespace spectrum
