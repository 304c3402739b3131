/*
 * Turns an efficiency module into the bytes of an *.eff file and back. Writer appends
 * little-endian fields to a growing buffer, and Reader walks a buffer with a position that each
 * successful read moves on, so both sides must name the fields in the same order. The curve part
 * has its own reader, read_curve, which serves the curve-only and the whole-file parse alike.
 * Saving runs the finished bytes through the whole-file parse before the disk is touched. Parsing
 * collects its results in locals and hands them over only once everything has passed.
 */
#include "qa/efficiency_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"

namespace qa {

namespace {

class Writer {
 public:
  void u16(std::uint16_t v) {
    grow(2);
    platform::put_u16le(out_.data(), out_.size() - 2, v);
  }
  void i32(std::int32_t v) {
    grow(4);
    platform::put_i32le(out_.data(), out_.size() - 4, v);
  }
  void f64(double v) {
    grow(8);
    platform::put_f64le(out_.data(), out_.size() - 8, v);
  }
  // A fixed field: the text cut to width - 1 characters and zero-filled.
  void text(const std::string& s, std::size_t width) {
    // Copying at most width - 1 characters keeps at least one zero at the end: in a field of 8,
    // "ABCDEFGHI" is stored as "ABCDEFG" and a zero.
    grow(width);
    std::uint8_t* p = out_.data() + out_.size() - width;
    std::memset(p, 0, width);
    std::memcpy(p, s.data(), std::min(s.size(), width - 1));
  }
  std::vector<std::uint8_t>& bytes() { return out_; }

 private:
  void grow(std::size_t n) { out_.resize(out_.size() + n); }
  std::vector<std::uint8_t> out_;
};

class Reader {
 public:
  // Keeps a reference to the bytes, not a copy, so the vector must outlive the reader and stay
  // unchanged meanwhile.
  explicit Reader(const std::vector<std::uint8_t>& b) : b_(b) {}
  bool u16(std::uint16_t& v) {
    if (!room(2)) return false;
    v = platform::u16le(b_.data(), at_);
    at_ += 2;
    return true;
  }
  bool i32(std::int32_t& v) {
    if (!room(4)) return false;
    v = platform::i32le(b_.data(), at_);
    at_ += 4;
    return true;
  }
  bool f64(double& v) {
    if (!room(8)) return false;
    v = platform::f64le(b_.data(), at_);
    at_ += 8;
    // Infinities and NaN count as a failed read, so no later check or sum has to deal with them.
    return std::isfinite(v);
  }
  bool text(std::string& s, std::size_t width) {
    if (!room(width)) return false;
    const char* p = reinterpret_cast<const char*>(b_.data() + at_);
    // strnlen stops at the first zero or at the field's end, so a field filled to its full width
    // without a zero is accepted too.
    s.assign(p, strnlen(p, width));
    at_ += width;
    return true;
  }

 private:
  bool room(std::size_t n) const { return at_ + n <= b_.size(); }
  const std::vector<std::uint8_t>& b_;
  std::size_t at_ = 0;
};

// A count of zero succeeds with an empty vector; read_curve relies on this for b when the degree
// is 1.
bool read_doubles(Reader& r, std::vector<double>& v, std::size_t n) {
  v.assign(n, 0.0);
  for (double& x : v)
    if (!r.f64(x)) return false;
  return true;
}

bool read_curve(Reader& r, EfficiencyCurve& curve, std::uint16_t& flags) {
  // Bits above bit 4 must be clear. Degree 3 with module data gives 3 + 16 = 19, and the mask
  // below takes the 3 back out.
  if (!r.u16(flags) || flags >= 32) return false;
  const int n = flags & 0x0F;
  if (n < min_degree || n > max_degree) return false;
  OrthoPolynomial p;
  p.degree = n;
  const std::size_t un = static_cast<std::size_t>(n);
  std::vector<double> a, b;
  if (!r.f64(p.c0) || !r.f64(p.c1) || !(p.c1 != 0.0)) return false;
  if (!read_doubles(r, a, un) || !read_doubles(r, b, un - 1)) return false;
  // In memory a and b have n + 1 entries so that they can be indexed as in the formulas; the
  // unused leading ones are zero. For degree 3 the file's three a values go to a[1..3] and its two
  // b values to b[2..3].
  p.a.assign(un + 1, 0.0);
  p.b.assign(un + 1, 0.0);
  for (std::size_t i = 1; i <= un; ++i) p.a[i] = a[i - 1];
  for (std::size_t i = 2; i <= un; ++i) p.b[i] = b[i - 2];
  if (!read_doubles(r, p.s, un + 1) || !read_doubles(r, p.k, un + 1) ||
      !read_doubles(r, p.covariance, (un + 1) * (un + 1)))
    return false;
  curve.polynomial = std::move(p);
  return true;
}

}  // namespace

// Must mirror parse_efficiency_file field by field. The loops over s, k and the covariance write
// whatever the vectors hold, so these need n + 1, n + 1 and (n + 1)^2 entries for the file to read
// back. At degree 3 the curve part is 2 + 16 + 24 + 16 + 32 + 32 + 128 = 250 bytes.
std::vector<std::uint8_t> efficiency_file_bytes(const EfficiencyModule& m) {
  Writer w;
  const OrthoPolynomial& p = m.fit.curve.polynomial;
  const int n = p.degree;
  w.u16(static_cast<std::uint16_t>((n & 0x0F) | eff_module_data_flag));
  w.f64(p.c0);
  w.f64(p.c1);
  for (int i = 1; i <= n; ++i) w.f64(p.a[static_cast<std::size_t>(i)]);
  for (int i = 2; i <= n; ++i) w.f64(p.b[static_cast<std::size_t>(i)]);
  for (double v : p.s) w.f64(v);
  for (double v : p.k) w.f64(v);
  for (double v : p.covariance) w.f64(v);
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
  // bytes() returns a reference to the writer's member, so without the move the whole buffer would
  // be copied.
  return std::move(w.bytes());
}

bool write_efficiency_file(const EfficiencyModule& m, const std::string& path) {
  if (!m.fit_held) return false;
  const std::vector<std::uint8_t> bytes = efficiency_file_bytes(m);
  // Only a file that "Open" takes back is written.
  EfficiencyModule check;
  // A module without sets, a value that is not finite or a variance that is not positive stops
  // here, with the old file still in place.
  if (!parse_efficiency_file(bytes, check)) return false;
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "w+b");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The order matters: fclose runs first, so the file is closed in every case and an error in
  // flushing the last buffer is noticed, and the rename happens only after a complete write.
  if (std::fclose(f) != 0 || !written || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

// Bytes after the curve part are ignored, so a full module file serves as well. The caller's curve
// changes only on success.
bool parse_efficiency_curve(const std::vector<std::uint8_t>& bytes, EfficiencyCurve& curve) {
  Reader r(bytes);
  std::uint16_t flags = 0;
  EfficiencyCurve c;
  if (!read_curve(r, c, flags)) return false;
  curve = std::move(c);
  return true;
}

namespace {
bool read_bytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::uint8_t buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}
}  // namespace

bool read_efficiency_curve(const std::string& path, EfficiencyCurve& curve) {
  std::vector<std::uint8_t> bytes;
  return read_bytes(path, bytes) && parse_efficiency_curve(bytes, curve);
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
  // At least one set is required, and one page is left over for the fit page that follows the sets
  // in the panel.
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
    // The first five header fields take 13 + 2 + 8 + 8 + 8 = 39 bytes, the rest 67. Reading the
    // rest for a short header would shift everything after it.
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
      // This has to wait for the header, because the normalisation is stored after the points. A
      // stored y of -5.2 with a normalisation of 0.3 becomes -5.5.
      pt.x = p.x_of(pt.x);
      pt.y -= h.normalisation;
    }
    // The points no longer contain the normalisation, so the header must not claim one until the
    // next fit.
    h.normalisation = 0.0;
  }
  m.sets = std::move(sets);
  // The old fit belongs to the old sets. Only the degree, the matching accuracy and the chi-square
  // limit are taken into the settings; the others stay as they were.
  m.fit_held = false;
  m.fit = EfficiencyFit{};
  m.settings.degree = p.degree;
  m.settings.matching = matching;
  m.settings.chi2_limit = limit;
  return true;
}

bool read_efficiency_file(const std::string& path, EfficiencyModule& m) {
  std::vector<std::uint8_t> bytes;
  return read_bytes(path, bytes) && parse_efficiency_file(bytes, m);
}

}  // namespace qa
