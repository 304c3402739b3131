// Small gamma libraries built in the tests: a few nuclides with chosen lines,
// written by the library writer and read back by the reader.
#pragma once

#include <string>
#include <vector>

#include "nuclide_id/gamma_library.h"
#include "nuclide_id/library_format.h"
#include "support/temp_dir.h"

namespace nuclide_test {

using nuclide_id::GammaRecord;
using nuclide_id::SourceNuclide;
using nuclide_id::Sublibrary;

// A nuclide `name` with lines of {energy, intensity}; energy uncertainty 0.
inline SourceNuclide nuclide(const std::string& name, std::vector<std::pair<double, double>> lines,
                             std::uint8_t decay = 0x01, double half_life = 1e6, const std::string& mother = "",
                             double mother_half_life = 0.0) {
  SourceNuclide n;
  n.record.set_name(name);
  n.record.code = *nuclide_id::parse_nuclide(name);
  n.record.decay_code = decay;
  n.record.value15 = static_cast<float>(half_life);
  n.record.value23 = static_cast<float>(mother_half_life);
  if (!mother.empty()) n.record.mother = *nuclide_id::parse_nuclide(mother);
  for (auto [e, i] : lines) {
    GammaRecord g;
    g.code = n.record.code;
    g.energy = static_cast<float>(e);
    g.intensity = static_cast<float>(i);
    n.lines.push_back(g);
  }
  return n;
}

inline Sublibrary naa(std::vector<SourceNuclide> nuclides, std::vector<std::string> comments = {"*test library"}) {
  Sublibrary s;
  s.comments = std::move(comments);
  s.nuclides = std::move(nuclides);
  return s;
}

inline std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
inline std::vector<std::uint8_t> bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

// A library of two nuclides used by several suites: 60Co (1173.2, 1332.5 keV)
// and 137Cs (661.657 keV).
inline Sublibrary cobalt_caesium() {
  return naa({nuclide("60Co", {{1173.228, 99.85}, {1332.492, 99.98}}, 0x01, 1.6634e8),
              nuclide("137Cs", {{661.657, 85.1}}, 0x0F, 9.49e8)});
}

}  // namespace nuclide_test
