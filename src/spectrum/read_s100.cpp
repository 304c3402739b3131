#include "spectrum/read_s100.h"

namespace spectrum {

ReadStatus parse_s100(Bytes file, const std::string&, ParsedSpectrum& out) {
  // The file header is the common header; bytes the file lacks stay zero.
  out.header = model::SpectrumHeader{};
  if (!copy_out(file, 0, model::header_size, out.header.bytes.data())) out.short_file = true;
  out.format_header.clear();
  out.channels = limit_channels(u16_or0(file, 126));
  read_u32_counts(file, model::header_size, out.channels, out);
  if (out.header.energy_gain() == 0.0f) out.header.set_energy_gain(1.0f);
  return ReadStatus::read;
}

}  // namespace spectrum
