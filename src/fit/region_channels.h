// The passes of the fit objective over every channel of a region (arrays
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

}  // namespace fit
