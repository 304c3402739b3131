/*
 * Both loops work in place: slope enters holding exp(-a^2) and leaves holding a derivative, so it
 * must be refilled before another run over the same channels.
 */
#include "fit/half_erfc_run.h"

#include <cmath>

#include "fit/half_erfc.h"
#include "fit/peak_model.h"
#include "fit/simd_clones.h"

namespace fit {

FIT_SIMD_CLONES void half_erfc_run(const HalfErfcRun& run, double* value, double* slope) {
  for (int i = run.first; i <= run.last; ++i) {
    const HalfErfc f = half_erfc_with((i - run.p) * run.scale + run.shift, slope[i - 1]);
    value[i - 1] = f.value;
    slope[i - 1] = f.derivative;
  }
}

FIT_SIMD_CLONES void half_erfc_run_times(const HalfErfcRun& run, double height, double* value, double* slope) {
  for (int i = run.first; i <= run.last; ++i) {
    const HalfErfc f = half_erfc_with((i - run.p) * run.scale + run.shift, slope[i - 1]);
    const double e = value[i - 1];
    const double d = height * e * f.derivative * run.scale;
    value[i - 1] = f.value * e;
    // A d of 3e-72 is stored as 3e-62; zero stays zero, and magnitudes from the threshold up pass
    // unchanged.
    slope[i - 1] = d * (std::fabs(d) < derivative_boost_below ? derivative_boost : 1.0);
  }
}

}  // namespace fit
