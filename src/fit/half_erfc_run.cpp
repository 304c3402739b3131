#include "fit/half_erfc_run.h"

#include <cmath>

#include "fit/half_erfc.h"
#include "fit/peak_model.h"

// Where the loader can choose between versions of a function (x86-64, ELF),
// each loop is also compiled for AVX2, four channels per instruction, and the
// version the processor runs is taken. The file is compiled with
// -ffp-contract=off, so no version fuses a multiply and an add: all give the
// same bits.
#if defined(__x86_64__) && defined(__ELF__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define HALF_ERFC_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef HALF_ERFC_CLONES
#define HALF_ERFC_CLONES
#endif

namespace fit {

HALF_ERFC_CLONES void half_erfc_run(const HalfErfcRun& run, double* value, double* slope) {
  for (int i = run.first; i <= run.last; ++i) {
    const HalfErfc f = half_erfc_with((i - run.p) * run.scale + run.shift, slope[i - 1]);
    value[i - 1] = f.value;
    slope[i - 1] = f.derivative;
  }
}

HALF_ERFC_CLONES void half_erfc_run_times(const HalfErfcRun& run, double height, double* value, double* slope) {
  for (int i = run.first; i <= run.last; ++i) {
    const HalfErfc f = half_erfc_with((i - run.p) * run.scale + run.shift, slope[i - 1]);
    const double e = value[i - 1];
    const double d = height * e * f.derivative * run.scale;
    value[i - 1] = f.value * e;
    slope[i - 1] = d * (std::fabs(d) < derivative_boost_below ? derivative_boost : 1.0);
  }
}

}  // namespace fit
