// Fuzz target: the spe_text reader over arbitrary bytes.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzing::run_type(model::type_spe_text, data, size);
}
