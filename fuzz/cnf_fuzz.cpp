// Fuzz target: the CNF block reader of the converter, and the Genie-PC reader
// over what it writes.
#include "fuzz_common.h"
#include "spectrum/cnf_file.h"
#include "spectrum/read_genie.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  spectrum::CnfSpectrum cnf;
  if (spectrum::parse_cnf(spectrum::Bytes(data, size), cnf) != spectrum::CnfStatus::ok) return 0;
  fuzzing::check(cnf.counts.size() <= static_cast<std::size_t>(model::max_channels));
  spectrum::ParsedSpectrum parsed = fuzzing::fresh();
  if (spectrum::parse_genie_output(spectrum::cnf_counts_bytes(cnf), &cnf, parsed) == spectrum::ReadStatus::read)
    fuzzing::exercise(model::type_geniepc, std::move(parsed), false);
  return 0;
}
