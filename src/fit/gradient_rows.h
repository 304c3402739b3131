// The weighted derivative terms of one peak, channel by channel, for the
// gradient of the fit objective (region_objective.cpp). Each function fills
// rows (index i - 1 for channel i) with the term that the gradient sum of one
// parameter takes at channel i; the objective then adds each row up in channel
// order. Making the terms apart from the sums lets the compiler vectorise them
// (the sums themselves must be formed one channel after the other, in the
// order of the channel-by-channel model). Every term is formed as the
// per-channel model forms it, so the sums are the same to the last bit.
#pragma once

namespace fit {

// One peak's parameters and its factors (G, C, D, M, F'(y), CL, DL of
// region_objective.cpp, index i - 1), and the shared shape values.
struct PeakRowInput {
  double h, position, inv_w;
  double skew_a, inv_bw, inv_b, skew_offset, skew_scale;
  double step, inv_s2w;
  double tail, inv_vw, inv_v, tail_offset, tail_scale;
  const double *gauss, *skew, *skew_edge, *step_factor, *step_edge, *tail_factor, *tail_edge;
};

// Rows of the terms: of the peak's amplitude, position and width, and of three
// shared parameters (which ones depends on the function).
struct TermRows {
  double *h, *p, *w, *s1, *s2, *s3;
};

// The peak's own terms over first..last with weights wt: s1 = A, s2 = B (s3 unused).
void peak_rows(const PeakRowInput& in, bool tied, const double* wt, int first, int last, const TermRows& out);

// The step's and long tail's terms over channels of the core: s1 = S, s2 = T2,
// s3 = V (s2 and s3 unused without the long tail).
void core_rows(const PeakRowInput& in, bool has_tail, const double* wt, int first, int last, const TermRows& out);

// The same where only the step at full height and the long tail's exponential are left.
void tail_zone_rows(const PeakRowInput& in, const double* wt, int first, int last, const TermRows& out);

}  // namespace fit
