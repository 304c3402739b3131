/*
 * Turns comma- or semicolon-separated text into a ParsedSpectrum. parse_csv settles the column
 * roles from a header line or, lacking one, from the finished table of numbers, then copies the
 * counts and fits a calibration to the energies. Rows are gathered first and converted afterwards,
 * because both the guess at the roles and the fit need whole columns. Until a header or a row has
 * been accepted, unsuitable text is not_readable; after that a bad row is malformed, with a phrase
 * in out.problem.
 */
#include "spectrum/read_csv.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/text_lines.h"
#include "spectrum/text_format_part.h"

namespace spectrum {

namespace {

constexpr const char* separators = ",;";

// Empty fields are kept, so that a header name and the values below it share one index: "a,,b"
// gives three fields, and a trailing separator adds an empty one.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : line) {
    if (c == ',' || c == ';') {
      fields.push_back(platform::trim(field));
      field.clear();
    } else {
      field.push_back(c);
    }
  }
  fields.push_back(platform::trim(field));
  return fields;
}

struct Columns {
  int counts = -1, energy = -1, channel = -1;
};

// Column roles from a header line; false when it names no counts column.
bool columns_from_header(const std::vector<std::string>& names, Columns& c) {
  // A column gets at most one role and the first match wins, counts being tested first: "Counts
  // per channel" becomes the counts column, not the channel column.
  for (std::size_t k = 0; k < names.size(); ++k) {
    const std::string n = platform::to_lower(names[k]);
    const int i = static_cast<int>(k);
    if (c.counts < 0 && (n.find("count") != std::string::npos || n.find("data") != std::string::npos ||
                         n.find("cps") != std::string::npos))
      c.counts = i;
    else if (c.energy < 0 && (n.find("energy") != std::string::npos || n.find("kev") != std::string::npos))
      c.energy = i;
    else if (c.channel < 0 && n.find("chan") != std::string::npos)
      c.channel = i;
  }
  return c.counts >= 0;
}

// Column roles from the numbers themselves.
Columns columns_from_rows(const std::vector<std::vector<double>>& rows) {
  // Needs at least one row and rows of equal length, which parse_csv has checked by then. Rows
  // 0,1.5,12 and 1,2.0,15 give channel 0, energy 1, counts 2. Rows 0.5,12 and 1.0,15 do not step
  // by 1, so column 0 is the energy.
  Columns c;
  const int n = static_cast<int>(rows.front().size());
  c.counts = n - 1;
  if (n == 1) return c;
  const auto consecutive = [&](int col) {
    for (std::size_t r = 1; r < rows.size(); ++r)
      if (rows[r][static_cast<std::size_t>(col)] != rows[r - 1][static_cast<std::size_t>(col)] + 1.0) return false;
    return rows.front()[static_cast<std::size_t>(col)] == std::floor(rows.front()[static_cast<std::size_t>(col)]);
  };
  if (consecutive(0)) {
    c.channel = 0;
    if (n >= 3) c.energy = 1;
  } else {
    c.energy = 0;
  }
  return c;
}

// Least-squares quadratic E = a + b*x + c*x^2 through (x, E), by the normal
// equations in centred x (well conditioned for 16384 channels).
std::optional<std::array<double, 3>> fit_quadratic(const std::vector<double>& e) {
  const std::size_t n = e.size();
  if (n < 3) return std::nullopt;
  const double m = (static_cast<double>(n) - 1.0) / 2.0;
  // s[k] sums x^k and t[k] sums x^k * E. For energies 0, 1, 4: m = 1, s = 3, 0, 2, 0, 2 and t = 5,
  // 4, 4, which solve to a = 1, b = 2, c = 1 about the centre. Shifted back to channels this is 0,
  // 0, 1, so E = ch^2.
  double s[5] = {0, 0, 0, 0, 0}, t[3] = {0, 0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) - m;
    double p = 1.0;
    for (int k = 0; k < 5; ++k, p *= x) s[k] += p;
    t[0] += e[i];
    t[1] += x * e[i];
    t[2] += x * x * e[i];
  }
  // Solve [[s0 s1 s2][s1 s2 s3][s2 s3 s4]] (a b c) = t by Cramer's rule.
  const auto det3 = [](double a11, double a12, double a13, double a21, double a22, double a23, double a31,
                       double a32, double a33) {
    return a11 * (a22 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31) + a13 * (a21 * a32 - a22 * a31);
  };
  const double d = det3(s[0], s[1], s[2], s[1], s[2], s[3], s[2], s[3], s[4]);
  // The negated comparison refuses a NaN determinant as well as a zero one.
  if (!(std::fabs(d) > 0.0)) return std::nullopt;
  const double a = det3(t[0], s[1], s[2], t[1], s[2], s[3], t[2], s[3], s[4]) / d;
  const double b = det3(s[0], t[0], s[2], s[1], t[1], s[3], s[2], t[2], s[4]) / d;
  const double c = det3(s[0], s[1], t[0], s[1], s[2], t[1], s[2], s[3], t[2]) / d;
  // Back to x = channel: E = a + b*(ch - m) + c*(ch - m)^2.
  return std::array<double, 3>{a - b * m + c * m * m, b - 2.0 * c * m, c};
}

ReadStatus refuse(ParsedSpectrum& out, const std::string& problem) {
  out.problem = problem;
  return ReadStatus::malformed;
}

}  // namespace

ReadStatus parse_csv(Bytes text, const std::string&, ParsedSpectrum& out) {
  const std::vector<std::string> lines = text_file_lines(text.data(), text.size());
  std::size_t k = 0;
  while (k < lines.size() && platform::trim(lines[k]).empty()) ++k;
  if (k >= lines.size()) return ReadStatus::not_readable;

  Columns columns;
  bool has_header = false;
  std::vector<double> probe;
  if (!parse_numbers(lines[k], probe, separators)) {
    if (!columns_from_header(fields_of(lines[k]), columns)) return ReadStatus::not_readable;
    has_header = true;
    ++k;
  }
  std::vector<std::vector<double>> rows;
  for (; k < lines.size(); ++k) {
    if (platform::trim(lines[k]).empty()) continue;
    std::vector<double> v;
    const std::vector<std::string> fields = fields_of(lines[k]);
    for (const std::string& f : fields) {
      std::vector<double> one;
      if (!parse_numbers(f, one) || one.size() != 1) {
        if (rows.empty() && !has_header) return ReadStatus::not_readable;
        return refuse(out, "line " + std::to_string(k + 1) + " holds a field that is not a number");
      }
      v.push_back(one[0]);
    }
    if (!rows.empty() && v.size() != rows.front().size())
      return refuse(out, "line " + std::to_string(k + 1) + " has " + std::to_string(v.size()) + " fields, not " +
                             std::to_string(rows.front().size()));
    rows.push_back(std::move(v));
    if (rows.size() > static_cast<std::size_t>(model::max_channels))
      return refuse(out, "more than 16384 channels");
  }
  if (rows.empty()) return has_header ? refuse(out, "no channel rows below the header") : ReadStatus::not_readable;
  if (!has_header) columns = columns_from_rows(rows);
  const int width = static_cast<int>(rows.front().size());
  // A header may name more columns than the rows have. Without counts there is nothing to load,
  // but a missing energy column only costs the calibration.
  if (columns.counts >= width) return refuse(out, "the counts column named in the header is missing");
  if (columns.energy >= width) columns.energy = -1;

  std::fill(out.counts.begin(), out.counts.end(), 0u);
  std::vector<double> energies;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const double v = rows[r][static_cast<std::size_t>(columns.counts)];
    if (v < 0.0) return refuse(out, "line " + std::to_string(r + 1 + (has_header ? 1 : 0)) + " has a negative count");
    // Rounded to nearest first because count_from_real truncates: 2.6 gives 3. The row's position
    // decides the channel; a column of channel numbers only affects the variant text below.
    out.counts[r] = count_from_real(std::floor(v + 0.5));
    if (columns.energy >= 0) energies.push_back(rows[r][static_cast<std::size_t>(columns.energy)]);
  }
  out.channels = static_cast<int>(rows.size());
  out.channels_provided = out.channels;

  TextFormatPart part;
  part.variant = columns.energy >= 0 ? (columns.channel >= 0 ? "channel, energy, counts" : "energy, counts")
                                     : (columns.channel >= 0 ? "channel, counts" : "counts");
  out.header.set_segment(0);
  out.header.set_tag_number(1);
  out.header.set_title("CSV spectrum");
  out.header.set_calibration_order(0);
  if (const auto q = fit_quadratic(energies)) {
    const auto& c = *q;
    const double span = static_cast<double>(energies.size() - 1);
    // The quadratic term is largest at the last channel, so its size there is held against 0.001
    // keV. With 1024 channels the span is 1023, and an E2 of 1e-9 adds about 0.00105 and is kept.
    const bool curved = std::fabs(c[2]) * span * span > 1e-3;
    const double e0 = curved ? c[0] : 0.0, e1 = curved ? c[1] : 0.0;
    // Without curvature the straight line of the same points.
    double line0 = e0, line1 = e1;
    // The line is fitted afresh, since a and b were chosen together with c and are not the best
    // line without it. With three or more points the denominator cannot be 0.
    if (!curved) {
      const double n = static_cast<double>(energies.size());
      double sx = 0, sy = 0, sxx = 0, sxy = 0;
      for (std::size_t i = 0; i < energies.size(); ++i) {
        const double x = static_cast<double>(i);
        sx += x, sy += energies[i], sxx += x * x, sxy += x * energies[i];
      }
      line1 = (n * sxy - sx * sy) / (n * sxx - sx * sx);
      line0 = (sy - line1 * sx) / n;
    }
    // A column of equal energies gives slope 0, which is no usable calibration; the header then
    // keeps order 0 as set above.
    if (std::isfinite(line1) && std::fabs(line1) > 1e-9) {
      out.header.set_energy_offset(static_cast<float>(line0));
      out.header.set_energy_gain(static_cast<float>(line1));
      out.header.set_energy_e2(static_cast<float>(curved ? c[2] : 0.0));
      out.header.set_energy_unit("keV");
      out.header.set_calibration_order(curved ? 2 : 0);
    }
  }
  out.format_header = part.bytes();
  return ReadStatus::read;
}

}  // namespace spectrum
