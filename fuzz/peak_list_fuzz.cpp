// Fuzz target: the peak-list loader over arbitrary bytes, in every kind and load
// mode. Entries must be finite numbers and stay in position order.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qa/peak_list_files.h"
#include "platform/report_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const platform::MessageHandler silent = [](int, const std::string&, int) { return platform::button_ok; };
  // The static initialiser runs the comma expression once per process, so the handler is not
  // installed again for each input.
  static const bool installed = (platform::set_message_handler(silent), true);
  (void)installed;
  const std::vector<std::uint8_t> bytes(data, data + size);
  for (int kind = 0; kind < qa::peak_file_kind_count; ++kind)
    for (qa::LoadMode mode : {qa::LoadMode::positions, qa::LoadMode::energies, qa::LoadMode::efficiency,
                              qa::LoadMode::nonlinearity, qa::LoadMode::resolution}) {
      model::PeakList list;
      model::EnergyCalibration energy;
      // Two points fix a straight line: channel 100 is 50 and channel 2100 is 1050, hence 0.5 per
      // channel. It is rebuilt for each run because the loader receives it by reference.
      energy.c1 = 100.0;
      energy.e1 = 50.0;
      energy.c2 = 2100.0;
      energy.e2 = 1050.0;
      energy.mode = model::energy_fixed;
      model::set_energy_points(energy);
      qa::LoadOptions options;
      options.dual_half_channels = kind == 0 ? 2048 : 0;
      qa::load_peak_list_bytes(bytes, static_cast<qa::PeakFileKind>(kind), mode, list, energy, options);
      for (int i = 0; i < list.count(); ++i) {
        const model::PeakEntry& e = list.entry(i);
        if (!std::isfinite(e.position) || !std::isfinite(e.sigma)) std::abort();
        // Neighbours may be out of order by up to 4: after a position of 100, 96 passes and 95
        // aborts.
        if (i > 0 && list.entry(i - 1).position > e.position + 4.0f) std::abort();
      }
    }
  return 0;
}
