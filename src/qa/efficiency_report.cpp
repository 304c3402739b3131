/*
 * Builds the efficiency module's report as one string and hands it on to be appended to a file.
 * After the heading, each data set contributes its points and its average chi-square; without a
 * held fit the text ends there. With one, the polynomial follows: the text form stops at
 * coefficients and chi-square, while the CSV form goes on to the figures needed to evaluate the
 * curve elsewhere. Points and curve are held logarithmically, so energies and efficiencies pass
 * through exp on their way out.
 */
#include "qa/efficiency_report.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "qa/curve_report.h"

namespace qa {


std::string efficiency_report_text(const EfficiencyModule& m, bool csv, std::time_t when) {
  std::string out;
  const bool fit = m.fit_held;
  const OrthoPolynomial& p = m.fit.curve.polynomial;
  report_head(out, "EFFICIENCY", m.file_name, when, fit, csv,
              csv ? "\"Filename\",\"Source\",\"Standard\",\"Energy[keV]\",\"Efficiency\",\"Sigma.Rel\",\"Chi\",\n"
                  : "Filename      Source     Standard Energy[keV] Efficiency Sigma.Rel[%]    Chi\n");
  for (std::size_t d = 0; d < m.sets.size(); ++d) {
    const EfficiencyDataSet& s = m.sets[d];
    out += "\n";
    // A set without absolute efficiencies has an empty source column; the column itself stays, so
    // the CSV fields keep their places.
    const std::string source = s.absolute() ? s.header.certificate : "";
    for (const EfficiencyPoint& pt : s.points) {
      const double energy = point_energy(m, pt);
      const double eff = std::exp(pt.y);
      // y is ln(efficiency), so its standard deviation is already the relative uncertainty: a
      // variance of 0.0004 gives 0.02, printed as 0.02 in the CSV form and as 2.0 in the text
      // form's percent column.
      const double sigma = std::sqrt(pt.variance);
      const double chi = fit ? -point_residual(m, pt) / sigma : 0.0;  // (y - f) / sigma
      if (csv)
        report_add(out, "\"%s\",\"%s\",\"%s\",%.12g,%e,%.12g,%.12g,\n", s.header.list_name.c_str(), source.c_str(),
            pt.nuclide.c_str(), energy, eff, sigma, chi);
      else
        report_add(out, "%-13.13s  %-10.10s %-7.7s%10.3f%13.3e%10.1f%10.1f\n", s.header.list_name.c_str(), source.c_str(),
            pt.nuclide.c_str(), energy, eff, sigma * 100.0, chi);
    }
    if (csv)
      report_add(out, "\"AVERAGE CHI-SQUARE:\",,,%.12g,\n", s.header.chi2);
    else
      report_add(out, "AVERAGE CHI-SQUARE:%6.2f\n", s.header.chi2);
  }
  if (!fit) return out;

  const int n = p.degree, c = n + 1;
  const double e_lo = std::exp(m.fit.x_min), e_hi = std::exp(m.fit.x_max);
  // The covariance is stored row by row with c entries a row: at degree 3, coefficient 2 has its
  // variance at 2 * 4 + 2 = 10. A slightly negative rounding result counts as zero, as sqrt would
  // give NaN.
  auto coefficient_sigma = [&](int i) {
    return std::sqrt(std::max(0.0, p.covariance[static_cast<std::size_t>(i * c + i)]));
  };
  if (csv) {
    report_add(out, "\n\"REGION OF INTERPOLATION:\",,,%.12g,%.12g,\n", e_lo, e_hi);
    report_add(out, "\"POLYNOMIAL OF %d-th DEGREE:\",\n\"Degree\",\"Coefficient\",\"Sigma\",\n\n", n);
    for (int i = 0; i <= n; ++i)
      report_add(out, "%i,%.12g,%.12g,\n", i, p.k[static_cast<std::size_t>(i)], coefficient_sigma(i));
    report_add(out, "\n\n\"CHSQ:=\",%.12g,\n", m.fit.chi2r);
    report_add(out, "\n\"PARAMETERS OF THE ORTHO-NORMAL POLYNOMIALS:\",\n");
    report_add(out, "\"Degree\",\"Norm.fact.\",\"a\",\"b\",\n\n");
    for (int i = 0; i <= n; ++i) {
      const std::size_t j = static_cast<std::size_t>(i);
      if (i == 0)
        report_add(out, "%d,%.12g,,,\n", i, p.s[j]);
      else if (i == 1)
        report_add(out, "%d,%.12g,%.12g,,\n", i, p.s[j], p.a[j]);
      else
        report_add(out, "%d,%.12g,%.12g,%.12g,\n", i, p.s[j], p.a[j], p.b[j]);
    }
    report_add(out, "\n\"LINEAR TRANSFORMATION OF THE X AXIS:\",\n");
    report_add(out, "\"c0=\",%.12g,\n\"c1=\",%.12g,\n", p.c0, p.c1);
    report_add(out, "\n\"VARIANCE-COVARIANCE MATRIX\",\n\n");
    for (int i = 0; i < c; ++i) {
      for (int j = 0; j < c; ++j) report_add(out, "%.12g,", p.covariance[static_cast<std::size_t>(i * c + j)]);
      out += "\n";
    }
    report_add(out, "\n\"Energy[keV]\",\"Efficiency\",\"Sigma.Rel\",\n");
    for (int i = 0; i < 100; ++i) {
      // 100 steps from u = -1.2 (i = 0) to u = 1.2 (i = 99); dividing by 99 puts both ends into
      // the table.
      const double u = -1.2 + i * 2.4 / 99.0;
      report_add(out, "%.12g,%.12g,%.12g\n", std::exp(p.x_of(u)), std::exp(p.value(u)),
          std::sqrt(std::max(0.0, p.variance(u))));
    }
  } else {
    report_add(out, "\nREGION OF INTERPOLATION:  %.1f - %.1f keV\n", e_lo, e_hi);
    report_add(out, "POLYNOMIAL OF %d-th DEGREE:\nDegree    Coefficient   Sigma\n", n);
    for (int i = 0; i <= n; ++i)
      report_add(out, "   %i%14.3f%11.3f\n", i, p.k[static_cast<std::size_t>(i)], coefficient_sigma(i));
    report_add(out, "\n\nCHSQ:%10.2f\n", m.fit.chi2r);
  }
  return out;
}

bool append_efficiency_report(const EfficiencyModule& m, const std::string& path, bool csv, std::time_t when) {
  return append_report_text(path, efficiency_report_text(m, csv, when));
}

}  // namespace qa
