// Fuzz target: identification settings files (*.nus) read over a small loaded
// library; whatever is read, the selection stays within the library and the
// analysis runs with the values read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "nuclide_id/gamma_library.h"
#include "nuclide_id/identification.h"
#include "nuclide_id/identification_settings.h"
#include "platform/report_message.h"

namespace {

// Builds four nuclides with one line each, a known base against which the settings text can
// select.
nuclide_id::Sublibrary small_library() {
  nuclide_id::Sublibrary s;
  s.comments = {"fuzz"};
  for (const char* name : {"24Na", "60Co", "140La", "131I"}) {
    nuclide_id::SourceNuclide n;
    n.record.set_name(name);
    n.record.code = *nuclide_id::parse_nuclide(name);
    n.record.decay_code = 0x01;
    n.record.value15 = 1e5f;
    nuclide_id::GammaRecord g;
    g.code = n.record.code;
    // The list size is taken before the nuclide is added, so the energies run 500, 800, 1100 and
    // 1400.
    g.energy = 500.0f + static_cast<float>(s.nuclides.size()) * 300.0f;
    g.intensity = 50.0f;
    n.lines.push_back(g);
    s.nuclides.push_back(n);
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Loaded once and shared by all inputs, so whatever an input changes in it has to be undone
  // before returning.
  static nuclide_id::GammaLibrary lib;
  static const bool ready = [] {
    platform::set_message_handler([](int, const std::string&, int) { return platform::button_ok; });
    const nuclide_id::Sublibrary s = small_library();
    // The library is written to bytes and read back, so it arrives through the ordinary reader.
    return nuclide_id::read_sublibrary(nuclide_id::write_library_bytes(&s, nullptr), nuclide_id::method_naa_thermal,
                                       "/tmp", lib);
  }();
  if (!ready) std::abort();
  nuclide_id::IdentificationSettings s;
  (void)nuclide_id::load_settings_text(std::string(reinterpret_cast<const char*>(data), size), s, lib);
  if (nuclide_id::count_selected(lib) > lib.nuclide_count) std::abort();
  nuclide_id::Identification id;
  // Both peaks sit exactly on library lines, those of 24Na and 60Co.
  if (nuclide_id::prepare_peaks(id, {{500.0, 0.1, 1e3, 30.0}, {800.0, 0.1, 1e6, 30.0}}, 10.0, s, lib))
    (void)nuclide_id::run_analysis(id, lib, s, 10.0);
  // Restores the selection, so the next input does not depend on this one.
  nuclide_id::select_all(lib);
  return 0;
}
