#include "fit/peak_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fit/fit_parameters.h"
#include "fit/fit_settings.h"
#include "fit/parameter_start.h"
#include "fit/half_erfc.h"
#include "fit/least_squares.h"
#include "fit_test_support.h"

namespace {

using fit::RegionModel;

RegionModel one_peak(double a) {
  RegionModel m = fit_test::make_model(100, {50.0}, {1000.0}, 2.0, 0.0, 0.0);
  m.skew_a = a;
  m.skew_b = 0.5;
  return m;
}

// The skew tail written out from its definition, cut-offs aside.
double skew_value(const RegionModel& m, double x) {
  const double w = m.width[0], s = fit::skew_edge(m);
  return m.amplitude[0] * m.skew_a * std::exp(x / (m.skew_b * w)) *
         fit::half_erfc(x / (s * w) + 0.5 * s / m.skew_b).value;
}

double gaussian_value(const RegionModel& m, double x) {
  const double u = x / m.width[0];
  return m.amplitude[0] * std::exp(-u * u);
}

TEST(PeakTerms, CutOffsRemoveEachTermAtItsLimit) {
  const RegionModel plain = one_peak(0.0);
  const RegionModel skewed = one_peak(0.4);
  RegionModel stepped = one_peak(0.0);
  stepped.has_step = true;
  stepped.step = 0.05;
  const double w = 2.0, bw = 0.5 * 2.0;
  struct Case {
    const char* name;
    const RegionModel* model;
    double x;
    double peak;        // expected peak value
    double background;  // expected step plus long tail
  };
  const Case cases[] = {
      {"gaussian just inside 3.73 W", &plain, 3.72 * w, gaussian_value(plain, 3.72 * w), 0.0},
      {"gaussian at 3.73 W", &plain, 3.73 * w, 0.0, 0.0},
      {"gaussian at -3.73 W", &plain, -3.73 * w, 0.0, 0.0},
      // z = x/W + 1 for s = 1, B = 0.5: the skew term stops at x = 3.7 W.
      {"skew just below z = 4.7", &skewed, 3.69 * w,
       gaussian_value(skewed, 3.69 * w) + skew_value(skewed, 3.69 * w), 0.0},
      {"skew at z = 4.7", &skewed, 3.7 * w + 1e-9, gaussian_value(skewed, 3.7 * w + 1e-9), 0.0},
      {"skew just inside v = -13.82", &skewed, -13.81 * bw, skew_value(skewed, -13.81 * bw), 0.0},
      {"skew at v = -13.82", &skewed, -13.82 * bw, 0.0, 0.0},
      {"step saturated far left", &stepped, -30.0, 0.0, 1000.0 * 0.05},
      {"step half way at the peak", &stepped, 0.0, 1000.0, 1000.0 * 0.05 * fit::half_erfc(0.0).value},
      {"step at y = 4.7", &stepped, 4.7 * w, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fit::PeakTerms t = fit::evaluate_peak_terms(*c.model, 0, c.x);
    EXPECT_NEAR(t.peak, c.peak, 1e-9 * std::max(1.0, c.peak));
    EXPECT_NEAR(t.background, c.background, 1e-9 * std::max(1.0, c.background));
  }
  // The profile has no cut-offs: it agrees inside them and goes on beyond.
  for (double x : {-6.0, -1.5, 0.0, 2.0, 6.0}) {
    EXPECT_NEAR(fit::peak_profile(skewed, 0, x), fit::evaluate_peak_terms(skewed, 0, x).peak, 1e-9);
  }
  EXPECT_GT(fit::peak_profile(plain, 0, 3.8 * w), 0.0);
}

TEST(RegionModel, BackgroundIsNeverNegative) {
  struct Case {
    const char* name;
    double bkg, slope, step;
    bool has_step;
    int channel;
    double background;  // expected b(i)
  };
  const Case cases[] = {
      {"polynomial below zero", 10.0, -1.0, 0.0, false, 20, 0.0},
      {"polynomial above zero", 10.0, -0.1, 0.0, false, 20, 8.0},
      {"negative step takes the sum below zero", 5.0, 0.0, -0.5, true, 20, 0.0},
      {"no step: the step height is ignored", 5.0, 0.0, 0.5, false, 20, 5.0},
      {"step raises the left side", 5.0, 0.0, 0.5, true, 20, 5.0 + 0.5 * 1000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegionModel m = fit_test::make_model(100, {50.0}, {1000.0}, 2.0, c.bkg, c.slope);
    m.has_step = c.has_step;
    m.step = c.step;
    const fit::ChannelValue v = fit::evaluate_region_model(m, c.channel);
    EXPECT_NEAR(v.background, c.background, 1e-9);
    EXPECT_DOUBLE_EQ(v.fit, v.background + v.peaks);
  }
}

TEST(RegionModel, TinyPeakSumIsZeroWithItsDerivatives) {
  for (bool step : {false, true}) {
    SCOPED_TRACE(step ? "with a step" : "without a step");
    RegionModel m = fit_test::make_model(100, {50.0}, {1e-31}, 2.0, 3.0, 0.0);
    m.skew_a = 0.0;
    m.has_step = step;
    m.step = 0.1;
    fit::DerivativeMap map;
    map.free_count = 2;
    map.amplitude[0] = {0, 1.0};
    map.bkg = {1, 1.0};
    fit::PreparedModel pm;
    fit::prepare_model(m, pm);
    std::vector<double> row(2), scratch(2);
    fit::ChannelValue v = fit::evaluate_region_model(pm, 50, &map, row, scratch);
    EXPECT_EQ(v.peaks, 0.0);
    EXPECT_EQ(row[0], step ? 0.1 * 0.5 : 0.0);  // only the step's share of dH remains
    EXPECT_EQ(row[1], 1.0);
    m.amplitude[0] = 1e-20;
    fit::prepare_model(m, pm);
    v = fit::evaluate_region_model(pm, 50, &map, row, scratch);
    EXPECT_GT(v.peaks, 0.0);
    EXPECT_NEAR(row[0], 1.0 + (step ? 0.05 : 0.0), 1e-12);
  }
}

// ---------------------------------------------------------------------------
// Analytic derivatives against central differences, for every free parameter
// of every model variant.

struct Variant {
  const char* name;
  int peaks;
  bool variable_width, hold_width, hold_a, hold_b, tie_edge, curvature, step, tail;
  double step_height;
  double slope;  // physical slope set after the start (negative ones clamp the background)
};

constexpr int region_channels = 90;
constexpr double fd_step = 1e-4;           // in q
constexpr double fd_tolerance = 1e-6;      // relative
constexpr double argument_margin = 0.02;   // distance from a cut-off or a join, argument units

// True when some term of channel i lies so close to a cut-off, a join of the
// half-erfc pieces or a clamp of the background that a difference quotient would
// straddle it.
bool near_boundary(const RegionModel& m, int i) {
  auto near = [](double a, double b) { return std::fabs(a - b) < argument_margin; };
  const double s = fit::skew_edge(m);
  // A background sum close to zero but not clamped to it could change side.
  // (A difference step of the curvature moves b by up to 1e-4*90^2 = 0.81 counts.)
  auto near_zero = [](double b) { return b != 0.0 && std::fabs(b) < 1.0; };
  double b = m.bkg + m.slope * i + (m.has_curvature ? m.curvature * i * i : 0.0);
  if (near_zero(b)) return true;
  b = std::max(b, 0.0);
  for (int k = 0; k < m.peaks; ++k) {
    const double w = m.width[static_cast<std::size_t>(k)];
    const double x = i - m.position[static_cast<std::size_t>(k)];
    const double u = x / w, v = x / (m.skew_b * w), z = x / (s * w) + 0.5 * s / m.skew_b;
    if (near(std::fabs(u), fit::gaussian_cutoff) || near(std::fabs(v), fit::exponential_cutoff)) return true;
    for (double arg : {z}) {
      if (near(arg, fit::erfc_cutoff) || near(arg, 0.0) || near(arg, -4.0)) return true;
    }
    if (!m.has_step) continue;
    const double y = x / (m.step_edge_ratio * w);
    if (near(y, fit::erfc_cutoff) || near(y, 0.0) || near(y, -4.0)) return true;
    if (m.has_tail) {
      const double vl = x / (m.tail_v * w), zl = x / (m.tail_edge_ratio * w) + 0.5 * m.tail_edge_ratio / m.tail_v;
      if (near(std::fabs(vl), fit::exponential_cutoff) || near(zl, fit::erfc_cutoff) || near(zl, 0.0) ||
          near(zl, -4.0))
        return true;
    }
    b += fit::evaluate_peak_terms(m, k, x).background;
    if (near_zero(b)) return true;
    b = std::max(b, 0.0);
  }
  return false;
}

double model_value(fit::FitWorkspace& ws, const std::vector<double>& q, int i) {
  fit::RegionModel m = ws.model;
  fit::DerivativeMap map;
  fit::apply_parameters(ws.layout, q, m, map);
  return fit::evaluate_region_model(m, i).fit;
}

TEST(RegionModel, DerivativesMatchCentralDifferencesForEveryVariant) {
  const Variant variants[] = {
      {"one peak", 1, false, false, false, false, false, false, false, false, 0.0, 0.3},
      {"three peaks, common width", 3, false, false, false, false, false, false, false, false, 0.0, 0.3},
      {"three peaks, variable width", 3, true, false, false, false, false, false, false, false, 0.0, 0.3},
      {"width held", 3, false, true, false, false, false, false, false, false, 0.0, 0.3},
      {"variable width held", 2, true, true, false, false, false, false, false, false, 0.0, 0.3},
      {"skew A held", 2, false, false, true, false, false, false, false, false, 0.0, 0.3},
      {"skew B held", 2, false, false, false, true, false, false, false, false, 0.0, 0.3},
      {"skew edge tied to B", 3, false, false, false, false, true, false, false, false, 0.0, 0.3},
      {"curvature", 2, false, false, false, false, false, true, false, false, 0.0, 0.3},
      {"positive step", 3, false, false, false, false, false, false, true, false, 0.02, 0.3},
      {"negative step with long tail", 3, false, false, false, false, false, false, true, true, -0.01, 0.3},
      {"step, tail, tied edge, variable width, curvature", 4, true, false, false, false, true, true, true, true,
       0.03, 0.3},
      {"background clamped to zero on the right", 2, false, false, false, false, false, false, true, true, -0.01,
       -1.5},
      {"polynomial clamped under a positive step", 2, false, false, false, false, false, true, true, true, 0.02,
       -1.5},
  };
  const double positions[] = {25.0, 40.3, 47.6, 62.2};
  const double amplitudes[] = {1200.0, 300.0, 2500.0, 800.0};
  const double own_widths[] = {2.0, 2.3, 2.5, 2.1};

  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    fit::FitSettings settings;
    settings.width_mode = v.variable_width ? 1 : 0;
    settings.hold_width = v.hold_width;
    settings.hold_a = v.hold_a;
    settings.hold_b = v.hold_b;
    settings.tie_skew_edge = v.tie_edge;

    fit::FitWorkspace ws;
    const std::vector<double> counts(region_channels, 10.0), sigma(region_channels, 1.0);
    ASSERT_TRUE(fit::load_region(ws, counts, sigma));
    fit::FitStart start;
    start.peaks = v.peaks;
    for (int k = 0; k < v.peaks; ++k) {
      start.position[static_cast<std::size_t>(k)] = positions[k];
      start.amplitude[static_cast<std::size_t>(k)] = amplitudes[k];
      start.peak_reference_width[static_cast<std::size_t>(k)] = own_widths[k];
    }
    start.reference_width = 2.2;
    start.bkg = 60.0;
    start.slope = 0.3;
    start.curvature = v.curvature;
    start.step = v.step;
    start.step_height = v.step_height;
    start.step_variance = 1e-4;
    start.tail = v.tail;
    start.tail_height = 0.02;
    start.tail_v = 6.0;
    ASSERT_EQ(fit::begin_attempt(ws, settings, start), fit::StartStatus::ready);

    // Move every parameter off its start so that no derivative vanishes by symmetry.
    std::vector<double> q = ws.state.q;
    const int n = ws.layout.free_count;
    for (int k = 0; k < n; ++k) q[static_cast<std::size_t>(k)] += 0.07 * ((k % 5) - 2) + 0.01;
    if (ws.layout.curvature_index >= 0) q[static_cast<std::size_t>(ws.layout.curvature_index)] = -0.004;
    q[static_cast<std::size_t>(ws.layout.slope_index)] = v.slope;

    fit::RegionModel m = ws.model;
    fit::DerivativeMap map;
    fit::apply_parameters(ws.layout, q, m, map);
    fit::PreparedModel pm;
    fit::prepare_model(m, pm);

    std::vector<std::vector<double>> analytic(region_channels + 1, std::vector<double>(n));
    std::vector<double> column_max(static_cast<std::size_t>(n), 0.0), scratch(static_cast<std::size_t>(n));
    for (int i = 1; i <= region_channels; ++i) {
      fit::evaluate_region_model(pm, i, &map, analytic[static_cast<std::size_t>(i)], scratch);
      for (int k = 0; k < n; ++k)
        column_max[static_cast<std::size_t>(k)] =
            std::max(column_max[static_cast<std::size_t>(k)], std::fabs(analytic[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]));
    }

    int checked = 0, skipped = 0;
    for (int k = 0; k < n; ++k) {
      SCOPED_TRACE(testing::Message() << "parameter " << k << " kind "
                                      << static_cast<int>(ws.layout.slot[static_cast<std::size_t>(k)].kind));
      EXPECT_GT(column_max[static_cast<std::size_t>(k)], 0.0);
      for (int i = 1; i <= region_channels; ++i) {
        if (near_boundary(m, i)) {
          ++skipped;
          continue;
        }
        // Richardson's combination of two central differences: error O(h^4).
        auto central = [&](double h) {
          std::vector<double> qp = q, qm = q;
          qp[static_cast<std::size_t>(k)] += h;
          qm[static_cast<std::size_t>(k)] -= h;
          return (model_value(ws, qp, i) - model_value(ws, qm, i)) / (2.0 * h);
        };
        const double numeric = (4.0 * central(0.5 * fd_step) - central(fd_step)) / 3.0;
        const double a = analytic[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
        const double scale = std::max(std::fabs(a), 1e-3 * column_max[static_cast<std::size_t>(k)]);
        EXPECT_LE(std::fabs(a - numeric), fd_tolerance * scale) << "channel " << i << " analytic " << a
                                                                 << " numeric " << numeric;
        ++checked;
      }
    }
    // Most channels are away from any boundary, so the comparison covers the region.
    EXPECT_GT(checked, 3 * skipped);
  }
}

}  // namespace

namespace {

// A region whose channels are taken in a sweep agrees with the channel-by-channel
// evaluation, values and derivative rows, also across the places where a term
// starts (the Gaussian cut-off, the step's erfc reaching 1, the far left where
// only the step is left) and over more channels than a swept exponential runs
// without being computed afresh. Negative step (clamps) and positive step alike.
TEST(PeakModelSweep, SweptChannelsAgreeWithSingleChannels) {
  for (double step : {0.004, -0.02}) {
    SCOPED_TRACE(step);
    fit::RegionModel m;
    m.channels = 200;
    m.peaks = 3;
    m.position = {40.3, 47.9, 150.2};
    m.amplitude = {3000.0, 800.0, 20000.0};
    m.width.fill(1.9);
    m.skew_a = 0.4;
    m.skew_b = 0.7;
    m.bkg = 30.0;
    m.slope = -0.05;
    m.has_step = true;
    m.step = step;
    m.has_tail = true;
    m.tail = 0.03;
    m.tail_v = 3.5;
    fit::ParameterLayout layout;
    fit::LayoutOptions o;
    o.peaks = 3;
    o.step = o.tail = true;
    ASSERT_TRUE(fit::make_layout(o, layout));
    fit::DerivativeMap map;
    std::vector<double> q(static_cast<std::size_t>(layout.total), 0.3);
    fit::RegionModel scratch_model = m;
    fit::apply_parameters(layout, q, scratch_model, map);  // indices and factors of a real layout
    for (auto* e : {&map.skew_a, &map.skew_b, &map.step, &map.tail, &map.tail_v, &map.bkg, &map.slope}) e->scale = 1.0;
    for (int k = 0; k < 3; ++k) {
      map.amplitude[static_cast<std::size_t>(k)].scale = map.position[static_cast<std::size_t>(k)].scale = 1.0;
    }
    map.width[0].scale = 1.0;
    fit::PreparedModel pm;
    fit::prepare_model(m, pm);
    const auto n = static_cast<std::size_t>(map.free_count);
    std::vector<double> swept(n), single(n), scratch(n);
    fit::ChannelSweep sweep;
    for (int i = 1; i <= m.channels; ++i) {
      const fit::ChannelValue a = fit::evaluate_region_model(pm, i, &map, swept, scratch, sweep);
      const fit::ChannelValue b = fit::evaluate_region_model(pm, i, &map, single, scratch);
      ASSERT_NEAR(a.fit, b.fit, 1e-12 * std::max(1.0, std::fabs(b.fit))) << i;
      ASSERT_NEAR(a.background, b.background, 1e-12 * std::max(1.0, std::fabs(b.background))) << i;
      for (std::size_t k = 0; k < n; ++k)
        ASSERT_NEAR(swept[k], single[k], 1e-11 * std::max(1.0, std::fabs(single[k]))) << i << " " << k;
      if (step > 0.0) {
        // Far from a peak only its step is left: the sum of the full peak terms agrees.
        double b = m.bkg + m.slope * i, p = 0.0;
        for (int k = 0; k < m.peaks; ++k) {
          const fit::PeakTerms t = fit::evaluate_peak_terms(m, k, i - m.position[static_cast<std::size_t>(k)]);
          b += t.background;
          p += t.peak;
        }
        ASSERT_NEAR(a.background, b, 1e-12 * std::fabs(b)) << i;
        ASSERT_NEAR(a.peaks, p, 1e-12 * std::max(1.0, p)) << i;
      }
    }
  }
}

}  // namespace

namespace {

// The objective summed peak by peak equals the channel-by-channel sum of the
// rows, also where a negative step clamps the background to zero (only the
// terms after the clamp count) and where the polynomial itself is clamped.
TEST(RegionObjective, EqualsTheSumOfTheChannelRows) {
  for (double step : {0.004, -0.2}) {
    SCOPED_TRACE(step);
    fit::RegionModel m;
    m.channels = 160;
    m.peaks = 3;
    m.position = {30.3, 36.9, 120.2};
    m.amplitude = {3000.0, 800.0, 20000.0};
    m.width.fill(1.9);
    m.skew_a = 0.4;
    m.skew_b = 0.7;
    m.bkg = 300.0;
    m.slope = -2.2;  // negative from channel 137 on
    m.has_step = true;
    m.step = step;
    m.has_tail = true;
    m.tail = 0.03;
    m.tail_v = 3.5;
    fit::ParameterLayout layout;
    fit::LayoutOptions o;
    o.peaks = 3;
    o.step = o.tail = true;
    ASSERT_TRUE(fit::make_layout(o, layout));
    fit::DerivativeMap map;
    std::vector<double> q(static_cast<std::size_t>(layout.total), 0.3);
    fit::RegionModel scratch_model = m;
    fit::apply_parameters(layout, q, scratch_model, map);  // indices and factors of a real layout
    fit::PreparedModel pm;
    fit::prepare_model(m, pm);
    const auto n = static_cast<std::size_t>(map.free_count);
    std::vector<double> y(160), sigma(160);
    for (std::size_t i = 0; i < 160; ++i) {
      y[i] = 200.0 + 30.0 * std::sin(0.3 * static_cast<double>(i));
      sigma[i] = std::sqrt(y[i]);
    }
    std::vector<double> row(n), scratch(n), g_rows(n, 0.0);
    double f_rows = 0.0;
    int clamped = 0;
    for (int i = 1; i <= 160; ++i) {
      const auto ii = static_cast<std::size_t>(i - 1);
      const fit::ChannelValue v = fit::evaluate_region_model(pm, i, &map, row, scratch);
      clamped += v.background == 0.0 ? 1 : 0;
      const double r = (y[ii] - v.fit) / sigma[ii];
      f_rows += 0.5 * r * r;
      for (std::size_t k = 0; k < n; ++k) g_rows[k] += -r / sigma[ii] * row[k];
    }
    if (step < 0.0) {
      EXPECT_GT(clamped, 0);
    }
    fit::ObjectiveScratch work;
    work.reserve(160);
    std::vector<double> fit_values(160), background(160), g(n);
    const double f = fit::region_objective(pm, map, y, sigma, fit_values, background, g, work);
    EXPECT_NEAR(f, f_rows, 1e-10 * f_rows);
    for (std::size_t k = 0; k < n; ++k) EXPECT_NEAR(g[k], g_rows[k], 1e-9 * (1.0 + std::fabs(g_rows[k]))) << k;
  }
}

}  // namespace

namespace {

// The objective evaluates each term only over the run of channels its cut-offs
// leave; b(i) and f(i) come out bit for bit as the swept channel-by-channel
// model gives them, whatever the shape: runs clipped by the region's ends, a
// wide skew, a tied skew edge, no step, a step without long tail, a negative
// step that clamps the background, a long tail reaching past channel 1.
TEST(RegionObjective, ValuesEqualTheSweptModelBitForBit) {
  struct Case {
    const char* name;
    std::vector<double> positions;
    double skew_b;
    bool tied, step, tail;
    double step_height;
  };
  const Case cases[] = {
      {"centre", {40.3, 47.9, 90.2}, 0.5, false, true, true, 0.004},
      {"at both ends", {1.2, 118.6}, 0.5, false, true, true, 0.004},
      {"wide skew, tied edge", {30.5, 70.25}, 1.0, true, true, true, 0.01},
      {"narrow skew", {60.0}, 0.1, false, true, true, 0.004},
      {"no step", {20.4, 64.6}, 0.7, false, false, false, 0.0},
      {"step without tail", {20.4, 64.6}, 0.7, false, true, false, 0.02},
      {"negative step", {25.0, 80.7}, 0.5, false, true, true, -0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fit::RegionModel m;
    m.channels = 120;
    m.peaks = static_cast<int>(c.positions.size());
    for (int k = 0; k < m.peaks; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      m.position[kk] = c.positions[kk];
      m.amplitude[kk] = 2000.0 / (1.0 + k);
      m.width[kk] = 1.7 + 0.2 * k;
    }
    m.skew_a = 0.4;
    m.skew_b = c.skew_b;
    m.skew_edge_tied = c.tied;
    m.bkg = 40.0;
    m.slope = -0.1;
    m.has_step = c.step;
    m.step = c.step_height;
    m.has_tail = c.tail;
    m.tail = 0.05;
    m.tail_v = 3.0;
    fit::ParameterLayout layout;
    fit::LayoutOptions o;
    o.peaks = m.peaks;
    o.step = c.step;
    o.tail = c.tail;
    ASSERT_TRUE(fit::make_layout(o, layout));
    fit::DerivativeMap map;
    std::vector<double> q(static_cast<std::size_t>(layout.total), 0.3);
    fit::RegionModel scratch_model = m;
    fit::apply_parameters(layout, q, scratch_model, map);
    fit::PreparedModel pm;
    fit::prepare_model(m, pm);

    std::vector<double> y(120), sigma(120);
    for (std::size_t i = 0; i < 120; ++i) {
      y[i] = 60.0 + 10.0 * std::cos(0.2 * static_cast<double>(i));
      sigma[i] = std::sqrt(y[i]);
    }
    const auto n = static_cast<std::size_t>(map.free_count);
    fit::ObjectiveScratch work;
    work.reserve(120);
    std::vector<double> fit_values(120), background(120), g(n);
    (void)fit::region_objective(pm, map, y, sigma, fit_values, background, g, work);

    std::vector<double> row(n), scratch(n);
    fit::ChannelSweep sweep;
    for (int i = 1; i <= 120; ++i) {
      const fit::ChannelValue v = fit::evaluate_region_model(pm, i, &map, row, scratch, sweep);
      const auto ii = static_cast<std::size_t>(i - 1);
      ASSERT_EQ(fit_values[ii], v.fit) << i;
      ASSERT_EQ(background[ii], v.background) << i;
    }
  }
}

}  // namespace
