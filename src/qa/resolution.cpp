/*
 * Fits a curve of peak width against energy and keeps it in step with the data sets it comes from.
 * Points enter from a peak list, either all of them or those matching reference lines, or from a
 * saved file, and pass a check that their fit weight is finite. The functions here that add,
 * delete, remove or load points finish with fit_resolution, which pools the points of all sets and
 * rebuilds the held fit from nothing. That order matters because the fit refers to points by set
 * and point index, which a change to the sets makes stale. The file and report functions only read
 * the module's sets and fit.
 */
#include "qa/resolution.h"

#include <algorithm>
#include <cmath>

#include "qa/curve_report.h"

namespace qa {

namespace {

// Corresponds to a width of 0.0001 keV, so the root stays real and divisions by the width stay
// finite even where the fitted line falls below zero.
constexpr double least_square = 1e-8;  // keV^2: W^2 is never taken below this
const char plus_minus = static_cast<char>(241);  // code page 437

// Both values are divisors in the fit weight 1 / (2 W sigma)^2, so a zero in either would make the
// sums infinite.
bool weighable(double fwhm, double sigma) { return fwhm > 0.0 && sigma > 0.0 && std::isfinite(fwhm) && std::isfinite(sigma); }

// Peak lists print the FWHM uncertainty with two decimals, so a small one reads
// as 0: it is then taken as half a unit of the last digit, which keeps the
// point's weight finite.
constexpr double least_fwhm_sigma = 0.005;  // keV

// The point of an entry; false for an entry without a usable FWHM. `floored`
// counts the uncertainties raised to the least one.
bool entry_point(const model::PeakEntry& e, const std::string& name, CurvePoint& p, int& floored) {
  // The entry's area fields carry the FWHM and its uncertainty here. The negated comparison also
  // turns away NaN, which a plain "area <= 0" would let through.
  if (!(e.area > 0.0f) || !std::isfinite(e.area) || !std::isfinite(e.area_sigma)) return false;
  double sigma = e.area_sigma;
  // Negative uncertainties are raised as well as zero ones, but a positive value below 0.005, such
  // as 0.002, is kept as it is.
  if (!(sigma > 0.0)) {
    sigma = least_fwhm_sigma;
    ++floored;
  }
  p = {e.position, e.area, sigma, name};
  return true;
}

// Stable, so points of equal energy keep the order in which they were taken.
void sort_by_energy(CurveDataSet& s) {
  std::stable_sort(s.points.begin(), s.points.end(), [](const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });
}

void drop_fit(ResolutionModule& m) {
  m.fit_held = false;
  m.fit = ResolutionFit{};
}

}  // namespace

// With a = -1 and b = 0.001 the line is negative at 500 keV, and the floor gives 0.0001 keV
// instead of NaN.
double ResolutionCurve::fwhm(double e) const { return std::sqrt(std::max(a + b * e, least_square)); }

// v is the variance of a + b E from the covariance matrix. As W is the root of that sum, its
// deviation is the sum's deviation divided by 2 W. Rounding can push v slightly below zero, hence
// the clamp.
double ResolutionCurve::fwhm_sigma(double e) const {
  const double v = c00 + e * (2.0 * c01 + c11 * e);
  return std::sqrt(std::max(0.0, v)) / (2.0 * fwhm(e));
}

int add_each_set(ResolutionModule& m, const model::PeakList& list, const std::string& list_name, int* skipped,
                 int* raised) {
  // Dropped before the sets change, since the fit's sorted list indexes into them.
  drop_fit(m);
  CurveDataSet s;
  s.header.list_name = list_name.substr(0, 12);
  s.header.list_size = list.count();
  int left_out = 0, floored = 0;
  for (const model::PeakEntry& e : list.entries()) {
    CurvePoint p;
    if (!entry_point(e, each_name, p, floored)) {
      ++left_out;
      continue;
    }
    s.points.push_back(p);
  }
  // The count must equal the number of points bearing this name, because delete_resolution_point
  // counts it down to decide when the entry goes. The chi-square is filled in by fit_resolution.
  s.header.nuclides.push_back({each_name, static_cast<int>(s.points.size()), 0.0f});
  sort_by_energy(s);
  const int taken = static_cast<int>(s.points.size());
  m.sets.push_back(std::move(s));
  m.saved = false;
  if (skipped) *skipped = left_out;
  if (raised) *raised = floored;
  fit_resolution(m);
  return taken;
}

int add_matched_set(ResolutionModule& m, const ReferenceDatabase& db, const std::vector<int>& nuclides,
                    const model::PeakList& list, const std::string& list_name, int* skipped, int* raised) {
  drop_fit(m);
  CurveDataSet s;
  s.header.list_name = list_name.substr(0, 12);
  s.header.list_size = list.count();
  int left_out = 0, floored = 0;
  for (int nuclide : nuclides) {
    // The header lists just the nuclides that gave a point, so chosen nuclides without a match do
    // not use up the limit.
    if (static_cast<int>(s.header.nuclides.size()) == max_set_nuclides) break;
    // Points are tied to their header entry by name alone, so both must get the same converted
    // string.
    const std::string name = point_name(db.nuclides[static_cast<std::size_t>(nuclide)].name);
    int found = 0;
    for (int l : db.lines_of(nuclide)) {
      // An empty list has no nearest entry to look up.
      if (list.count() == 0) break;
      const ReferenceLine& line = db.lines[static_cast<std::size_t>(l)];
      const model::PeakEntry& e = list.entry(list.nearest(line.energy));
      // With an accuracy of 10, an entry sigma of 0.03 keV and a line sigma of 0.04 keV, the
      // window is 10 * 0.05 = 0.5 keV either side of the line.
      const double window =
          m.settings.identification * std::sqrt(e.sigma * e.sigma + line.energy_sigma * line.energy_sigma);
      if (std::fabs(e.position - line.energy) > window) continue;
      CurvePoint p;
      if (!entry_point(e, name, p, floored)) {
        ++left_out;
        continue;
      }
      s.points.push_back(p);
      ++found;
    }
    if (found > 0) s.header.nuclides.push_back({name, found, 0.0f});
  }
  sort_by_energy(s);
  const int taken = static_cast<int>(s.points.size());
  m.sets.push_back(std::move(s));
  m.saved = false;
  if (skipped) *skipped = left_out;
  if (raised) *raised = floored;
  fit_resolution(m);
  return taken;
}

// The residual is taken in W^2, where the fit is linear, and divided by the deviation of W^2. For
// W = 2, sigma 0.05 and a line value of 3.8 it is (4 - 3.8) / 0.2 = 1. Unlike the difference
// below, the line value is not floored.
double resolution_chi(const ResolutionCurve& c, const CurvePoint& p) {
  return (p.y * p.y - (c.a + c.b * p.x)) / (2.0 * p.y * p.third);
}

double resolution_difference(const ResolutionCurve& c, const CurvePoint& p) {
  return p.y - std::sqrt(std::max(c.a + c.b * p.x, least_square));
}

// Solves the two normal equations in closed form. The old fit is dropped first and the new one is
// built in a local, so an early return leaves the module without a fit, never with a partial one.
ResolutionFitStatus fit_resolution(ResolutionModule& m) {
  drop_fit(m);
  // Weighted least squares of W^2 = A + B E, the weight of W^2 being
  // w = 1 / (2 W sigma_W)^2.
  double S = 0, Sx = 0, Sxx = 0, Sy = 0, Sxy = 0;
  int n = 0;
  for (const CurveDataSet& s : m.sets)
    for (const CurvePoint& p : s.points) {
      // A small change in W changes W^2 by 2 W times as much, so W = 2 with sigma 0.05 gives a
      // deviation of 0.2 and a weight of 25.
      const double w = 1.0 / std::pow(2.0 * p.y * p.third, 2);
      const double w2 = p.y * p.y;
      S += w;
      Sx += w * p.x;
      Sxx += w * p.x * p.x;
      Sy += w * w2;
      Sxy += w * p.x * w2;
      ++n;
    }
  // The determinant of the normal equations vanishes when all points share one energy, as no slope
  // can then be found. The negated test below also catches NaN. Three points are the least that
  // leave a degree of freedom for the reduced chi-square.
  const double d = S * Sxx - Sx * Sx;
  if (n < 3 || !(d > 0.0) || !std::isfinite(d)) {
    // Clears the averages of an earlier fit, which the report would otherwise still print.
    for (CurveDataSet& s : m.sets) {
      s.header.chi2 = 0.0f;
      for (SetNuclide& nu : s.header.nuclides) nu.chi2 = 0.0f;
    }
    return ResolutionFitStatus::not_enough_data;
  }
  ResolutionFit f;
  ResolutionCurve& c = f.curve;
  // The inverse of the normal matrix is also the covariance matrix of a and b, since the weights
  // are inverse variances. Multiplying it by the right-hand sides gives the coefficients.
  c.c00 = Sxx / d;
  c.c01 = -Sx / d;
  c.c11 = S / d;
  c.a = c.c00 * Sy + c.c01 * Sxy;
  c.b = c.c01 * Sy + c.c11 * Sxy;

  double total = 0.0;
  bool first = true;
  for (std::size_t si = 0; si < m.sets.size(); ++si) {
    CurveDataSet& s = m.sets[si];
    std::vector<double> nuclide_sum(s.header.nuclides.size(), 0.0);
    double set_sum = 0.0;
    for (std::size_t pi = 0; pi < s.points.size(); ++pi) {
      const CurvePoint& p = s.points[pi];
      const double chi = resolution_chi(c, p), diff = resolution_difference(c, p);
      set_sum += chi * chi;
      // A point whose name has no header entry still counts in the set's sum and the total.
      const int k = nuclide_of_point(s.header, p.name);
      if (k >= 0) nuclide_sum[static_cast<std::size_t>(k)] += chi * chi;
      // The ranges start from a real point; starting from the default zeros would pull every
      // minimum or maximum towards 0.
      if (first) {
        f.min_chi = f.max_chi = chi;
        f.min_diff = f.max_diff = diff;
        f.e_min = f.e_max = p.x;
        first = false;
      }
      f.min_chi = std::min(f.min_chi, chi);
      f.max_chi = std::max(f.max_chi, chi);
      f.min_diff = std::min(f.min_diff, diff);
      f.max_diff = std::max(f.max_diff, diff);
      f.e_min = std::min(f.e_min, p.x);
      f.e_max = std::max(f.e_max, p.x);
      f.sorted.push_back({static_cast<int>(si), static_cast<int>(pi)});
    }
    total += set_sum;
    // Averages are per point, for sets and nuclides alike, whereas the reduced chi-square further
    // down divides by the degrees of freedom.
    s.header.chi2 = s.points.empty() ? 0.0f : static_cast<float>(set_sum / static_cast<double>(s.points.size()));
    for (std::size_t k = 0; k < s.header.nuclides.size(); ++k) {
      SetNuclide& nu = s.header.nuclides[k];
      nu.chi2 = nu.points > 0 ? static_cast<float>(nuclide_sum[k] / nu.points) : 0.0f;
    }
  }
  f.chi2r = total / (n - 2);
  // Scatter beyond the stated uncertainties widens the covariances: a value of 4 doubles the
  // deviations of a and b. A value below 1 does not shrink them, and the coefficients themselves
  // stay as fitted.
  if (f.chi2r > 1.0) {
    c.c00 *= f.chi2r;
    c.c01 *= f.chi2r;
    c.c11 *= f.chi2r;
  }
  // Points of vanishing uncertainty can take the sums beyond any number.
  for (double v : {f.chi2r, c.a, c.b, c.c00, c.c01, c.c11})
    if (!std::isfinite(v)) {
      // The headers already hold averages from the failed curve, so they are cleared again; the
      // local fit is discarded.
      for (CurveDataSet& s : m.sets) {
        s.header.chi2 = 0.0f;
        for (SetNuclide& nu : s.header.nuclides) nu.chi2 = 0.0f;
      }
      return ResolutionFitStatus::not_enough_data;
    }
  // References were collected set by set, so the stable sort keeps set order among equal energies.
  std::stable_sort(f.sorted.begin(), f.sorted.end(), [&](const ResolutionFit::PointRef& a, const ResolutionFit::PointRef& b) {
    return m.sets[static_cast<std::size_t>(a.set)].points[static_cast<std::size_t>(a.point)].x <
           m.sets[static_cast<std::size_t>(b.set)].points[static_cast<std::size_t>(b.point)].x;
  });
  m.fit = std::move(f);
  m.fit_held = true;
  return ResolutionFitStatus::ok;
}

const char* resolution_fit_message(ResolutionFitStatus status) {
  return status == ResolutionFitStatus::not_enough_data ? "Not enough data for fit!" : "";
}

void delete_resolution_point(ResolutionModule& m, int set, int point) {
  if (set < 0 || set >= static_cast<int>(m.sets.size())) return;
  CurveDataSet& s = m.sets[static_cast<std::size_t>(set)];
  if (point < 0 || point >= static_cast<int>(s.points.size())) return;
  // A copy, because erasing the point would invalidate a reference to its name.
  const std::string name = s.points[static_cast<std::size_t>(point)].name;
  s.points.erase(s.points.begin() + point);
  const int k = nuclide_of_point(s.header, name);
  // A nuclide entry disappears with its last point.
  if (k >= 0 && --s.header.nuclides[static_cast<std::size_t>(k)].points <= 0)
    s.header.nuclides.erase(s.header.nuclides.begin() + k);
  // Deleting one of two points therefore removes the whole set. The reference s must not be used
  // after this line.
  if (s.points.size() < 2) m.sets.erase(m.sets.begin() + set);
  m.saved = false;
  fit_resolution(m);
}

void remove_resolution_set(ResolutionModule& m, int set) {
  if (set < 0 || set >= static_cast<int>(m.sets.size())) return;
  m.sets.erase(m.sets.begin() + set);
  m.saved = false;
  fit_resolution(m);
}

// --- file ------------------------------------------------------------------------

std::vector<std::uint8_t> resolution_file_bytes(const ResolutionModule& m) {
  // The curve takes six doubles, 48 bytes, which the reader skips. Without a held fit they are
  // zeros.
  CurveWriter w;
  const ResolutionCurve& c = m.fit.curve;
  w.f64(c.a);
  w.f64(c.b);
  // The off-diagonal term is written twice to give the full 2 by 2 matrix.
  for (double v : {c.c00, c.c01, c.c01, c.c11}) w.f64(v);
  w.u16(static_cast<std::uint16_t>(m.sets.size()));
  w.i32(m.settings.identification);
  w.i32(m.settings.chi2_acceptance);
  // All point counts precede the first set, so the reader can size each set before reading its
  // points.
  for (const CurveDataSet& s : m.sets) w.u16(static_cast<std::uint16_t>(s.points.size()));
  for (const CurveDataSet& s : m.sets) {
    for (const CurvePoint& p : s.points) write_curve_point(w, p);
    // Works on a copy so that clearing the offset and slope leaves the module's header alone.
    CurveSetHeader h = s.header;
    h.offset = h.offset_sigma = h.slope = h.slope_sigma = 0.0f;  // nothing of this module
    write_set_header(w, h);
    write_set_names(w, h);
  }
  return std::move(w.bytes());
}

bool write_resolution_file(const ResolutionModule& m, const std::string& path) {
  if (m.sets.empty()) return false;
  const std::vector<std::uint8_t> bytes = resolution_file_bytes(m);
  // Only a file that "Open" takes back is written.
  ResolutionModule check;
  // The trial parse comes first, so a module it refuses, for example one with too many sets, never
  // reaches the write.
  return parse_resolution_file(bytes, check) && write_file_bytes(path, bytes);
}

bool parse_resolution_file(const std::vector<std::uint8_t>& bytes, ResolutionModule& m) {
  CurveReader r(bytes, 48);  // the curve is recomputed
  if (bytes.size() < 48) return false;
  std::uint16_t D = 0;
  std::int32_t identification = 0, acceptance = 0;
  if (!r.u16(D) || !r.i32(identification) || !r.i32(acceptance)) return false;
  // One page is kept for the fit, which leaves room for 29 sets.
  if (D > max_resolution_pages - 1) return false;
  std::vector<std::uint16_t> counts(D);
  for (std::uint16_t& c : counts)
    if (!r.u16(c)) return false;
  std::vector<CurveDataSet> sets(D);
  for (std::size_t d = 0; d < D; ++d) {
    CurveDataSet& s = sets[d];
    s.points.resize(counts[d]);
    // A single point without a finite positive width and uncertainty rejects the whole file, as it
    // could not be weighted.
    for (CurvePoint& p : s.points)
      if (!read_curve_point(r, p) || !weighable(p.y, p.third)) return false;
    if (!read_set_header(r, s.header)) return false;
  }
  // Starting from a copy keeps what the file does not hold, such as the Y-scale choice and file
  // name, and leaves m unchanged on the failures above.
  ResolutionModule out = m;
  out.sets = std::move(sets);
  out.settings.identification = identification;
  out.settings.chi2_acceptance = acceptance;
  // The status is not consulted: a file with too few points still opens, just without a fit.
  fit_resolution(out);
  out.saved = true;
  m = std::move(out);
  return true;
}

bool read_resolution_file(const std::string& path, ResolutionModule& m) {
  std::vector<std::uint8_t> bytes;
  return read_file_bytes(path, bytes) && parse_resolution_file(bytes, m);
}

// --- report ----------------------------------------------------------------------

std::string resolution_report_text(const ResolutionModule& m, bool csv, std::time_t when) {
  std::string out;
  const bool fit = m.fit_held;
  const ResolutionCurve& c = m.fit.curve;
  report_head(out, "HALF-WIDTH", m.file_name, when, false, csv,
              csv ? "\"Filename\",\"Energy[keV]\",\"FWHM[keV]\",\"Sigma[keV]\",\"Chi\",\n"
                  : "Filename      Energy[keV] FWHM[keV] Sigma[keV]    Chi\n");
  for (const CurveDataSet& s : m.sets) {
    out += "\n";
    for (const CurvePoint& p : s.points) {
      // Without a held fit the curve is all zeros, so a computed chi would mean nothing and 0 is
      // printed instead.
      const double chi = fit ? resolution_chi(c, p) : 0.0;
      if (csv)
        report_add(out, "\"%s\",%.12g,%.12g,%.12g,%.12g,\n", s.header.list_name.c_str(), p.x, p.y, p.third, chi);
      else
        report_add(out, "%.13s%11.3f%10.3f%11.3f%9.1f\n", s.header.list_name.c_str(), p.x, p.y, p.third, chi);
    }
    if (csv)
      report_add(out, "\"AVERAGE CHI-SQUARE:\",,,%.12g,\n", s.header.chi2);
    else
      report_add(out, "AVERAGE CHI-SQUARE:%6.2f\n", s.header.chi2);
  }
  if (!fit) return out;
  // Deviations of A and B are the roots of the covariance diagonal.
  const double sa = std::sqrt(std::max(0.0, c.c00)), sb = std::sqrt(std::max(0.0, c.c11));
  if (csv) {
    report_add(out, "\n\"REGION OF INTERPOLATION:\",,,%.12g,\"keV\",%.12g,\"keV\",\n\n", m.fit.e_min, m.fit.e_max);
    report_add(out, "\"POLYNOMIAL OF %d-th DEGREE:\",\n\"Degree\",\"Coefficient\",\"Sigma\",\n\n", 1);
    report_add(out, "%i,%.12g,%.12g,\n", 0, c.a, sa);
    report_add(out, "%i,%.12g,%.12g,\n", 1, c.b, sb);
    report_add(out, "\n\n\"CHSQ:=\",%.12g,\n", m.fit.chi2r);
    report_add(out, "\n\"VARIANCE-COVARIANCE MATRIX\",\n\n");
    report_add(out, "%.12g,%.12g,\n%.12g,%.12g,\n", c.c00, c.c01, c.c01, c.c11);
  } else {
    report_add(out, "\nREGION OF INTERPOLATION:  %.1f - %.1f keV\n\n", m.fit.e_min, m.fit.e_max);
    report_add(out, "POLYNOMIAL OF %d-th DEGREE:\nDegree    Coefficient   Sigma\n", 1);
    report_add(out, "   %i%14.3f%11.3f\n", 0, c.a, sa);
    report_add(out, "   %i%14.3f%11.3f\n", 1, c.b, sb);
    report_add(out, "\n\nCHSQ:%10.2f\n", m.fit.chi2r);
    report_add(out, "\nRESOLUTION:\n");
    // The text form ends with widths at the reference energies, while the CSV form gives the
    // covariance matrix in their place.
    for (double e : resolution_reference_energies)
      report_add(out, "E=%7.1f keV  FWHM= (%5.3f %c %5.3f) keV\n", e, c.fwhm(e), plus_minus, c.fwhm_sigma(e));
  }
  return out;
}

bool append_resolution_report(const ResolutionModule& m, const std::string& path, bool csv, std::time_t when) {
  return append_report_text(path, resolution_report_text(m, csv, when));
}

}  // namespace qa
