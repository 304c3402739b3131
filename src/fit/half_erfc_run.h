// F(a) and F'(a) of the half-erfc approximation over a run of channels of one
// peak term, with a(i) = (i - p)*scale + shift, given exp(-a(i)^2) for each
// channel (the caller carries those from channel to channel). A loop without
// dependence between channels, compiled apart with -fno-trapping-math so that
// the compiler vectorises its choices (F for z < 0, the derivative boost): the
// values are those of half_erfc_with, channel by channel. Arrays are indexed
// i - 1 for channel i.
#pragma once

namespace fit {

struct HalfErfcRun {
  double p, scale, shift;  // the argument a(i)
  int first, last;         // channels
};

// In: slope = exp(-a^2). Out: value = F(a), slope = F'(a).
void half_erfc_run(const HalfErfcRun& run, double* value, double* slope);

// In: value = E, an exponential factor, slope = exp(-a^2). Out: value = F(a)*E and
// slope = height*E*F'(a)*scale, multiplied by 1e10 when below 1e-70 in magnitude.
void half_erfc_run_times(const HalfErfcRun& run, double height, double* value, double* slope);

}  // namespace fit
