// The passes of the fit objective over the channels of a region (arrays
// indexed i - 1 for channel i = 1..n), in loops without dependence between
// channels, compiled so that they vectorise (see src/CMakeLists.txt); each
// value is the one the channel-by-channel model computes.
#pragma once

namespace fit {

// b(i) = b0 + b1*i (+ b2*i^2 when curved), 0 where that is negative; from(i) = 0
// there (the polynomial's derivatives are dropped) and -1 elsewhere.
void polynomial_background(double b0, double b1, bool curved, double b2, int n, double* b, int* from);

// With p(i) the peak sum: p(i) = 0 where |p(i)| < the floor (dropped(i) = 1
// where it was not 0 already, else 0), fit(i) = b(i) + p(i), r = (y(i) -
// fit(i))/sigma(i), square(i) = r*r and w(i) = -r/sigma(i), given 1/sigma(i).
// Returns whether any p(i) was dropped.
bool values_and_weights(int n, const double* y, const double* inverse_sigma, const double* b, double* p, double* fit,
                        double* square, double* w, unsigned char* dropped);

// p(i) += h*G(i) + h_a*C(i) over first..last: one peak's value (h_a = H*A).
void add_peak_values(double h, double h_a, const double* gauss, const double* skew, int first, int last, double* p);

// b(i) += one peak's step and long tail: h_s (= H*S) over 1..quiet_last, h_s +
// h_t*CL(i) over the tail zone, h_s*M(i) + h_t*CL(i) over the core (h_s*M(i) + 0
// without the long tail), h_t = H*T2.
struct BackgroundRuns {
  int quiet_last, zone_first, zone_last, core_first, core_last;
};
void add_peak_background(double h_s, double h_t, bool has_tail, const double* step, const double* tail,
                         const BackgroundRuns& runs, double* b);

// b(i) < 0 over 1..last set to 0 with from(i) = mark; returns whether any was.
bool clamp_background(int last, int mark, double* b, int* from);

}  // namespace fit
