// Fuzz target: the *.lin and *.fwh files of the nonlinearity and resolution
// modules. A file taken is refitted and written again; what is read back from
// the written file must be taken too, with the same data sets.
#include "fuzz_common.h"
#include "qa/nonlinearity.h"
#include "qa/resolution.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  qa::NonlinearityCurve curve;
  if (qa::parse_nonlinearity_curve(bytes, curve)) {
    (void)curve.value(100.0);
    (void)curve.variance(100.0);
  }
  qa::NonlinearityModule lin;
  if (qa::parse_nonlinearity_file(bytes, lin)) {
    fuzzing::check(!lin.sets.empty() && lin.settings.degree >= 1 && lin.settings.degree <= 8);
    if (qa::calculate_nonlinearity(lin, qa::BaselineMode::optimum) == qa::NonlinearityFitStatus::ok) {
      qa::NonlinearityModule again;
      fuzzing::check(qa::parse_nonlinearity_file(qa::nonlinearity_file_bytes(lin), again));
      fuzzing::check(again.sets.size() == lin.sets.size());
      (void)qa::nonlinearity_report_text(lin, true, 0);
    }
  }
  qa::ResolutionModule fwh;
  if (qa::parse_resolution_file(bytes, fwh)) {
    (void)qa::resolution_report_text(fwh, false, 0);
    if (!fwh.sets.empty()) {
      qa::ResolutionModule again;
      fuzzing::check(qa::parse_resolution_file(qa::resolution_file_bytes(fwh), again));
      fuzzing::check(again.sets.size() == fwh.sets.size());
    }
  }
  return 0;
}
