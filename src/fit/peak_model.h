// The peak model of one fit region: every peak a Gaussian with a low-energy skew
// tail, on a background polynomial in the region channel to which each peak adds a
// step and a long low-energy tail. Region channels are i = 1..N (spectrum channel
// IL + i - 1); a peak position p is a region channel, and x = i - p is the offset
// of channel i from the peak, in channels. Widths are Gaussian width parameters W
// in channels (FWHM = 1.66511*W). All arithmetic is double precision.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace fit {

// Fixed constants of the model.
constexpr double fwhm_per_width = 1.66511;      // FWHM = 1.66511*W, 2*sqrt(ln 2)
constexpr double sqrt_pi = 1.772454;            // Gaussian area factor
constexpr double edge_shift = 0.5;              // c of the erfc edge argument c*s/B
constexpr double gaussian_cutoff = 3.73;        // exp(-u^2) taken as 0 for |u| >= 3.73
constexpr double exponential_cutoff = 13.82;    // exp(v) taken as 0 for |v| >= 13.82
constexpr double erfc_cutoff = 4.7;             // half-erfc factor taken as 0 for z >= 4.7
constexpr double derivative_boost_below = 1e-70;  // an erfc-derivative term this small...
constexpr double derivative_boost = 1e10;         // ...is multiplied by this
constexpr double peak_sum_floor = 1e-30;          // |P(i)| below this is taken as 0

constexpr int max_fit_peaks = 15;  // peaks of one region fit

// Physical parameters and switches of one region's model.
struct RegionModel {
  int channels = 0;  // N
  int peaks = 0;     // P, at most max_fit_peaks
  std::array<double, max_fit_peaks> amplitude{};  // H_k, Gaussian height, counts per channel
  std::array<double, max_fit_peaks> position{};   // p_k, region channel (fractional)
  std::array<double, max_fit_peaks> width{};      // W_k, channels (all equal with a common width)

  double skew_a = 0.3;              // A, skew tail height relative to the Gaussian height
  double skew_b = 0.5;              // B, skew decay length in units of W
  double skew_edge_ratio = 1.0;     // r: edge width s = r, or s = r*B when tied
  bool skew_edge_tied = false;      // s follows B
  double step_edge_ratio = 1.0;     // s2, erfc edge width of the step in units of W
  double tail_edge_ratio = 1.0;     // s3, erfc edge width of the long tail in units of W

  double bkg = 0.0;        // b0, counts per channel
  double slope = 0.0;      // b1, per region channel
  bool has_curvature = false;
  double curvature = 0.0;  // b2, per region channel squared
  bool has_step = false;   // switch under which step and long tail are evaluated
  double step = 0.0;       // S, step height relative to each peak's amplitude
  bool has_tail = false;   // long tail present (only together with the step)
  double tail = 0.0;       // T2, long-tail height relative to each peak's amplitude
  double tail_v = 2.5;     // V, long-tail decay length in units of W
};

// Skew edge width s in units of W: r, or r*B when tied to B.
double skew_edge(const RegionModel& m);

// One peak at one offset: values and derivatives with respect to that peak's
// parameters and the shared shape parameters. "Background" is the peak's step plus
// long tail (zero without the step).
struct PeakTerms {  // every field is set by the evaluation
  double peak;        // Gaussian plus skew tail
  double background;  // step plus long tail
  // Derivatives of the peak value.
  double peak_d_amplitude, peak_d_position, peak_d_width;
  double peak_d_skew_a, peak_d_skew_b;
  // Derivatives of the background value.
  double bkg_d_amplitude, bkg_d_position, bkg_d_width;
  double bkg_d_step, bkg_d_tail, bkg_d_tail_v;
};

// Values and derivatives of peak k at offset x = i - p_k, with the model's cut-offs.
PeakTerms evaluate_peak_terms(const RegionModel& m, int k, double x);

// The skewed shape of peak k alone, without cut-offs, step or long tail:
// H*(exp(-(x/W)^2) + A*exp(x/(W*B))*F(x/(W*s) + c*s/B)).
double peak_profile(const RegionModel& m, int k, double x);

// Where the derivative with respect to each model parameter goes in the
// free-parameter vector q, and the factor d(physical)/dq of its transformation.
// An index of -1 marks a parameter that is held fixed or absent.
struct DerivativeMap {
  struct Entry {
    int index = -1;
    double scale = 0.0;  // d(physical)/dq
  };
  int free_count = 0;  // n, the length of a derivative row
  std::array<Entry, max_fit_peaks> width, amplitude, position;
  Entry skew_a, skew_b, step, tail, tail_v, curvature, bkg, slope;
};

// Per-evaluation constants of a region model (reciprocals and edge shifts), so
// that a sweep over the channels computes them once.
struct PreparedModel {
  struct Peak {
    double amplitude, position, width;
    double inv_w;       // 1/W
    double inv_bw;      // 1/(B*W)
    double inv_sw;      // 1/(s*W)
    double inv_s2w;     // 1/(s2*W)
    double inv_vw;      // 1/(V*W)
    double inv_s3w;     // 1/(s3*W)
    double skew_scale;  // s*W, for the B derivative with a fixed edge
    double tail_scale;  // s3*W, for the V derivative
    double skew_length, step_scale, tail_length;  // B*W, s2*W, V*W
    double right_reach; // offset from which every term of the peak is cut to zero
    double left_quiet;  // offset below which only the constant step (H*S) is left
    double tail_only;   // offset below which only the step and the long tail's exponential are left
    // Factors of the exponentials from one channel to the next (see ChannelSweep).
    double gauss_k, skew_f, skew_k, step_k, tail_f, tail_k;
  };
  const RegionModel* model = nullptr;
  double edge_s = 1.0;      // s
  double skew_offset = 0.0; // c*s/B
  double tail_offset = 0.0; // c*s3/V
  double inv_b = 1.0;       // 1/B
  double inv_v = 1.0;       // 1/V
  std::array<Peak, max_fit_peaks> peak{};
};

void prepare_model(const RegionModel& m, PreparedModel& out);

// The exponentials of every peak while the channels are evaluated one after the
// other in increasing order (the fit objective and its Jacobian): each
// exp(-(alpha*x + beta)^2) and exp(x/L) of the model is carried from channel i to
// i + 1 by a multiplication instead of a new exponential, and computed afresh
// where a term starts and every 32 channels (so that rounding cannot grow).
struct ExpSweep {
  int at = -1000000;  // channel of `value`
  int anchor = 0;     // channel where it was last computed afresh
  double value = 0.0, ratio = 0.0;
};
struct ChannelSweep {
  struct Peak {
    ExpSweep gauss, skew_e, skew_z, step_y, tail_e, tail_z;
  };
  std::array<Peak, max_fit_peaks> peak{};
};

// Background b(i) (polynomial plus steps and long tails, never negative), peak sum
// P(i) and fit value f(i) = b(i) + P(i) of region channel i.
struct ChannelValue {
  double background = 0.0;
  double peaks = 0.0;
  double fit = 0.0;
};

// The model at region channel i, without derivatives (display, reports).
ChannelValue evaluate_region_model(const RegionModel& m, int i);

// The model at region channel i of a prepared model. With a map, also the row
// df(i)/dq(k), k = 0..n-1, in transformed form; `scratch` holds n doubles of
// working space. Allocates nothing.
ChannelValue evaluate_region_model(const PreparedModel& pm, int i, const DerivativeMap* map,
                                   std::span<double> df_dq, std::span<double> scratch);

// Working storage of region_objective, sized once for the largest region so that
// an evaluation allocates nothing.
struct ObjectiveScratch {
  static constexpr int terms_per_peak = 7;  // factors per peak and channel (Gaussian, skew, step, long tail)
  std::vector<double> terms;      // per peak, per factor, per channel
  std::vector<double> peak_sum;   // P(i)
  std::vector<double> weight;     // -r(i)/sigma(i)
  std::vector<double> inverse_sigma;  // 1/sigma(i), when only sigma is given
  std::vector<int> background_from;  // -1: every background derivative counts; k: those of peaks >= k
  std::vector<unsigned char> peak_dropped;  // P(i) fell below the floor: no peak derivatives
  std::vector<double> peak_weight;        // weight of the peaks' own derivative terms
  std::vector<double> background_weight;  // weight of one peak's background terms (after clamps)
  std::vector<double> rows;               // one peak's weighted derivative terms, per parameter, per channel
  std::vector<double> running_weight;     // sums of the weights over channels 1..j
  std::vector<double> residual_square;    // r(i)^2
  void reserve(int channels);
};

// F = 0.5*sum(((y(i) - f(i))/sigma(i))^2) over the region channels 1..N (y and
// sigma hold N values) and its gradient g (n values) through the map, computed
// peak by peak: each term of a peak is evaluated only over the run of channels
// where its cut-offs leave it non-zero, with its exponentials carried from
// channel to channel, and the gradient is summed from these factors once the
// weights are known. f(i) and b(i) go into `fit` and `background`. The same
// operations in the same order as summing the rows of evaluate_region_model
// channel by channel (with a sweep), clamps of the background and the peak-sum
// floor included, so equal to them to the last bit.
double region_objective(const PreparedModel& pm, const DerivativeMap& map, std::span<const double> y,
                        std::span<const double> sigma, std::span<double> fit, std::span<double> background,
                        std::span<double> g, ObjectiveScratch& scratch);

// The same with 1/sigma(i) given instead of sigma(i) (a fit workspace keeps it,
// so that the evaluations of a minimisation do not divide again and again).
double region_objective_inverse_sigma(const PreparedModel& pm, const DerivativeMap& map, std::span<const double> y,
                                      std::span<const double> inverse_sigma, std::span<double> fit,
                                      std::span<double> background, std::span<double> g, ObjectiveScratch& scratch);

// The same in a sweep: channels must come in increasing order with one fresh
// sweep per prepared model. Values agree with the call above to rounding.
ChannelValue evaluate_region_model(const PreparedModel& pm, int i, const DerivativeMap* map,
                                   std::span<double> df_dq, std::span<double> scratch, ChannelSweep& sweep);

}  // namespace fit
