#include "spectrum/read_s100.h"

#include "platform/byte_order.h"
#include "spectrum/read_checks.h"

namespace spectrum {

namespace {

// The S100 header has no signature; what tells an S100 file: the channel count
// at 126 matches the file size (128 + 4 N), the times, the start and the
// calibration are in range, and the title is text.
bool plausible_s100(Bytes file) {
  if (!checks::holds_header(file, model::header_size)) return false;
  if (!checks::is_binary(file)) return false;
  const std::uint8_t* h = file.data();
  if (!checks::channels_fit(file, model::header_size, platform::u16le(h, 126), 4)) return false;
  if (!checks::plausible_times(platform::i32le(h, 48) / 100.0, platform::i32le(h, 52) / 100.0)) return false;
  if (!checks::plausible_start(platform::i32le(h, 38))) return false;
  if (h[87] > 3) return false;  // order of the energy calibration
  for (std::size_t at : {68u, 72u, 76u})
    if (!checks::finite(platform::f32le(h, at))) return false;
  return checks::is_text_field(h + 10, 26);
}

}  // namespace

ReadStatus parse_s100(Bytes file, const std::string&, ParsedSpectrum& out) {
  if (!plausible_s100(file)) return ReadStatus::not_readable;
  // The file header is the common header.
  out.header = model::SpectrumHeader{};
  (void)copy_out(file, 0, model::header_size, out.header.bytes.data());
  out.format_header.clear();
  set_channels(out, u16_or0(file, 126));
  read_u32_counts(file, model::header_size, out.channels, out);
  if (out.header.energy_gain() == 0.0f) out.header.set_energy_gain(1.0f);
  return ReadStatus::read;
}

}  // namespace spectrum
