#include "qa/efficiency_report.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "platform/files.h"
#include "platform/paths.h"

namespace qa {

namespace {

void add(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void add(std::string& out, const char* format, ...) {
  char buf[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  out += buf;
}

std::string date_text(std::time_t when) {
  char buf[64] = {};
  std::tm t{};
  localtime_r(&when, &t);
  std::strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y", &t);  // the C library's 24-character form
  return buf;
}

}  // namespace

std::string efficiency_report_text(const EfficiencyModule& m, bool csv, std::time_t when) {
  std::string out;
  const bool fit = m.fit_held;
  const OrthoPolynomial& p = m.fit.curve.polynomial;
  const std::string date = date_text(when);
  const char* title = "EFFICIENCY";
  if (csv) {
    add(out, "\"%s REPORT FROM  %s\",\n", title, m.file_name.c_str());
    add(out, "\"%.24s\",\n", date.c_str());
    add(out, "\"%s%s DATA:\",\n", fit ? "NORMALISED " : "", title);
    add(out, "\"Filename\",\"Source\",\"Standard\",\"Energy[keV]\",\"Efficiency\",\"Sigma.Rel\",\"Chi\",\n");
  } else {
    add(out, "%s REPORT FROM  %s\n", title, m.file_name.c_str());
    add(out, "%.24s\n", date.c_str());
    add(out, "%s%s DATA:\n", fit ? "NORMALISED " : "", title);
    add(out, "Filename      Source     Standard Energy[keV] Efficiency Sigma.Rel[%%]    Chi\n");
  }
  for (std::size_t d = 0; d < m.sets.size(); ++d) {
    const EfficiencyDataSet& s = m.sets[d];
    out += "\n";
    const std::string source = s.absolute() ? s.header.certificate : "";
    for (const EfficiencyPoint& pt : s.points) {
      const double energy = point_energy(m, pt);
      const double eff = std::exp(pt.y);
      const double sigma = std::sqrt(pt.variance);
      const double chi = fit ? -point_residual(m, pt) / sigma : 0.0;  // (y - f) / sigma
      if (csv)
        add(out, "\"%s\",\"%s\",\"%s\",%.12g,%e,%.12g,%.12g,\n", s.header.list_name.c_str(), source.c_str(),
            pt.nuclide.c_str(), energy, eff, sigma, chi);
      else
        add(out, "%-13.13s  %-10.10s %-7.7s%10.3f%13.3e%10.1f%10.1f\n", s.header.list_name.c_str(), source.c_str(),
            pt.nuclide.c_str(), energy, eff, sigma * 100.0, chi);
    }
    if (csv)
      add(out, "\"AVERAGE CHI-SQUARE:\",,,%.12g,\n", s.header.chi2);
    else
      add(out, "AVERAGE CHI-SQUARE:%6.2f\n", s.header.chi2);
  }
  if (!fit) return out;

  const int n = p.degree, c = n + 1;
  const double e_lo = std::exp(m.fit.x_min), e_hi = std::exp(m.fit.x_max);
  auto coefficient_sigma = [&](int i) {
    return std::sqrt(std::max(0.0, p.covariance[static_cast<std::size_t>(i * c + i)]));
  };
  if (csv) {
    add(out, "\n\"REGION OF INTERPOLATION:\",,,%.12g,%.12g,\n", e_lo, e_hi);
    add(out, "\"POLYNOMIAL OF %d-th DEGREE:\",\n\"Degree\",\"Coefficient\",\"Sigma\",\n\n", n);
    for (int i = 0; i <= n; ++i)
      add(out, "%i,%.12g,%.12g,\n", i, p.k[static_cast<std::size_t>(i)], coefficient_sigma(i));
    add(out, "\n\n\"CHSQ:=\",%.12g,\n", m.fit.chi2r);
    add(out, "\n\"PARAMETERS OF THE ORTHO-NORMAL POLYNOMIALS:\",\n");
    add(out, "\"Degree\",\"Norm.fact.\",\"a\",\"b\",\n\n");
    for (int i = 0; i <= n; ++i) {
      const std::size_t j = static_cast<std::size_t>(i);
      if (i == 0)
        add(out, "%d,%.12g,,,\n", i, p.s[j]);
      else if (i == 1)
        add(out, "%d,%.12g,%.12g,,\n", i, p.s[j], p.a[j]);
      else
        add(out, "%d,%.12g,%.12g,%.12g,\n", i, p.s[j], p.a[j], p.b[j]);
    }
    add(out, "\n\"LINEAR TRANSFORMATION OF THE X AXIS:\",\n");
    add(out, "\"c0=\",%.12g,\n\"c1=\",%.12g,\n", p.c0, p.c1);
    add(out, "\n\"VARIANCE-COVARIANCE MATRIX\",\n\n");
    for (int i = 0; i < c; ++i) {
      for (int j = 0; j < c; ++j) add(out, "%.12g,", p.covariance[static_cast<std::size_t>(i * c + j)]);
      out += "\n";
    }
    add(out, "\n\"Energy[keV]\",\"Efficiency\",\"Sigma.Rel\",\n");
    for (int i = 0; i < 100; ++i) {
      const double u = -1.2 + i * 2.4 / 99.0;
      add(out, "%.12g,%.12g,%.12g\n", std::exp(p.x_of(u)), std::exp(p.value(u)),
          std::sqrt(std::max(0.0, p.variance(u))));
    }
  } else {
    add(out, "\nREGION OF INTERPOLATION:  %.1f - %.1f keV\n", e_lo, e_hi);
    add(out, "POLYNOMIAL OF %d-th DEGREE:\nDegree    Coefficient   Sigma\n", n);
    for (int i = 0; i <= n; ++i)
      add(out, "   %i%14.3f%11.3f\n", i, p.k[static_cast<std::size_t>(i)], coefficient_sigma(i));
    add(out, "\n\nCHSQ:%10.2f\n", m.fit.chi2r);
  }
  return out;
}

bool append_efficiency_report(const EfficiencyModule& m, const std::string& path, bool csv, std::time_t when) {
  const bool existed = platform::file_exists(path);
  std::string text = efficiency_report_text(m, csv, when);
  if (existed) text = "\n" + std::string(47, '@') + "\n\n\n" + text;
  std::unique_ptr<platform::OutputStream> out = platform::open_output_stream(path, "ab");
  if (!out) return false;
  const std::string crlf = platform::to_crlf(text);
  const bool ok = out->write(crlf) == crlf.size();
  return out->close() && ok;
}

}  // namespace qa
