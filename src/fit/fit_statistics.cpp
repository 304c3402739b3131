#include "fit/fit_statistics.h"

#include <algorithm>
#include <cmath>

namespace fit {

double transformed_variance(const MinimiserState& state, int k) {
  const double v = state.hinv[packed_index(k, k)];
  return v <= 0.0 ? -v : v;
}

FitStatistics fit_statistics(const FitWorkspace& ws, const FitSettings& settings) {
  FitStatistics out;
  const ParameterLayout& layout = ws.layout;
  const MinimiserState& st = ws.state;
  out.ndf = ws.channels - layout.free_count;
  if (out.ndf >= 1) {
    out.chi2r = 2.0 * st.objective / out.ndf;
    out.chi2_limit = 1.0 + settings.sigma_convergence * std::sqrt(2.0 / out.ndf);
  }

  out.values = ws.model;
  DerivativeMap map;
  apply_parameters(layout, st.q, out.values, map);

  for (int k = 0; k < layout.total; ++k) {
    const ParameterSlot& s = layout.slot[static_cast<std::size_t>(k)];
    const double q = st.q[static_cast<std::size_t>(k)];
    const double derivative = physical_derivative(s.transform, q);
    const double sigma =
        k < layout.free_count && out.ndf >= 1 ? std::fabs(derivative) * std::sqrt(transformed_variance(st, k) * out.chi2r)
                                              : 0.0;
    const auto peak = static_cast<std::size_t>(std::max(s.peak, 0));
    switch (s.kind) {
      case ParameterKind::width:
        if (s.peak < 0)
          out.width_sigma.fill(sigma);
        else
          out.width_sigma[peak] = sigma;
        break;
      case ParameterKind::amplitude: out.amplitude_sigma[peak] = sigma; break;
      case ParameterKind::position: out.position_sigma[peak] = sigma; break;
      case ParameterKind::skew_a:
        out.skew_a_sigma = sigma;
        out.skew_a_derivative = derivative;
        break;
      case ParameterKind::skew_b:
        out.skew_b_sigma = sigma;
        out.skew_b_derivative = derivative;
        break;
      case ParameterKind::step: out.step_sigma = sigma; break;
      case ParameterKind::tail: out.tail_sigma = sigma; break;
      case ParameterKind::tail_v: out.tail_v_sigma = sigma; break;
      case ParameterKind::curvature: out.curvature_sigma = sigma; break;
      case ParameterKind::bkg: out.bkg_sigma = sigma; break;
      case ParameterKind::slope: out.slope_sigma = sigma; break;
    }
  }
  if (out.values.skew_edge_tied) {
    out.edge_factor = out.values.skew_edge_ratio * out.skew_b_derivative;
    out.edge_sigma = out.values.skew_edge_ratio * out.skew_b_sigma;
  }

  const std::size_t n = std::min({ws.counts.size(), ws.fit.size(), ws.background.size()});
  if (n > 0) {
    out.display_min = out.display_max = ws.counts[0];
    for (std::size_t i = 0; i < n; ++i) {
      out.display_min = std::min({out.display_min, ws.counts[i], ws.fit[i], ws.background[i]});
      out.display_max = std::max({out.display_max, ws.counts[i], ws.fit[i]});
    }
  }
  return out;
}

}  // namespace fit
