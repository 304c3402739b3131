// Fuzz target: binary gamma libraries. The bytes are read as the NAA and as the
// PGAA sublibrary; a loaded library keeps its invariants through a restriction
// and a fetch of every line, and an analysis of a few peaks runs over it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "nuclide_id/gamma_library.h"
#include "nuclide_id/identification.h"
#include "platform/report_message.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void exercise(const std::vector<std::uint8_t>& bytes, int method) {
  nuclide_id::GammaLibrary lib;
  if (!nuclide_id::read_sublibrary(bytes, method, "/tmp", lib)) {
    check(!lib.loaded() && lib.nuclides.empty());
    return;
  }
  check(static_cast<int>(lib.nuclides.size()) == lib.nuclide_count);
  std::uint32_t offset = 0;
  for (const nuclide_id::LibraryNuclide& n : lib.nuclides) {
    check(n.store_offset == offset);
    offset += static_cast<std::uint32_t>(n.record.line_count > 0 ? n.record.line_count : 0) * nuclide_id::slot_size;
  }
  nuclide_id::restrict_library(lib, 50.0, 3000.0);
  for (const nuclide_id::LibraryNuclide& n : std::vector<nuclide_id::LibraryNuclide>(lib.nuclides))
    for (int j = 1; j <= n.record.line_count && j <= 64 && lib.loaded(); ++j) (void)nuclide_id::fetch_line(lib, n.record.code, j);
  nuclide_id::IdentificationSettings settings;
  nuclide_id::Identification id;
  if (lib.loaded() && nuclide_id::prepare_peaks(id, {{100.0, 0.1, 1e3, 30.0}, {1332.5, 0.1, 5e5, 700.0}, {2614.5, 0.1, 1e3, 30.0}},
                                                100.0, settings, lib))
    (void)nuclide_id::run_analysis(id, lib, settings, 100.0);
  for (const nuclide_id::MatchEntry& e : id.matches.entries) check(e.peak >= 1 && e.peak <= id.peaks.size());
  nuclide_id::unload_library(lib);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    platform::set_message_handler([](int, const std::string&, int) { return platform::button_ok; });
    return true;
  }();
  (void)quiet;
  const std::vector<std::uint8_t> bytes(data, data + size);
  exercise(bytes, nuclide_id::method_naa_thermal);
  exercise(bytes, nuclide_id::method_pgaa);
  return 0;
}
