// Fuzz target: the *.eff reader over arbitrary bytes, and a refit of what it
// accepts. An accepted file has a degree of 1 to 8 and finite values; the fit
// either succeeds with a finite curve or reports why it cannot be made.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qa/efficiency.h"
#include "qa/efficiency_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  qa::EfficiencyCurve curve;
  if (qa::parse_efficiency_curve(bytes, curve)) {
    const int n = curve.polynomial.degree;
    if (n < qa::min_degree || n > qa::max_degree) std::abort();
    (void)curve.efficiency(500.0);
    (void)curve.relative_variance(500.0);
  }
  qa::EfficiencyModule m;
  if (!qa::parse_efficiency_file(bytes, m)) return 0;
  if (qa::calculate_efficiency(m) == qa::EfficiencyFitStatus::ok) {
    for (int i = 0; i < m.fit.parameter_count; ++i)
      if (!std::isfinite(m.fit.parameters[static_cast<std::size_t>(i)])) std::abort();
    const std::vector<std::uint8_t> again = qa::efficiency_file_bytes(m);
    qa::EfficiencyModule reopened;
    if (!qa::parse_efficiency_file(again, reopened)) std::abort();
  }
  return 0;
}
