// Fuzz target: type guessing, then reading with the guessed type.
#include "fuzz_common.h"
#include "spectrum/guess_type.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const names[] = {"x.chn", "x.mca", "x.dat", "x.spe", "x.asc", "x.cnf", "x.spm", "x"};
  // The first byte of the input chooses the name, so the extension varies with the data: 10 gives
  // index 2, x.dat, and an empty input takes x.chn.
  const char* name = names[size > 0 ? data[0] % 8 : 0];
  const spectrum::TypeGuess g = spectrum::guess_spectrum_type(name, spectrum::Bytes(data, size));
  fuzzing::check(g.type >= -1 && g.type < model::spectrum_type_count);
  if (g.type >= 0 && g.type != model::type_geniepc) fuzzing::run_type(g.type, data, size);
  return 0;
}
