/*
 * Turns peak lists into data sets of logarithmic efficiency points, fits one polynomial to all of
 * them and evaluates the resulting curve. The flag `fit_held` decides what the points contain:
 * while it is set, x is the polynomial's reduced variable and y includes the set's normalisation;
 * otherwise both are as measured. calculate_efficiency makes that change and drop_efficiency_fit
 * reverses it. Code that adds or removes points therefore drops the fit first, and the editing
 * functions then run it again if one was held.
 */
#include "qa/efficiency.h"

#include <algorithm>
#include <cmath>

namespace qa {

namespace {

constexpr double seconds_per_day = 86400.0;

std::string cut(const std::string& s, std::size_t n) { return s.substr(0, n); }

// Area uncertainty a weight can use: a list prints the area's relative
// uncertainty to 0.1 % (PKL) or its absolute uncertainty to one count (SHO), so
// a printed 0 stands for less than half the last digit, never for none.
double usable_area_sigma(double area, double sigma) {
  if (sigma > 0.0) return sigma;
  // An area of 10000 gets 5 counts and an area of 400 gets 0.5. A result above 0 matters because
  // residuals are later divided by the root of the variance.
  return std::max(0.0005 * area, 0.5);
}

}  // namespace

// The offset is added to a peak's position to get the energy of its line: with 511, a line at
// 1332.5 is looked for at 821.5.
double escape_offset(MatchedPeak kind) {
  switch (kind) {
    case MatchedPeak::single_escape: return 511.0;
    case MatchedPeak::double_escape: return 1022.0;
    case MatchedPeak::full_energy: break;
  }
  return 0.0;
}

double escape_offset_sigma(MatchedPeak kind) { return kind == MatchedPeak::full_energy ? 0.0 : 0.2; }

double EfficiencyCurve::efficiency(double energy_kev) const {
  // The negated comparison also turns away NaN. Callers get 0 both for a bad energy and for a
  // curve without coefficients.
  if (!(energy_kev > 0.0) || polynomial.k.empty()) return 0.0;
  return std::exp(polynomial.value(polynomial.u_of(std::log(energy_kev))));
}

double EfficiencyCurve::relative_variance(double energy_kev) const {
  if (!(energy_kev > 0.0) || polynomial.k.empty()) return 0.0;
  // The polynomial describes ln(efficiency), and to first order the variance of a logarithm is the
  // relative variance of the quantity itself.
  return polynomial.variance(polynomial.u_of(std::log(energy_kev)));
}

void log_decays(double activity, double activity_sigma, std::time_t reference_date, std::time_t start,
                double live_time, double true_time, double half_life, double half_life_sigma, double& L, double& V) {
  // Both results are cleared first and set together at the end, so every early return means "no
  // correction".
  L = V = 0.0;
  if (!(half_life > 0.0) || !(half_life_sigma > 0.0) || !(activity > 0.0) || !(live_time > 0.0) ||
      !(true_time > 0.0))
    return;
  // A half-life of 30 days gives a mean life of about 3.74 million seconds.
  const double tau = half_life * seconds_per_day / std::log(2.0);  // mean life, s
  const double q = true_time / tau;
  // 1 - exp(-q) and exp(q) - 1 through expm1: exact also for half-lives far
  // longer than the count.
  const double decays = -std::expm1(-q) * activity * 1000.0 * tau * live_time / true_time;
  // Counted in mean lives; negative when the count began before the reference date, which then
  // raises L.
  const double elapsed = std::difftime(start, reference_date) / tau;
  // The bracket is the derivative of L with respect to the logarithm of the half-life. For a short
  // count q / expm1(q) is near 1 and only the elapsed time remains: 2 mean lives and a half-life
  // known to 1 % give 2 %.
  const double half_life_term = (elapsed + 1.0 - q / std::expm1(q)) * half_life_sigma / half_life;
  const double rel_activity = activity_sigma / activity;
  const double l = std::log(decays) - elapsed, v = rel_activity * rel_activity + half_life_term * half_life_term;
  // A count whose decays cannot be told (times or half-lives beyond the range of
  // the arithmetic) is left without the correction, as one without a half-life.
  if (!std::isfinite(l) || !std::isfinite(v)) return;
  L = l;
  V = v;
}

// Works in three steps: mark the requested nuclides in `db`, collect matching sets in a local
// list, then append them. It returns -1 when the new sets would not fit on the pages. The marks in
// `db` change even when the result is 0 or -1, while the module does not.
int add_data_sets(EfficiencyModule& m, ReferenceDatabase& db, const model::PeakList& list, const std::string& list_name,
                  const DataSetRequest& request) {
  // The dialogs' selection marks.
  db.clear_selections();
  if (request.absolute) {
    if (request.certificate < 0 || request.certificate >= static_cast<int>(db.certificates.size())) return 0;
    db.certificates[static_cast<std::size_t>(request.certificate)].selected = true;
    int number = 0;
    for (int e : db.entries_of(request.certificate)) {
      ReferenceSource& src = db.sources[static_cast<std::size_t>(e)];
      src.selection = ++number;
      ReferenceNuclide& n = db.nuclides[static_cast<std::size_t>(src.nuclide)];
      n.selection = 1;
      // A nuclide that appears twice on the certificate still gives one data set, made with its
      // last entry.
      n.selected_entry = e;
    }
  } else {
    for (int n : request.nuclides)
      if (n >= 0 && n < static_cast<int>(db.nuclides.size())) db.nuclides[static_cast<std::size_t>(n)].selection = 1;
  }

  const double offset = escape_offset(m.settings.matched);
  const double offset_sigma = escape_offset_sigma(m.settings.matched);
  const model::MeasurementData& meas = list.measurement;
  std::vector<EfficiencyDataSet> added;
  for (const ReferenceNuclide& nuc : db.nuclides) {
    // The count is tested because an empty list has no nearest peak to look up.
    if (nuc.selection == 0 || list.count() == 0) continue;
    EfficiencyDataSet set;
    bool opened = false;
    double L = 0.0, V = 0.0;
    for (int li : db.lines_of(nuc.index)) {
      const ReferenceLine& line = db.lines[static_cast<std::size_t>(li)];
      // A match does not use up the peak, so two close lines can both take it and each give a
      // point.
      const model::PeakEntry& peak = list.entry(list.nearest(line.energy - offset));
      const double dist = std::fabs(peak.position + offset - line.energy);
      // The uncertainties add in quadrature: a matching accuracy of 10 with 0.03 for the peak,
      // 0.04 for the line and no offset uncertainty accepts distances up to 0.5 keV.
      const double tol = m.settings.matching * std::sqrt(double(peak.sigma) * peak.sigma +
                                                         line.energy_sigma * line.energy_sigma +
                                                         offset_sigma * offset_sigma);
      if (dist > tol) continue;
      // ln(area / I) needs both positive; a zero-area peak cannot be a point.
      if (!(peak.area > 0.0f) || !(line.intensity > 0.0) || !(peak.position + offset > 0.0)) continue;
      // The header is filled at the first match, so a nuclide without one leaves no set, and L and
      // V are worked out once for all points of the set.
      if (!opened) {
        opened = true;
        EfficiencyHeader& h = set.header;
        h.list_name = cut(list_name, 12);
        h.nuclide = cut(nuc.name, 7);
        h.acquisition_start = h.reference_date = meas.acquisition_time;
        h.live_time = meas.live_time;
        h.true_time = meas.true_time;
        // Otherwise the half-life stays 0, which makes log_decays return no correction.
        if (nuc.has_half_life) {
          h.half_life = nuc.half_life;
          h.half_life_sigma = nuc.half_life_sigma;
        }
        if (request.absolute) {
          const ReferenceSource& src = db.sources[static_cast<std::size_t>(nuc.selected_entry)];
          set.kind = efficiency_absolute;
          h.certificate = cut(db.certificates[static_cast<std::size_t>(src.certificate)].name, 10);
          h.activity = src.activity;
          h.activity_sigma = src.activity_sigma;
          h.reference_date = src.reference_date;
          log_decays(h.activity, h.activity_sigma, h.reference_date, h.acquisition_start, h.live_time, h.true_time,
                     h.half_life, h.half_life_sigma, L, V);
        } else {
          set.kind = efficiency_relative;
        }
        set.points.reserve(static_cast<std::size_t>(std::max(nuc.line_count, 1)));
      }
      const double area = peak.area;
      const double area_rel = usable_area_sigma(area, peak.area_sigma) / area;
      const double int_rel = line.intensity_sigma / line.intensity;
      EfficiencyPoint p;
      // The energy comes from the measured peak position, not from the tabulated line.
      p.x = std::log(peak.position + offset);
      // For a relative set L is 0, so y is known up to a constant, which the normalisation takes
      // up in the fit.
      p.y = std::log(area / line.intensity) - L;
      // Relative variances add because y is a logarithm: 3 % for the area and 4 % for the
      // intensity give 0.0009 + 0.0016 = 0.0025, or 5 %, before V.
      p.variance = area_rel * area_rel + int_rel * int_rel + V;
      p.nuclide = set.header.nuclide;
      set.points.push_back(p);
    }
    if (opened) {
      set.points.shrink_to_fit();
      added.push_back(std::move(set));
    }
  }
  if (added.empty()) return 0;
  // One page is kept for the fit, leaving 29 for data sets: 27 existing and 3 new ones are
  // refused. The test precedes every change to the module.
  if (static_cast<int>(m.sets.size() + added.size()) > max_efficiency_pages - 1) return -1;
  // The new points hold ln(E), so the old ones must be turned back to the same form before they
  // share a list.
  if (m.fit_held) drop_efficiency_fit(m);
  for (EfficiencyDataSet& s : added) m.sets.push_back(std::move(s));
  m.saved = false;
  return static_cast<int>(added.size());
}

void drop_efficiency_fit(EfficiencyModule& m) {
  if (!m.fit_held) return;
  // A reference into the held fit: all points have to be turned back before m.fit is reset below.
  const OrthoPolynomial& c = m.fit.curve.polynomial;
  for (EfficiencyDataSet& set : m.sets) {
    for (EfficiencyPoint& p : set.points) {
      p.x = c.x_of(p.x);
      p.y -= set.header.normalisation;
    }
    set.header.normalisation = 0.0;
    set.normalisation_sigma = 0.0;
    set.has_normalisation = false;
    set.estimated_activity = false;
  }
  m.fit = EfficiencyFit{};
  m.fit_held = false;
}

EfficiencyFitStatus calculate_efficiency(EfficiencyModule& m) {
  // A held fit has already transformed the points; fitting them again would treat u as ln(E).
  if (m.fit_held || m.sets.empty()) return EfficiencyFitStatus::nothing;
  const int n = m.settings.degree;
  const int A = static_cast<int>(std::count_if(m.sets.begin(), m.sets.end(),
                                               [](const EfficiencyDataSet& s) { return s.absolute(); }));
  // With absolute data every relative set gets a free normalisation; without,
  // the first set is the reference and every other set gets one.
  std::vector<OrthoSet> sets;
  for (std::size_t d = 0; d < m.sets.size(); ++d) {
    const EfficiencyDataSet& ds = m.sets[d];
    OrthoSet s;
    for (const EfficiencyPoint& p : ds.points) s.points.push_back(OrthoPoint{p.x, p.y, p.variance});
    if (ds.absolute()) {
      // The points share the activity and half-life part of their variance.
      double L = 0.0, V = 0.0;
      const EfficiencyHeader& h = ds.header;
      log_decays(h.activity, h.activity_sigma, h.reference_date, h.acquisition_start, h.live_time, h.true_time,
                 h.half_life, h.half_life_sigma, L, V);
      // The same header values went into V when the points were made, so this is the part already
      // contained in each point's variance.
      s.correlated = V > 0.0;
      s.common_variance = V;
    }
    // Of three relative sets the second and third get a normalisation. If one of the three is
    // absolute, the two relative ones do.
    s.free_normalisation = A > 0 ? !ds.absolute() : d > 0;
    sets.push_back(std::move(s));
  }
  OrthoFitResult r;
  switch (fit_orthogonal(sets, n, r)) {
    case OrthoFitStatus::not_enough_data: return EfficiencyFitStatus::not_enough_data;
    case OrthoFitStatus::singular: return EfficiencyFitStatus::singular;
    case OrthoFitStatus::ok: break;
  }

  // Without absolute data the curve is relative: its constant term goes into
  // the normalisations, and k[0] with its covariance row and column become 0.
  const double shift = A == 0 ? r.curve.k[0] * r.curve.s[0] : 0.0;
  EfficiencyFit fit;
  fit.parameter_count = r.parameter_count;
  fit.parameters = r.parameters;
  fit.covariance = r.covariance;
  fit.chi2r = r.chi2r;
  fit.x_min = r.x_min;
  fit.x_max = r.x_max;
  fit.curve.polynomial = r.curve;
  if (A == 0) {
    const int M = r.parameter_count, c = n + 1;
    fit.curve.polynomial.k[0] = 0.0;
    fit.parameters[0] = 0.0;
    // Index i runs along row 0 and i * M down column 0. The full matrix has M rows and the curve's
    // own has n + 1, hence the two loops.
    for (int i = 0; i < M; ++i) {
      fit.covariance[static_cast<std::size_t>(i)] = 0.0;
      fit.covariance[static_cast<std::size_t>(i) * static_cast<std::size_t>(M)] = 0.0;
    }
    for (int i = 0; i < c; ++i) {
      fit.curve.polynomial.covariance[static_cast<std::size_t>(i)] = 0.0;
      fit.curve.polynomial.covariance[static_cast<std::size_t>(i) * static_cast<std::size_t>(c)] = 0.0;
    }
  }
  // The sets take the fit's state in a copy, committed once every value is a number.
  std::vector<EfficiencyDataSet> fitted = m.sets;
  bool first = true;
  for (std::size_t d = 0; d < fitted.size(); ++d) {
    EfficiencyDataSet& ds = fitted[d];
    EfficiencyHeader& h = ds.header;
    h.normalisation = r.normalisation[d] - shift;
    h.chi2 = r.set_chi2[d];
    ds.has_normalisation = r.normalisation_column[d] >= 0;
    ds.normalisation_sigma = r.normalisation_sigma[d];
    ds.estimated_activity = false;
    for (std::size_t j = 0; j < ds.points.size(); ++j) {
      EfficiencyPoint& p = ds.points[j];
      // From here the copied points are in the form that belongs to a held fit, so they may enter
      // the module only together with it.
      p.x = r.u[d][j];
      p.y += h.normalisation;
      const double res = r.residual[d][j];
      const double chi = res / std::sqrt(p.variance);
      // The first point sets the extremes; starting from 0 would force zero into both ranges.
      if (first) {
        fit.min_residual = fit.max_residual = res;
        fit.min_chi = fit.max_chi = chi;
        first = false;
      }
      fit.min_residual = std::min(fit.min_residual, res);
      fit.max_residual = std::max(fit.max_residual, res);
      fit.min_chi = std::min(fit.min_chi, chi);
      fit.max_chi = std::max(fit.max_chi, chi);
    }
    // Activity of a relative source, estimated from its normalisation:
    // A = exp(-t)/1000/tau/(1 - exp(-true/tau)) * true/live, at the acquisition start.
    if (A > 0 && ds.has_normalisation && h.live_time > 0.0 && h.true_time > 0.0 && h.half_life > 0.0) {
      const double tau = h.half_life * seconds_per_day / std::log(2.0);
      const double q = h.true_time / tau;
      // Reverses log_decays with no elapsed time: exp(-normalisation) is the number of decays, so
      // 6 million in a short count with 600 s live time gives about 10 kBq.
      const double activity = std::exp(-h.normalisation) / 1000.0 / tau / (-std::expm1(-q)) * h.true_time / h.live_time;
      // The same half-life term as in log_decays without the elapsed part, as the activity refers
      // to the start of the count.
      const double hl = (1.0 - q / std::expm1(q)) * h.half_life_sigma / h.half_life;
      const double sigma = activity * std::sqrt(ds.normalisation_sigma * ds.normalisation_sigma + hl * hl);
      // Times and half-lives far outside any count (a damaged file) give no estimate.
      if (std::isfinite(activity) && std::isfinite(sigma) && activity > 0.0) {
        h.activity = activity;
        h.activity_sigma = sigma;
        ds.estimated_activity = true;
      }
    }
  }
  for (const EfficiencyDataSet& ds : fitted) {
    const EfficiencyHeader& h = ds.header;
    bool finite = std::isfinite(h.normalisation) && std::isfinite(h.chi2) && std::isfinite(ds.normalisation_sigma);
    for (const EfficiencyPoint& p : ds.points) finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    if (!finite) return EfficiencyFitStatus::singular;
  }
  // The commit starts here; every failure above returns with the module as it was.
  m.sets = std::move(fitted);
  // These references are indices into m.sets, so removing a point or a set makes them stale; the
  // editing functions drop the fit before they erase.
  for (std::size_t d = 0; d < m.sets.size(); ++d)
    for (std::size_t j = 0; j < m.sets[d].points.size(); ++j)
      fit.sorted.push_back({static_cast<int>(d), static_cast<int>(j)});
  // The comparison reads u from m.sets, so the sets must be in place already. Points with equal u
  // keep their order by set and point.
  std::stable_sort(fit.sorted.begin(), fit.sorted.end(), [&](const EfficiencyFit::PointRef& a,
                                                            const EfficiencyFit::PointRef& b) {
    return m.sets[static_cast<std::size_t>(a.set)].points[static_cast<std::size_t>(a.point)].x <
           m.sets[static_cast<std::size_t>(b.set)].points[static_cast<std::size_t>(b.point)].x;
  });
  m.fit = std::move(fit);
  m.fit_held = true;
  m.saved = false;
  return EfficiencyFitStatus::ok;
}

// An index out of range changes nothing and returns ok. When the refit fails, the point stays
// deleted and the module is left without a fit, its points as measured.
EfficiencyFitStatus delete_efficiency_point(EfficiencyModule& m, int set, int point) {
  if (set < 0 || set >= static_cast<int>(m.sets.size())) return EfficiencyFitStatus::ok;
  std::vector<EfficiencyPoint>& pts = m.sets[static_cast<std::size_t>(set)].points;
  if (point < 0 || point >= static_cast<int>(pts.size())) return EfficiencyFitStatus::ok;
  // Noted before the drop, which clears the flag.
  const bool refit = m.fit_held;
  drop_efficiency_fit(m);
  pts.erase(pts.begin() + point);
  // The sets behind an erased one move down by one, so set indices held by a caller no longer fit.
  if (pts.size() < 2) m.sets.erase(m.sets.begin() + set);
  m.saved = false;
  return refit ? calculate_efficiency(m) : EfficiencyFitStatus::ok;
}

EfficiencyFitStatus remove_efficiency_set(EfficiencyModule& m, int set) {
  if (set < 0 || set >= static_cast<int>(m.sets.size())) return EfficiencyFitStatus::ok;
  const bool refit = m.fit_held;
  drop_efficiency_fit(m);
  m.sets.erase(m.sets.begin() + set);
  m.saved = false;
  return refit ? calculate_efficiency(m) : EfficiencyFitStatus::ok;
}

// True means that the degree was accepted, even if the refit then failed; that outcome is reported
// through `refit`.
bool set_efficiency_degree(EfficiencyModule& m, int degree, EfficiencyFitStatus* refit) {
  if (refit) *refit = EfficiencyFitStatus::ok;
  if (degree < min_degree || degree > max_degree) return false;
  // Stored first, because calculate_efficiency reads the degree from the settings.
  m.settings.degree = degree;
  if (m.fit_held) {
    drop_efficiency_fit(m);
    const EfficiencyFitStatus s = calculate_efficiency(m);
    if (refit) *refit = s;
  }
  return true;
}

double point_energy(const EfficiencyModule& m, const EfficiencyPoint& p) {
  return std::exp(m.fit_held ? m.fit.curve.polynomial.x_of(p.x) : p.x);
}

double point_efficiency(const EfficiencyModule&, int, const EfficiencyPoint& p) { return std::exp(p.y); }

double point_residual(const EfficiencyModule& m, const EfficiencyPoint& p) {
  // Positive when the curve lies above the point. The normalisation is already in y, so it is not
  // added here.
  return m.fit_held ? m.fit.curve.polynomial.value(p.x) - p.y : 0.0;
}

const char* efficiency_fit_message(EfficiencyFitStatus status) {
  switch (status) {
    case EfficiencyFitStatus::not_enough_data: return "Not enough data for fit!";
    case EfficiencyFitStatus::singular: return "Singular matrix: the efficiency fit cannot be made!";
    case EfficiencyFitStatus::ok:
    case EfficiencyFitStatus::nothing: break;
  }
  return "";
}

LoadedEfficiency& efficiency_correction() {
  // Created at the first call and then shared by all callers, so loading or switching it in one
  // place takes effect everywhere.
  static LoadedEfficiency e;
  return e;
}

}  // namespace qa
