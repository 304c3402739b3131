/*
 * Each loop turns one peak's already computed factor arrays into weighted derivative terms: it
 * first forms a slope along x = i - position, then gets the position, width and decay rows from
 * that slope by the chain rule. Rows are stored, not accumulated, so a second call on the same
 * rows replaces the terms of the first. The functions that take a flag pick a template instance
 * outside the loop, which leaves no test per channel.
 */
#include "fit/gradient_rows.h"
#include "fit/simd_clones.h"

namespace fit {

namespace {

template <bool tied>
[[gnu::always_inline]] inline void peak_loop(const PeakRowInput& input, const double* __restrict wt, int first, int last,
                                             const TermRows& out) {
  const PeakRowInput in = input;  // a copy: the stores below cannot change it, so its loads leave the loop
  const double h = in.h, pos = in.position, inv_w = in.inv_w, h_a = h * in.skew_a;
  double* __restrict rh = out.h;
  double* __restrict rp = out.p;
  double* __restrict rw = out.w;
  double* __restrict ra = out.s1;
  double* __restrict rb = out.s2;
  const double* __restrict gs = in.gauss;
  const double* __restrict cs = in.skew;
  const double* __restrict ds = in.skew_edge;
  FIT_IVDEP  // rows and factors are distinct arrays
  for (int ii = first - 1; ii < last; ++ii) {
    // Channels count from 1, arrays from 0: first = 5 and last = 7 visit ii = 4, 5, 6, and last <
    // first visits nothing.
    const int i = ii + 1;
    const double x = i - pos;
    const double u = x * inv_w;
    const double gauss = gs[ii];
    const double dg = -2.0 * u * (h * gauss) * inv_w;
    const double c_skew = cs[ii];
    const double t_slope = h_a * c_skew * in.inv_bw;
    const double d_edge = ds[ii];
    // The slope of Gaussian plus skew along x. Raising the position lowers x, hence -d for its
    // row; the shape depends on x times inv_w, hence -d*u for the width: d = -3 and u = 0.5 give
    // 3w and 1.5w.
    const double d = dg + t_slope + d_edge;
    const double w = wt[ii];
    rh[ii] = w * (gauss + in.skew_a * c_skew);
    rp[ii] = w * -d;
    rw[ii] = w * (-d * u);
    ra[ii] = w * (h * c_skew);
    double d_b;
    // The exponential's slope enters with -x/B either way. A tied edge follows B through x in the
    // same manner, an untied one only through its offset, so skew_offset*skew_scale takes the
    // place of x.
    if constexpr (tied) d_b = (-d_edge * x - t_slope * x) * in.inv_b;
    else d_b = (-d_edge * in.skew_offset * in.skew_scale - t_slope * x) * in.inv_b;
    rb[ii] = w * d_b;
  }
}

template <bool has_tail>
[[gnu::always_inline]] inline void core_loop(const PeakRowInput& input, const double* __restrict wt, int first, int last,
                                             const TermRows& out) {
  const PeakRowInput in = input;
  const double h = in.h, pos = in.position, inv_w = in.inv_w;
  const double h_s = h * in.step, h_t = h * in.tail;
  double* __restrict rh = out.h;
  double* __restrict rp = out.p;
  double* __restrict rw = out.w;
  double* __restrict rs = out.s1;
  double* __restrict rt = out.s2;
  double* __restrict rv = out.s3;
  const double* __restrict ms = in.step_factor;
  const double* __restrict es = in.step_edge;
  const double* __restrict cl = in.tail_factor;
  const double* __restrict dl = in.tail_edge;
  FIT_IVDEP  // rows and factors are distinct arrays
  for (int ii = first - 1; ii < last; ++ii) {
    const int i = ii + 1;
    const double x = i - pos;
    const double u = x * inv_w;
    const double m_step = ms[ii];
    // step_edge is a bare derivative and gets its height and scale here; tail_edge is added as it
    // stands, so it must arrive with both included.
    const double step_slope = h_s * es[ii] * in.inv_s2w;
    double c_long = 0.0, l_slope = 0.0, d_long = 0.0;
    if constexpr (has_tail) {
      c_long = cl[ii];
      l_slope = h_t * c_long * in.inv_vw;
      d_long = dl[ii];
    }
    const double db = step_slope + l_slope + d_long;
    const double w = wt[ii];
    rh[ii] = w * (in.step * m_step + in.tail * c_long);
    rp[ii] = w * -db;
    rw[ii] = w * (-db * u);
    rs[ii] = w * (h * m_step);
    if constexpr (has_tail) {
      rt[ii] = w * (h * c_long);
      rv[ii] = w * (-(x * l_slope + d_long * in.tail_offset * in.tail_scale) * in.inv_v);
    }
  }
}

}  // namespace

FIT_SIMD_CLONES void peak_rows(const PeakRowInput& in, bool tied, const double* wt, int first, int last,
                                    const TermRows& out) {
  if (tied) peak_loop<true>(in, wt, first, last, out);
  else peak_loop<false>(in, wt, first, last, out);
}

FIT_SIMD_CLONES void core_rows(const PeakRowInput& in, bool has_tail, const double* wt, int first, int last,
                                    const TermRows& out) {
  if (has_tail) core_loop<true>(in, wt, first, last, out);
  else core_loop<false>(in, wt, first, last, out);
}

FIT_SIMD_CLONES void tail_zone_rows(const PeakRowInput& input, const double* __restrict wt, int first, int last,
                                         const TermRows& out) {
  const PeakRowInput in = input;
  const double h = in.h, pos = in.position, inv_w = in.inv_w, h_t = h * in.tail;
  double* __restrict rh = out.h;
  double* __restrict rp = out.p;
  double* __restrict rw = out.w;
  double* __restrict rs = out.s1;
  double* __restrict rt = out.s2;
  double* __restrict rv = out.s3;
  const double* __restrict cl = in.tail_factor;
  FIT_IVDEP  // rows and factors are distinct arrays
  for (int ii = first - 1; ii < last; ++ii) {
    const int i = ii + 1;
    const double w = wt[ii];
    const double x = i - pos;
    const double el = cl[ii];
    const double l_slope = h_t * el * in.inv_vw;
    // The step's shape is 1 and its slope 0 here, so it enters only the amplitude and step rows.
    // With h = 100, step = 0.01, tail = 0.02 and el = 0.5, rh is 0.02w, rs 100w and rt 50w.
    rh[ii] = w * (in.step + in.tail * el);
    rp[ii] = w * -l_slope;
    rw[ii] = w * (-l_slope * x * inv_w);
    rs[ii] = w * h;
    rt[ii] = w * (h * el);
    rv[ii] = w * (-(x * l_slope) * in.inv_v);
  }
}

}  // namespace fit
