// Fuzz target: the Nuclid.std parser over arbitrary text. Whatever it keeps
// must be consistent: every line and entry points at a nuclide read before it,
// and a loaded database holds at least one section.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "qa/reference_database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qa::ReferenceDatabase db;
  qa::parse_reference_database(std::string_view(reinterpret_cast<const char*>(data), size), "/fuzz", db);
  const int nuclides = static_cast<int>(db.nuclides.size());
  for (const qa::ReferenceLine& l : db.lines)
    if (l.nuclide < 0 || l.nuclide >= nuclides) std::abort();
  for (const qa::ReferenceSource& s : db.sources)
    if (s.nuclide < 0 || s.nuclide >= nuclides || s.certificate < 0) std::abort();
  if (db.loaded && db.nuclides.empty() && db.certificates.empty()) std::abort();
  if (db.status.empty()) std::abort();
  return 0;
}
