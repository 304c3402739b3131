#include "qa/efficiency_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "qa/curve_file_io.h"

namespace qa {

namespace {

using Writer = CurveWriter;
using Reader = CurveReader;

bool read_curve(Reader& r, EfficiencyCurve& curve, std::uint16_t& flags) {
  if (!r.u16(flags) || flags >= 32) return false;
  const int n = flags & 0x0F;
  if (n < min_degree || n > max_degree) return false;
  OrthoPolynomial p;
  if (!read_curve_body(r, n, p)) return false;
  curve.polynomial = std::move(p);
  return true;
}

}  // namespace

std::vector<std::uint8_t> efficiency_file_bytes(const EfficiencyModule& m) {
  Writer w;
  const OrthoPolynomial& p = m.fit.curve.polynomial;
  const int n = p.degree;
  w.u16(static_cast<std::uint16_t>((n & 0x0F) | eff_module_data_flag));
  write_curve_body(w, p);
  w.u16(static_cast<std::uint16_t>(m.fit.parameter_count));
  for (double v : m.fit.parameters) w.f64(v);
  w.u16(static_cast<std::uint16_t>(m.sets.size()));
  w.i32(m.settings.matching);
  w.i32(m.settings.chi2_limit);
  for (const EfficiencyDataSet& s : m.sets) w.u16(static_cast<std::uint16_t>(s.points.size()));
  for (const EfficiencyDataSet& s : m.sets) {
    for (const EfficiencyPoint& pt : s.points) {
      w.f64(pt.x);
      w.f64(pt.y);
      w.f64(pt.variance);
      w.text(pt.nuclide, 8);
    }
    w.u16(static_cast<std::uint16_t>(s.kind));
    const EfficiencyHeader& h = s.header;
    w.text(h.list_name, 13);
    w.u16(static_cast<std::uint16_t>(s.points.size()));
    w.text(h.nuclide, 8);
    w.f64(h.chi2);
    w.f64(h.normalisation);
    w.text(h.certificate, 11);
    w.f64(h.activity);
    w.f64(h.activity_sigma);
    w.f64(h.half_life);
    w.f64(h.half_life_sigma);
    w.f64(h.live_time);
    w.f64(h.true_time);
    w.i32(static_cast<std::int32_t>(h.reference_date));
    w.i32(static_cast<std::int32_t>(h.acquisition_start));
  }
  return std::move(w.bytes());
}

bool write_efficiency_file(const EfficiencyModule& m, const std::string& path) {
  if (!m.fit_held) return false;
  const std::vector<std::uint8_t> bytes = efficiency_file_bytes(m);
  // Only a file that "Open" takes back is written.
  EfficiencyModule check;
  if (!parse_efficiency_file(bytes, check)) return false;
  return write_file_bytes(path, bytes);
}

bool parse_efficiency_curve(const std::vector<std::uint8_t>& bytes, EfficiencyCurve& curve) {
  Reader r(bytes);
  std::uint16_t flags = 0;
  EfficiencyCurve c;
  if (!read_curve(r, c, flags)) return false;
  curve = std::move(c);
  return true;
}

bool read_efficiency_curve(const std::string& path, EfficiencyCurve& curve) {
  std::vector<std::uint8_t> bytes;
  return read_file_bytes(path, bytes) && parse_efficiency_curve(bytes, curve);
}

bool parse_efficiency_file(const std::vector<std::uint8_t>& bytes, EfficiencyModule& m) {
  Reader r(bytes);
  std::uint16_t flags = 0;
  EfficiencyCurve curve;
  if (!read_curve(r, curve, flags)) return false;
  const bool full_headers = (flags & eff_module_data_flag) != 0;
  std::uint16_t M = 0, D = 0;
  std::vector<double> parameters;
  std::int32_t matching = 0, limit = 0;
  if (!r.u16(M) || !read_doubles(r, parameters, M) || !r.u16(D) || !r.i32(matching) || !r.i32(limit)) return false;
  if (D == 0 || D > max_efficiency_pages - 1) return false;
  std::vector<std::uint16_t> counts(D);
  for (std::uint16_t& c : counts)
    if (!r.u16(c)) return false;
  std::vector<EfficiencyDataSet> sets(D);
  const OrthoPolynomial& p = curve.polynomial;
  for (std::size_t d = 0; d < D; ++d) {
    EfficiencyDataSet& s = sets[d];
    s.points.resize(counts[d]);
    for (EfficiencyPoint& pt : s.points)
      if (!r.f64(pt.x) || !r.f64(pt.y) || !r.f64(pt.variance) || !r.text(pt.nuclide, 8) || !(pt.variance > 0.0))
        return false;
    std::uint16_t kind = 0;
    if (!r.u16(kind) || (kind != efficiency_absolute && kind != efficiency_relative)) return false;
    s.kind = kind;
    EfficiencyHeader& h = s.header;
    std::uint16_t header_points = 0;
    if (!r.text(h.list_name, 13) || !r.u16(header_points) || !r.text(h.nuclide, 8) || !r.f64(h.chi2) ||
        !r.f64(h.normalisation))
      return false;
    if (full_headers || kind == efficiency_absolute) {
      std::int32_t ref = 0, start = 0;
      if (!r.text(h.certificate, 11) || !r.f64(h.activity) || !r.f64(h.activity_sigma) || !r.f64(h.half_life) ||
          !r.f64(h.half_life_sigma) || !r.f64(h.live_time) || !r.f64(h.true_time) || !r.i32(ref) || !r.i32(start))
        return false;
      h.reference_date = ref;
      h.acquisition_start = start;
    }
    // The points are kept as held during the fit: turn them back.
    for (EfficiencyPoint& pt : s.points) {
      pt.x = p.x_of(pt.x);
      pt.y -= h.normalisation;
    }
    h.normalisation = 0.0;
  }
  m.sets = std::move(sets);
  m.fit_held = false;
  m.fit = EfficiencyFit{};
  m.settings.degree = p.degree;
  m.settings.matching = matching;
  m.settings.chi2_limit = limit;
  return true;
}

bool read_efficiency_file(const std::string& path, EfficiencyModule& m) {
  std::vector<std::uint8_t> bytes;
  return read_file_bytes(path, bytes) && parse_efficiency_file(bytes, m);
}

}  // namespace qa
