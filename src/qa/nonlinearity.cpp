/*
 * Fits the deviation of measured peak positions from a straight energy calibration with an
 * orthogonal polynomial, whose terms from degree 2 upwards are the nonlinearity. Data sets come
 * from peak lists or from a file; calculate_nonlinearity fits them together, giving each set after
 * the first its own free line, and then places a base line bl0 + bl1 * u from which the deviations
 * are measured. The module holds at most one fit, and that fit refers to sets and points by index,
 * so whatever changes the sets drops it first and may then calculate anew. Here x is a channel and
 * u the polynomial's transformed abscissa; offsets, slopes and base line apply to u. Plot values,
 * files and reports are derived from this one state.
 */
#include "qa/nonlinearity.h"

#include <algorithm>
#include <cmath>

#include "qa/curve_report.h"

namespace qa {

namespace {


using Index = std::size_t;

// The reference holds indices, not a copy, so it fits only as long as the sets and their points
// keep the order they had during the fit.
const CurvePoint& point_at(const NonlinearityModule& m, const NonlinearityFit::PointRef& r) {
  return m.sets[static_cast<Index>(r.set)].points[static_cast<Index>(r.point)];
}

// The set's fitted straight line at u (0 for the first set and without a fit).
double set_line(const NonlinearityModule& m, int set, double u) {
  if (!m.fit_held || set <= 0) return 0.0;
  return m.fit.set_offset[static_cast<Index>(set)] + m.fit.set_slope[static_cast<Index>(set)] * u;
}

// The nonlinearity figure from the two deviations, in percent of the region width.
void deviation_figure(NonlinearityFit& f) {
  // The deviation of larger size counts, taken as positive: +0.3 and -0.5 channels sum to -0.2, so
  // v is 0.5. Over channels 101 to 1100, a width of 1000 with both ends included, that is 0.05
  // percent.
  const double v = f.plus_max + f.minus_max <= 0.0 ? -f.minus_max : f.plus_max;
  const double width = static_cast<double>(f.region_last) - f.region_first + 1.0;
  f.nonlinearity_percent = width > 0 ? 100.0 * v / width : 0.0;
}

// The line through the displayed curve at uL and uR: D(uL) = D(uR) = 0.
void chord(NonlinearityFit& f, double ul, double ur) {
  // Solves N(u) + bl0 + bl1 * u = 0 at both places. With N(-1) = 2 and N(1) = 4, bl0 is -3 and bl1
  // is -1, giving 2 - 3 + 1 = 0 and 4 - 3 - 1 = 0. The two abscissas must differ, since their
  // difference is the divisor.
  const double nl = f.curve.value_u(ul), nr = f.curve.value_u(ur);
  f.bl0 = (ur * nl - ul * nr) / (ul - ur);
  f.bl1 = (nr - nl) / (ul - ur);
}

// Largest and smallest displayed value over the measured points. displayed_point takes the base
// line from m.fit, so f has to be that same fit, with its bl0 and bl1 already set.
void point_extremes(const NonlinearityModule& m, NonlinearityFit& f) {
  bool first = true;
  for (const NonlinearityFit::PointRef& r : f.sorted) {
    const double v = displayed_point(m, r.set, point_at(m, r));
    if (first) f.plus_max = f.minus_max = v;
    first = false;
    f.plus_max = std::max(f.plus_max, v);
    f.minus_max = std::min(f.minus_max, v);
  }
}

// Places the base line so that the curve deviates equally to both sides. It starts from the chord
// between the ends q and r, tilts it about one end until the sampled curve lies on one side only,
// then shifts it by half the largest remaining deviation. The sampling takes 99 inner places,
// which keeps the divisors x - q and r - x away from zero.
void optimum(NonlinearityFit& f, double q, double r) {
  chord(f, q, r);
  double neg_l = 0, neg_r = 0, pos_l = 0, pos_r = 0;
  for (int j = 1; j <= 99; ++j) {
    const double x = q + j * (r - q) / 100.0;
    const double d = displayed_curve(f, x);
    // The slopes of the lines from either end to this place on the curve. Their extremes tell how
    // far the chord must turn about that end to clear the negative or the positive part.
    const double tl = d / (x - q), tr = d / (r - x);
    if (d <= 0.0) {
      neg_l = std::min(neg_l, tl);
      neg_r = std::min(neg_r, tr);
    } else {
      pos_l = std::max(pos_l, tl);
      pos_r = std::max(pos_r, tr);
    }
  }
  // The smaller turn of the two suffices to bring the samples to one side: with neg_l = -0.2 and
  // pos_l = 0.5, left is -0.2. A curve already on one side has a zero among them and is not
  // tilted.
  const double left = -neg_l < pos_l ? neg_l : pos_l;
  const double right = -neg_r < pos_r ? neg_r : pos_r;
  if (std::fabs(right) <= std::fabs(left)) {
    f.bl1 += right;
    f.bl0 = -f.curve.value_u(r) - r * f.bl1;  // D stays 0 at r
  } else {
    f.bl1 -= left;
    f.bl0 = -f.curve.value_u(q) - q * f.bl1;  // D stays 0 at q
  }
  double largest = 0.0;
  for (int j = 1; j <= 99; ++j) {
    const double d = displayed_curve(f, q + j * (r - q) / 100.0);
    if (std::fabs(d) > std::fabs(largest)) largest = d;
  }
  // Half the largest deviation goes to the other side: with largest = 0.8, a sample at 0.8 moves
  // to 0.4 and one at 0 to -0.4.
  f.bl0 -= largest / 2.0;
  // The two deviations are half the largest one either side of the line; taken
  // by size, so that a curve bowing downwards gives a positive figure as well.
  f.plus_max = std::fabs(largest) / 2.0;
  f.minus_max = -std::fabs(largest) / 2.0;
}

}  // namespace

// --- curve -------------------------------------------------------------------------

double NonlinearityCurve::value_u(double u) const {
  // The sum starts at degree 2, because the constant and linear terms belong to the energy
  // calibration; linear_part returns those. The basis values are not normalised, hence the factor
  // s. Below degree 2 there is no nonlinearity, and the result is zero.
  const OrthoPolynomial& p = polynomial;
  if (p.degree < 2) return 0.0;
  const std::vector<double> b = p.basis(u);
  double v = 0.0;
  for (int i = 2; i <= p.degree; ++i) {
    const Index j = static_cast<Index>(i);
    v += p.k[j] * p.s[j] * b[j];
  }
  return v;
}

double NonlinearityCurve::variance_u(double u) const {
  const OrthoPolynomial& p = polynomial;
  if (p.degree < 2) return 0.0;
  const std::vector<double> b = p.basis(u);
  const int m = p.degree + 1;
  // Error propagation with the full covariance: the coefficients are correlated, so the mixed
  // terms count as well. Rows of the matrix have degree + 1 entries, although the sum leaves out
  // the first two.
  double v = 0.0;
  for (int i = 2; i <= p.degree; ++i)
    for (int j = 2; j <= p.degree; ++j) {
      const Index ii = static_cast<Index>(i), jj = static_cast<Index>(j);
      v += b[ii] * b[jj] * p.s[ii] * p.s[jj] * p.covariance[ii * static_cast<Index>(m) + jj];
    }
  return v;
}

double NonlinearityCurve::value(double channel) const { return value_u(polynomial.u_of(channel)); }
double NonlinearityCurve::variance(double channel) const { return variance_u(polynomial.u_of(channel)); }

// --- data sets -------------------------------------------------------------------

NonlinearityLoad add_nonlinearity_set(NonlinearityModule& m, const ReferenceDatabase& db,
                                      const std::vector<int>& nuclides, const model::PeakList& list,
                                      const model::EnergyCalibration& line, const std::string& list_name) {
  // Each reference line is turned into the channel where the calibration expects it and paired
  // with the nearest peak of the list. The counts in the result are filled in even when the set is
  // not stored, and the module changes only at the very end.
  NonlinearityLoad load;
  CurveDataSet s;
  s.header.list_name = list_name.substr(0, 12);
  s.header.list_size = list.count();
  const double slope = line.gain, offset = line.offset;
  struct Kind {
    bool on;
    double kev;
    char marker;
  };
  const Kind kinds[] = {{true, 0.0, 0},
                        {m.settings.single_escape, single_escape_kev, 's'},
                        {m.settings.double_escape, double_escape_kev, 'd'}};
  for (int nuclide : nuclides) {
    // Only nuclides with at least one matched peak take up a place, so the limit counts those and
    // not the entries of the request.
    if (static_cast<int>(s.header.nuclides.size()) == max_set_nuclides) break;
    const std::string name = db.nuclides[static_cast<Index>(nuclide)].name;
    int found = 0;
    for (int l : db.lines_of(nuclide)) {
      const ReferenceLine& gamma = db.lines[static_cast<Index>(l)];
      for (const Kind& k : kinds) {
        if (!k.on || !(slope != 0.0)) continue;
        // The inverse of energy = offset + slope * channel, less the shift of an escape peak. With
        // slope 0.5 and offset 2, a 1332 keV line is expected at channel 2660; a k.kev of 500
        // would move it down by 1000 to 1660.
        const double expected = (gamma.energy - offset) / slope - k.kev / slope;
        if (k.kev > 0.0 && expected < 0.0) continue;
        // Counted before the search, so a line without a matching peak, or one met with an empty
        // list, still shows up in the expected number.
        ++load.expected;
        if (list.count() == 0) continue;
        const model::PeakEntry& e = list.entry(list.nearest(expected));
        if (std::fabs(e.position - expected) > m.settings.matching) continue;
        // Both parts in channels squared: the line's energy uncertainty is divided by the slope.
        // With 0.01 keV at slope 0.5 and a peak sigma of 0.03 channels this is 0.0004 + 0.0009 =
        // 0.0013.
        const double variance = std::pow(gamma.energy_sigma / slope, 2) + static_cast<double>(e.sigma) * e.sigma;
        if (!(variance > 0.0)) continue;  // a point without uncertainty cannot be weighted
        s.points.push_back({e.position, expected - e.position, variance, point_name(name, k.marker)});
        ++found;
      }
    }
    if (found > 0) s.header.nuclides.push_back({point_name(name), found, 0.0f});
  }
  load.points = static_cast<int>(s.points.size());
  // A set needs at least three points to be stored. With fewer, the module and its present fit
  // stay as they were.
  if (load.points <= 2) return load;
  std::stable_sort(s.points.begin(), s.points.end(), [](const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });
  // The held fit has line parameters only for the sets it was made with, so it must go before
  // another set joins.
  drop_nonlinearity_fit(m);
  m.sets.push_back(std::move(s));
  m.saved = false;
  load.stored = true;
  return load;
}

// --- fit -------------------------------------------------------------------------

void drop_nonlinearity_fit(NonlinearityModule& m) {
  // Without a fit nothing is touched. Otherwise the figures the fit left in the set headers go
  // too, so a report made afterwards shows no chi-square of a vanished fit.
  if (!m.fit_held) return;
  m.fit_held = false;
  m.fit = NonlinearityFit{};
  for (CurveDataSet& s : m.sets) {
    CurveSetHeader& h = s.header;
    h.chi2 = h.offset = h.offset_sigma = h.slope = h.slope_sigma = 0.0f;
    for (SetNuclide& n : h.nuclides) n.chi2 = 0.0f;
  }
}

double linear_part(const NonlinearityFit& f, double u) {
  const OrthoPolynomial& p = f.curve.polynomial;
  if (p.k.empty()) return 0.0;
  // The terms of degree 0 and 1 written out, which value_u leaves out. Together the two give the
  // whole polynomial.
  double v = p.k[0] * p.s[0];
  if (p.degree >= 1) v += p.k[1] * p.s[1] * (u - p.a[1]);
  return v;
}

double displayed_curve(const NonlinearityFit& f, double u) { return f.curve.value_u(u) + f.bl0 + f.bl1 * u; }

double displayed_point(const NonlinearityModule& m, int set, const CurvePoint& p) {
  if (!m.fit_held) return p.y;
  const double u = m.fit.curve.polynomial.u_of(p.x);
  // The point moves by its set's own line, loses the straight part of the fit and gets the base
  // line, which makes it comparable with displayed_curve at the same u. Without a fit the raw
  // deviation is shown.
  return p.y + set_line(m, set, u) - linear_part(m.fit, u) + m.fit.bl0 + m.fit.bl1 * u;
}

double nonlinearity_residual(const NonlinearityModule& m, int set, const CurvePoint& p) {
  if (!m.fit_held) return 0.0;
  const double u = m.fit.curve.polynomial.u_of(p.x);
  // Fit minus measurement, in channels; the base line cancels out and does not appear. The
  // report's chi has the opposite sign.
  return m.fit.curve.polynomial.value(u) - (p.y + set_line(m, set, u));
}

NonlinearityFitStatus calculate_nonlinearity(NonlinearityModule& m, BaselineMode mode, double i1, double i2) {
  // A held fit is not replaced: callers that want a new one drop the old one first.
  if (m.fit_held || m.sets.empty()) return NonlinearityFitStatus::nothing;
  std::vector<OrthoSet> sets(m.sets.size());
  for (Index d = 0; d < m.sets.size(); ++d) {
    for (const CurvePoint& p : m.sets[d].points) sets[d].points.push_back({p.x, p.y, p.third});
    // The first set stays fixed as the reference. If it had a free line too, a common line could
    // be moved between the sets and the polynomial without changing the residuals, and the
    // equations would be singular.
    sets[d].free_line = d > 0;
  }
  OrthoFitResult r;
  switch (fit_orthogonal(sets, m.settings.degree, r)) {
    case OrthoFitStatus::ok:
      break;
    case OrthoFitStatus::not_enough_data:
      return NonlinearityFitStatus::not_enough_data;
    case OrthoFitStatus::singular:
      return NonlinearityFitStatus::singular;
  }

  // Points of vanishing uncertainty can drive the chi-square and with it the
  // scaled covariance beyond any number: no usable curve then.
  const auto finite = [](double v) { return std::isfinite(v); };
  if (!finite(r.chi2r) || !std::all_of(r.covariance.begin(), r.covariance.end(), finite))
    return NonlinearityFitStatus::singular;
  NonlinearityFit f;
  OrthoPolynomial& p = r.curve;
  const int n = p.degree, c = n + 1, M = r.parameter_count;
  // The straight-line part is the calibration's: it carries no uncertainty of the nonlinearity.
  for (int i = 0; i < 2 && i < c; ++i)
    for (int j = 0; j < 2 && j < c; ++j) p.covariance[static_cast<Index>(i * c + j)] = 0.0;
  // Copied after the straight-line entries were cleared, whereas f.covariance keeps the full
  // matrix of M by M entries, including the sets' lines.
  f.curve.polynomial = p;
  f.parameter_count = M;
  f.parameters = r.parameters;
  f.covariance = r.covariance;
  f.chi2r = r.chi2r;
  f.x_min = r.x_min;
  f.x_max = r.x_max;
  // Whole channels; a damaged file's channels are held within the integer range.
  const auto whole = [](double x) { return static_cast<int>(std::clamp(x + 0.5, -1.0e9, 1.0e9)); };
  // Adding 0.5 and cutting off rounds a positive channel to the nearest whole one: 1234.6 becomes
  // 1235.
  f.region_first = whole(r.x_min);
  f.region_last = whole(r.x_max);
  f.set_offset.assign(m.sets.size(), 0.0);
  f.set_slope.assign(m.sets.size(), 0.0);
  // The polynomial's straight part, multiplied out in u and negated, so that adding it to a
  // deviation removes that part. With k0 * s0 = 2, k1 * s1 = 3 and a1 = 0.5 the part is 0.5 + 3u,
  // hence line0 = -0.5 and slope0 = -3.
  const double line0 = -(p.k[0] * p.s[0] - (n >= 1 ? p.k[1] * p.s[1] * p.a[1] : 0.0));
  const double slope0 = n >= 1 ? -p.k[1] * p.s[1] : 0.0;
  bool first = true;
  for (Index d = 0; d < m.sets.size(); ++d) {
    CurveSetHeader& h = m.sets[d].header;
    // Column of the set's offset among the fit parameters, its slope being the next one; negative
    // for a set without a free line, whose own offset, slope and sigmas then stay zero.
    const int col = r.line_column[d];
    double offset_sigma = 0.0, slope_sigma = 0.0;
    if (col >= 0) {
      f.set_offset[d] = r.parameters[static_cast<Index>(col)];
      f.set_slope[d] = r.parameters[static_cast<Index>(col + 1)];
      offset_sigma = std::sqrt(std::max(0.0, r.covariance[static_cast<Index>(col * M + col)]));
      slope_sigma = std::sqrt(std::max(0.0, r.covariance[static_cast<Index>((col + 1) * M + col + 1)]));
    }
    h.offset = static_cast<float>(line0 + f.set_offset[d]);
    h.slope = static_cast<float>(slope0 + f.set_slope[d]);
    h.offset_sigma = static_cast<float>(offset_sigma);
    h.slope_sigma = static_cast<float>(slope_sigma);
    h.chi2 = static_cast<float>(r.set_chi2[d]);
    std::vector<double> sums(h.nuclides.size(), 0.0);
    const std::vector<CurvePoint>& pts = m.sets[d].points;
    for (Index i = 0; i < pts.size(); ++i) {
      const double res = r.residual[d][i], chi = res / std::sqrt(pts[i].third);
      // A point whose name is not in the header counts for the set's chi-square but for no
      // nuclide's.
      const int k = nuclide_of_point(h, pts[i].name);
      if (k >= 0) sums[static_cast<Index>(k)] += chi * chi;
      if (first) {
        f.min_residual = f.max_residual = res;
        f.min_chi = f.max_chi = chi;
        first = false;
      }
      f.min_residual = std::min(f.min_residual, res);
      f.max_residual = std::max(f.max_residual, res);
      f.min_chi = std::min(f.min_chi, chi);
      f.max_chi = std::max(f.max_chi, chi);
      f.sorted.push_back({static_cast<int>(d), static_cast<int>(i)});
    }
    for (Index k = 0; k < h.nuclides.size(); ++k)
      h.nuclides[k].chi2 = h.nuclides[k].points > 0 ? static_cast<float>(sums[k] / h.nuclides[k].points) : 0.0f;
  }
  // Orders the points of the different sets together by channel; a stable sort leaves points at
  // equal channels in set order.
  std::stable_sort(f.sorted.begin(), f.sorted.end(), [&](const NonlinearityFit::PointRef& a, const NonlinearityFit::PointRef& b) {
    return point_at(m, a).x < point_at(m, b).x;
  });
  // The fit must be in the module and marked as held before the base line is applied:
  // apply_nonlinearity_baseline returns at once without a held fit, and the displayed points are
  // computed from m.fit.
  m.fit = std::move(f);
  m.fit_held = true;
  m.saved = false;
  apply_nonlinearity_baseline(m, mode, i1, i2);
  return NonlinearityFitStatus::ok;
}

const char* nonlinearity_fit_message(NonlinearityFitStatus status) {
  switch (status) {
    case NonlinearityFitStatus::not_enough_data:
      return "Not enough data for fit!";
    case NonlinearityFitStatus::singular:
      return "Singular matrix: the nonlinearity fit cannot be made!";
    default:
      return "";
  }
}

// Sets the base line, then the two extreme deviations and the percentage that follow from it. The
// extremes are those of the measured points in the first two modes, but of the sampled curve in
// the optimum mode. Polynomial and set lines stay as fitted, so the mode can be changed without a
// new fit.
void apply_nonlinearity_baseline(NonlinearityModule& m, BaselineMode mode, double left, double right) {
  if (!m.fit_held) return;
  NonlinearityFit& f = m.fit;
  const OrthoPolynomial& p = f.curve.polynomial;
  const double q = p.u_of(f.x_min), r = p.u_of(f.x_max);
  switch (mode) {
    case BaselineMode::linear_fit:
      f.bl0 = f.bl1 = 0.0;
      point_extremes(m, f);
      break;
    case BaselineMode::user_defined:
      // Two channels in the wrong order, or equal ones, leave the present base line in place; the
      // extremes are still measured anew.
      if (left < right) chord(f, p.u_of(left), p.u_of(right));
      point_extremes(m, f);
      break;
    case BaselineMode::optimum:
      optimum(f, q, r);
      break;
  }
  deviation_figure(f);
}

// Proposes the channels where the curve, as displayed with the present base line, crosses zero
// nearest to either end. It reads m.fit directly, so a fit must be held. A curve with a single
// crossing yields about the same channel for both.
void propose_user_intersections(const NonlinearityModule& m, double& left, double& right) {
  const NonlinearityFit& f = m.fit;
  const OrthoPolynomial& p = f.curve.polynomial;
  const double q = p.u_of(f.x_min), r = p.u_of(f.x_max);
  const double step = (r - q) / 100.0;
  // From one end inwards until the displayed value changes sign; the zero lies
  // on the straight line between the last two steps.
  auto crossing = [&](double from, double dir) {
    double u0 = from, d0 = displayed_curve(f, u0);
    if (d0 == 0.0) return u0;
    for (int j = 1; j <= 100; ++j) {
      const double u1 = from + dir * j * step, d1 = displayed_curve(f, u1);
      if (d1 == 0.0) return u1;
      // Linear interpolation: with d0 = 0.3 and d1 = -0.1 the zero lies three quarters of the way
      // from u0 to u1. Without a change of sign the starting end itself is returned.
      if ((d1 > 0.0) != (d0 > 0.0)) return u0 + (u1 - u0) * d0 / (d0 - d1);
      u0 = u1;
      d0 = d1;
    }
    return from;
  };
  left = p.x_of(crossing(q, 1.0));
  right = p.x_of(crossing(r, -1.0));
}

void delete_nonlinearity_point(NonlinearityModule& m, int set, int point, BaselineMode mode) {
  if (set < 0 || set >= static_cast<int>(m.sets.size())) return;
  CurveDataSet& s = m.sets[static_cast<Index>(set)];
  if (point < 0 || point >= static_cast<int>(s.points.size())) return;
  // Remembered before the drop clears it, since it decides whether a new fit is made at the end.
  const bool held = m.fit_held;
  drop_nonlinearity_fit(m);
  // A copy, because erasing moves the following points up and the name is needed afterwards to
  // find the nuclide.
  const std::string name = s.points[static_cast<Index>(point)].name;
  s.points.erase(s.points.begin() + point);
  const int k = nuclide_of_point(s.header, name);
  if (k >= 0 && --s.header.nuclides[static_cast<Index>(k)].points <= 0)
    s.header.nuclides.erase(s.header.nuclides.begin() + k);
  // A set left with a single point is removed altogether. The reference s no longer refers to this
  // set after that.
  if (s.points.size() < 2) m.sets.erase(m.sets.begin() + set);
  m.saved = false;
  // If the remaining data do not allow a fit, the module simply ends up without one; the status is
  // not passed on.
  if (held) calculate_nonlinearity(m, mode);
}

void remove_nonlinearity_set(NonlinearityModule& m, int set, BaselineMode mode) {
  if (set < 0 || set >= static_cast<int>(m.sets.size())) return;
  const bool held = m.fit_held;
  drop_nonlinearity_fit(m);
  // Removing the first set makes the next one the reference, which then loses its free line in the
  // new fit.
  m.sets.erase(m.sets.begin() + set);
  m.saved = false;
  if (held) calculate_nonlinearity(m, mode);
}

bool set_nonlinearity_degree(NonlinearityModule& m, int degree, BaselineMode mode) {
  // The same range of degrees that read_curve accepts from a file. A refused degree leaves
  // settings and fit alone.
  if (degree < 1 || degree > 8) return false;
  const bool held = m.fit_held;
  drop_nonlinearity_fit(m);
  m.settings.degree = degree;
  if (held) calculate_nonlinearity(m, mode);
  return true;
}

// --- file ------------------------------------------------------------------------

std::vector<std::uint8_t> nonlinearity_file_bytes(const NonlinearityModule& m) {
  // Serialises in the order parse_nonlinearity_file reads: degree and curve, fit parameters,
  // number of sets, settings, point counts, then each set's points followed by its header. The
  // curve comes first so that it can be read alone.
  CurveWriter w;
  const OrthoPolynomial& p = m.fit.curve.polynomial;
  w.u16(static_cast<std::uint16_t>(p.degree));
  write_curve_body(w, p);
  w.u16(static_cast<std::uint16_t>(m.fit.parameter_count));
  for (double v : m.fit.parameters) w.f64(v);
  w.u16(static_cast<std::uint16_t>(m.sets.size()));
  w.i32(m.settings.matching);
  w.i32(m.settings.chi2_limit);
  for (const CurveDataSet& s : m.sets) w.u16(static_cast<std::uint16_t>(s.points.size()));
  for (Index d = 0; d < m.sets.size(); ++d) {
    const CurveDataSet& s = m.sets[d];
    // Points as held during a fit: u, and y with the set's own line.
    for (const CurvePoint& pt : s.points) {
      const double u = p.u_of(pt.x);
      write_curve_point(w, {u, pt.y + set_line(m, static_cast<int>(d), u), pt.third, pt.name});
    }
    write_set_header(w, s.header);
    write_set_names(w, s.header);
  }
  return std::move(w.bytes());
}

bool write_nonlinearity_file(const NonlinearityModule& m, const std::string& path) {
  if (!m.fit_held) return false;
  const std::vector<std::uint8_t> bytes = nonlinearity_file_bytes(m);
  // Only a file that "Open" takes back is written.
  NonlinearityModule check;
  return parse_nonlinearity_file(bytes, check) && write_file_bytes(path, bytes);
}

namespace {
bool read_curve(CurveReader& r, NonlinearityCurve& curve) {
  std::uint16_t n = 0;
  if (!r.u16(n) || n < 1 || n > 8) return false;
  return read_curve_body(r, n, curve.polynomial);
}
}  // namespace

// Reads only the curve at the front and ignores what follows. The result goes through a local
// copy, so a failure leaves the caller's curve unchanged.
bool parse_nonlinearity_curve(const std::vector<std::uint8_t>& bytes, NonlinearityCurve& curve) {
  CurveReader r(bytes);
  NonlinearityCurve c;
  if (!read_curve(r, c)) return false;
  curve = std::move(c);
  return true;
}

bool read_nonlinearity_curve(const std::string& path, NonlinearityCurve& curve) {
  std::vector<std::uint8_t> bytes;
  return read_file_bytes(path, bytes) && parse_nonlinearity_curve(bytes, curve);
}

bool parse_nonlinearity_file(const std::vector<std::uint8_t>& bytes, NonlinearityModule& m) {
  CurveReader r(bytes);
  NonlinearityCurve curve;
  if (!read_curve(r, curve)) return false;
  std::uint16_t M = 0, D = 0;
  std::int32_t matching = 0, limit = 0;
  double v = 0.0;
  if (!r.u16(M)) return false;
  // The stored parameters are read only to get past them; a later fit determines them anew from
  // the points.
  for (int i = 0; i < M; ++i)
    if (!r.f64(v)) return false;
  if (!r.u16(D) || !r.i32(matching) || !r.i32(limit)) return false;
  if (D == 0 || D > max_nonlinearity_pages - 1) return false;
  std::vector<std::uint16_t> counts(D);
  for (std::uint16_t& c : counts)
    if (!r.u16(c)) return false;
  const OrthoPolynomial& p = curve.polynomial;
  std::vector<CurveDataSet> sets(D);
  for (Index d = 0; d < D; ++d) {
    CurveDataSet& s = sets[d];
    s.points.resize(counts[d]);
    // The comparison is written so that a NaN variance fails as well as zero or a negative one;
    // the variance is later a divisor.
    for (CurvePoint& pt : s.points)
      if (!read_curve_point(r, pt) || !(pt.third > 0.0)) return false;
    if (!read_set_header(r, s.header)) return false;
    // Back to measured channels and deviations: the sets after the first lose
    // their line (any line left in them is taken up by their free line again).
    for (CurvePoint& pt : s.points) {
      // Must come before the next line, while pt.x still holds u, the abscissa to which the
      // header's offset and slope apply.
      if (d > 0) pt.y -= s.header.offset + s.header.slope * pt.x;
      pt.x = p.x_of(pt.x);
    }
    s.header.chi2 = s.header.offset = s.header.offset_sigma = s.header.slope = s.header.slope_sigma = 0.0f;
  }
  // From here on nothing can fail, so a rejected file leaves the module untouched. The sets arrive
  // without a held fit; calculate_nonlinearity makes it from the points.
  m.sets = std::move(sets);
  m.fit_held = false;
  m.fit = NonlinearityFit{};
  m.settings.degree = p.degree;
  m.settings.matching = matching;
  m.settings.chi2_limit = limit;
  return true;
}

bool read_nonlinearity_file(const std::string& path, NonlinearityModule& m) {
  std::vector<std::uint8_t> bytes;
  return read_file_bytes(path, bytes) && parse_nonlinearity_file(bytes, m);
}

// --- report ----------------------------------------------------------------------

std::string nonlinearity_report_text(const NonlinearityModule& m, bool csv, std::time_t when) {
  std::string out;
  const bool fit = m.fit_held;
  const NonlinearityFit& f = m.fit;
  const OrthoPolynomial& p = f.curve.polynomial;
  report_head(out, "NONLINEARITY", m.file_name, when, fit, csv,
              csv ? "\"Filename\",\"Standard\",\"Position[ch]\",\"Nonlin[ch]\",\"Sigma[ch]\",\"Chi\",\n"
                  : "Filename      Standard Position[ch] Nonlin[ch] Sigma[ch]     Chi\n");
  for (Index d = 0; d < m.sets.size(); ++d) {
    const CurveDataSet& s = m.sets[d];
    out += "\n";
    for (const CurvePoint& pt : s.points) {
      const double u = p.u_of(pt.x);
      // The fit's straight part is removed but the base line is not added, so these figures do not
      // depend on the base line mode, unlike those of displayed_point.
      const double deviation = fit ? pt.y + set_line(m, static_cast<int>(d), u) - linear_part(f, u) : pt.y;
      const double sigma = std::sqrt(pt.third);
      const double chi = fit ? (deviation - f.curve.value_u(u)) / sigma : 0.0;
      if (csv)
        report_add(out, "\"%s\",\"%s\",%.12g,%.12g,%.12g,%.12g\n", s.header.list_name.c_str(), pt.name.c_str(), pt.x,
                   deviation, sigma, chi);
      else
        report_add(out, "%-13.13s  %-7.7s%11.3f%11.3f%10.3f%10.1f\n", s.header.list_name.c_str(), pt.name.c_str(),
                   pt.x, deviation, sigma, chi);
    }
    if (csv) {
      report_add(out, "\"AVERAGE CHI-SQUARE:\",,,%.12g,\n", s.header.chi2);
      for (const SetNuclide& n : s.header.nuclides) report_add(out, "\"%s\",%.12g,\n", n.name.c_str(), n.chi2);
    } else {
      report_add(out, "AVERAGE CHI-SQUARE:%6.2f\n", s.header.chi2);
      for (const SetNuclide& n : s.header.nuclides) report_add(out, "%-10.10s%15.2f\n", n.name.c_str(), n.chi2);
    }
  }
  if (!fit) return out;
  const int n = p.degree, c = n + 1;
  auto sigma_of = [&](int i) { return std::sqrt(std::max(0.0, p.covariance[static_cast<Index>(i * c + i)])); };
  if (csv) {
    report_add(out, "\n\"REGION OF INTERPOLATION:\",,,");
    report_add(out, "%d,\"ch\",%d,\"ch\",\n\n", f.region_first, f.region_last);
    report_add(out, "\"MAXIMUM DEVIATIONS OF THE CURVE:\",,,");
    report_add(out, "%.12g,\"ch\",%.12g,\"ch\",\n\n", f.minus_max, f.plus_max);
    report_add(out, "\"THE NONLINEARITY OF THE SYSTEM:\",,,");
    // A fraction here, whereas the text form prints percent: 0.05 percent appears as 0.0005 in the
    // CSV form and as 0.050% in the other.
    report_add(out, "%.12g\n\n\n", f.nonlinearity_percent / 100.0);
    report_add(out, "\"POLYNOMIAL OF %d-th DEGREE:\",\n\"Degree\",\"Coefficient\",\"Sigma\",\n\n", n);
    // Starts at degree 2, as the lower coefficients describe the calibration line. The basis
    // parameters further down start at 0, because the recurrence for the higher polynomials builds
    // on the lower ones.
    for (int i = 2; i <= n; ++i) report_add(out, "%i,%.12g,%.12g,\n", i, p.k[static_cast<Index>(i)], sigma_of(i));
    report_add(out, "\n\n\"CHSQ:=\",%.12g,\n", f.chi2r);
    report_add(out, "\n\"PARAMETERS OF THE ORTHO-NORMAL POLYNOMIALS:\",\n");
    report_add(out, "\"Degree\",\"Norm.fact.\",\"a\",\"b\",\n\n");
    for (int i = 0; i <= n; ++i) {
      const Index j = static_cast<Index>(i);
      if (i == 0)
        report_add(out, "%d,%.12g,,,\n", i, p.s[j]);
      else if (i == 1)
        report_add(out, "%d,%.12g,%.12g,,\n", i, p.s[j], p.a[j]);
      else
        report_add(out, "%d,%.12g,%.12g,%.12g,\n", i, p.s[j], p.a[j], p.b[j]);
    }
    report_add(out, "\n\"LINEAR TRANSFORMATION OF THE X AXIS:\",\n");
    report_add(out, "\"c0=\",%.12g,\n\"c1=\",%.12g,\n", p.c0, p.c1);
    report_add(out, "\n\"BASE LINE:\",\n");
    report_add(out, "\"bl0=\",%.12g,\n\"bl1=\",%.12g,\n", f.bl0, f.bl1);
    report_add(out, "\n\"VARIANCE-COVARIANCE MATRIX\",\n\n");
    for (int i = 2; i < c; ++i) {
      for (int j = 2; j < c; ++j) report_add(out, "%.12g,", p.covariance[static_cast<Index>(i * c + j)]);
      out += "\n";
    }
    report_add(out, "\n\"Position[ch]\",\"Nonlin[ch]\",\"Sigma[ch]\",\n");
    for (int i = 0; i < 100; ++i) {
      const double u = -1.2 + i * 2.4 / 99.0;
      // The table includes the base line printed above, so its values can differ from the point
      // listing by that line.
      report_add(out, "%.12g,%.12g,%.12g\n", p.x_of(u), displayed_curve(f, u), std::sqrt(std::max(0.0, f.curve.variance_u(u))));
    }
  } else {
    report_add(out, "\nREGION OF INTERPOLATION:  ");
    report_add(out, "%d - %d ch\n\n", f.region_first, f.region_last);
    report_add(out, "MAXIMUM DEVIATIONS OF THE CURVE:  ");
    report_add(out, "%.4f ch, %.4f ch\n\n", f.minus_max, f.plus_max);
    report_add(out, "THE NONLINEARITY OF THE SYSTEM:  ");
    report_add(out, "%.3f%%\n\n\n", f.nonlinearity_percent);
    report_add(out, "POLYNOMIAL OF %d-th DEGREE:\nDegree    Coefficient   Sigma\n", n);
    for (int i = 2; i <= n; ++i) report_add(out, "   %i%14.3f%11.3f\n", i, p.k[static_cast<Index>(i)], sigma_of(i));
    report_add(out, "\n\nCHSQ:%10.2f\n", f.chi2r);
  }
  return out;
}

bool append_nonlinearity_report(const NonlinearityModule& m, const std::string& path, bool csv, std::time_t when) {
  return append_report_text(path, nonlinearity_report_text(m, csv, when));
}

LoadedNonlinearity& nonlinearity_correction() {
  // One instance for the whole program, created at the first call. Callers get a reference to it,
  // so a change made through one is seen by the others.
  static LoadedNonlinearity correction;
  return correction;
}

}  // namespace qa
