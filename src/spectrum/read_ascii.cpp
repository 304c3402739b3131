#include "spectrum/read_ascii.h"

#include "spectrum/read_checks.h"

namespace spectrum {

ReadStatus parse_ascii(Bytes text, const std::string&, ParsedSpectrum& out) {
  // A text file whose first number is the channel count (at least 1), followed
  // by at least one count. (Files written from a part of a spectrum may hold
  // more numbers than they state; only the stated channels are read.)
  if (!checks::is_text_file(text)) return ReadStatus::not_readable;
  TextScanner scan(text);
  long long stated = 0;
  if (!scan.read_i(stated) || stated < 1) return ReadStatus::not_readable;
  out.format_header.clear();
  set_channels(out, stated);
  int c = 0;
  for (std::uint32_t v; c < out.channels && scan.read_lu(v); ++c) out.counts[c] = v;
  if (c == 0) return ReadStatus::not_readable;
  out.channels_provided = c;
  if (c < out.channels) out.short_file = true;

  out.header.set_segment(0);
  out.header.set_tag_number(1);
  out.header.set_title("ASCII spectrum");
  out.header.set_calibration_order(0);
  return ReadStatus::read;
}

}  // namespace spectrum
