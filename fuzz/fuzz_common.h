// Shared part of the reader fuzz targets: whatever a reader made of the bytes is
// committed into a Spectrum, its header page is built, the calibration handed
// over and both writers run, as the program would do after reading. A broken
// invariant stops the run.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "model/calibration.h"
#include "spectrum/header_text.h"
#include "spectrum/read_common.h"
#include "spectrum/read_spectrum.h"
#include "spectrum/write_ascii.h"
#include "spectrum/write_sampo.h"
#include "spectrum/write_text_formats.h"

namespace fuzzing {

inline void check(bool ok) {
  if (!ok) std::abort();
}

inline spectrum::ParsedSpectrum fresh() { return spectrum::ParsedSpectrum::fresh(); }

inline void exercise(int type, spectrum::ParsedSpectrum&& parsed, bool dual) {
  check(parsed.counts.size() == static_cast<std::size_t>(model::max_channels));
  check(parsed.channels >= 0 && parsed.channels <= model::max_channels);
  check(parsed.channels_provided >= 0 && parsed.channels_provided <= parsed.channels);
  check(parsed.channels_stated >= parsed.channels);
  // Channels the file does not hold read as 0.
  check(std::all_of(parsed.counts.begin() + parsed.channels_provided,
                    parsed.counts.begin() + std::max(parsed.channels_provided, parsed.channels),
                    [](std::uint32_t c) { return c == 0; }) ||
        type == model::type_seiko || type == model::type_geniepc);
  // One store for the whole run, as in the program (building a fresh one per
  // input would dominate the run time).
  static model::Spectrum s;
  s.dual = dual;
  s.selected_half = dual ? 0 : 1;
  model::roi_clear(s.rois);
  model::EnergyCalibration energy;
  model::WidthCalibration width;
  spectrum::ReadOptions options;
  options.energy = &energy;
  options.width = &width;
  spectrum::commit_spectrum(s, type, std::move(parsed), options);
  check(s.channels <= model::max_channels && s.title.size() <= 80);
  const spectrum::HeaderPage page = spectrum::header_page(s);
  check(!page.lines.empty());
  // The writers over the first channels only: they read the store, not the file,
  // and formatting 16,384 numbers per input would slow the fuzzer down tenfold.
  s.channels = std::min(s.channels, 64);
  const std::vector<std::uint8_t> sampo = spectrum::sampo_spectrum_bytes(s, s.header);
  check(sampo.size() == 780 + 4 * static_cast<std::size_t>(s.channels));
  (void)spectrum::ascii_spectrum_text(s, s.channels);
  check(spectrum::spe_text_of(s).find("$DATA:") != std::string::npos);
  check(spectrum::n42_text_of(s).find("<ChannelData>") != std::string::npos);
  check(!spectrum::csv_text_of(s).empty());
}

// Parses `data` with the reader of `type` through the common bytes entry point.
inline int run_type(int type, const std::uint8_t* data, std::size_t size) {
  const spectrum::Bytes bytes(data, size);
  spectrum::ParsedSpectrum parsed = fresh();
  spectrum::ReadOptions options;
  options.record = size > 0 ? data[size - 1] % 4 : 0;
  if (spectrum::parse_spectrum(type, bytes, "FUZZ.DAT", options, parsed) == spectrum::ReadStatus::read)
    exercise(type, std::move(parsed), size > 0 && (data[0] & 1) != 0);
  return 0;
}

}  // namespace fuzzing
