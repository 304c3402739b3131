// Fuzz target: the M2D reader over arbitrary bytes; the last byte stands for the
// data type a user may pick in the parameter dialog.
#include "fuzz_common.h"
#include "spectrum/read_m2d.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const spectrum::Bytes bytes(data, size);
  spectrum::M2dParameters p = spectrum::m2d_parameters(bytes);
  if (size > 0 && (data[size - 1] & 0x80) != 0) p.data_type = data[size - 1] % 12;
  spectrum::ParsedSpectrum parsed = fuzzing::fresh();
  if (spectrum::parse_m2d(bytes, p, "FUZZ.DAT", parsed) == spectrum::ReadStatus::read)
    fuzzing::exercise(model::type_m2d, std::move(parsed), false);
  return 0;
}
