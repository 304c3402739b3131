/*
 * CurveWriter appends fields to a byte buffer and CurveReader takes them out in the same order,
 * moving a position forward. The curve body and point functions build on these two, and each read
 * function must mirror its write function field by field, as the data holds no tags or lengths.
 * The file functions move whole buffers to and from disk.
 */
#include "qa/curve_file_io.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"

namespace qa {

// Returns the first of the n new bytes. The pointer holds only until the next call, because resize
// may move the buffer.
std::uint8_t* CurveWriter::grow(std::size_t n) {
  out_.resize(out_.size() + n);
  return out_.data() + out_.size() - n;
}

void CurveWriter::u16(std::uint16_t v) { platform::put_u16le(grow(2), 0, v); }
void CurveWriter::i32(std::int32_t v) { platform::put_i32le(grow(4), 0, v); }
void CurveWriter::f32(float v) { platform::put_f32le(grow(4), 0, v); }
void CurveWriter::f64(double v) { platform::put_f64le(grow(8), 0, v); }
void CurveWriter::zeros(std::size_t n) { std::memset(grow(n), 0, n); }

void CurveWriter::text(const std::string& s, std::size_t width) {
  std::uint8_t* p = grow(width);
  std::memset(p, 0, width);
  // At most width - 1 bytes are copied over the zeros, so a NUL always ends the field: width 8
  // keeps 7 characters. The width must be at least 1, or the subtraction wraps.
  std::memcpy(p, s.data(), std::min(s.size(), width - 1));
}

bool CurveReader::u16(std::uint16_t& v) {
  if (!room(2)) return false;
  v = platform::u16le(b_.data(), at_);
  at_ += 2;
  return true;
}

bool CurveReader::i16(std::int16_t& v) {
  if (!room(2)) return false;
  v = platform::i16le(b_.data(), at_);
  at_ += 2;
  return true;
}

bool CurveReader::i32(std::int32_t& v) {
  if (!room(4)) return false;
  v = platform::i32le(b_.data(), at_);
  at_ += 4;
  return true;
}

bool CurveReader::f32(float& v) {
  if (!room(4)) return false;
  v = platform::f32le(b_.data(), at_);
  at_ += 4;
  // The position has already moved and v is already set when a value that is not finite is
  // refused, so the caller should give up on false.
  return std::isfinite(v);
}

bool CurveReader::f64(double& v) {
  if (!room(8)) return false;
  v = platform::f64le(b_.data(), at_);
  at_ += 8;
  return std::isfinite(v);
}

bool CurveReader::text(std::string& s, std::size_t width) {
  if (!room(width)) return false;
  const char* p = reinterpret_cast<const char*>(b_.data() + at_);
  s.assign(p, strnlen(p, width));
  at_ += width;
  return true;
}

bool CurveReader::raw(std::vector<std::uint8_t>& out, std::size_t width) {
  if (!room(width)) return false;
  out.assign(b_.begin() + static_cast<std::ptrdiff_t>(at_), b_.begin() + static_cast<std::ptrdiff_t>(at_ + width));
  at_ += width;
  return true;
}

bool CurveReader::skip(std::size_t n) {
  if (!room(n)) return false;
  at_ += n;
  return true;
}

// The degree is not written here, so the caller must store it for read_curve_body. The vectors s
// and k must hold n + 1 values and the covariance (n + 1) squared, as the reader expects exactly
// those. Degree 2 gives 20 doubles, or 160 bytes.
void write_curve_body(CurveWriter& w, const OrthoPolynomial& p) {
  const int n = p.degree;
  w.f64(p.c0);
  w.f64(p.c1);
  for (int i = 1; i <= n; ++i) w.f64(p.a[static_cast<std::size_t>(i)]);
  for (int i = 2; i <= n; ++i) w.f64(p.b[static_cast<std::size_t>(i)]);
  for (double v : p.s) w.f64(v);
  for (double v : p.k) w.f64(v);
  for (double v : p.covariance) w.f64(v);
}

bool read_doubles(CurveReader& r, std::vector<double>& v, std::size_t n) {
  v.assign(n, 0.0);
  for (double& x : v)
    if (!r.f64(x)) return false;
  return true;
}

bool read_curve_body(CurveReader& r, int n, OrthoPolynomial& out) {
  OrthoPolynomial p;
  p.degree = n;
  // The degree must be at least 1, since un - 1 below is unsigned.
  const auto un = static_cast<std::size_t>(n);
  std::vector<double> a, b;
  if (!r.f64(p.c0) || !r.f64(p.c1) || !(p.c1 != 0.0)) return false;
  if (!read_doubles(r, a, un) || !read_doubles(r, b, un - 1)) return false;
  p.a.assign(un + 1, 0.0);
  p.b.assign(un + 1, 0.0);
  // The file leaves out a[0], b[0] and b[1], which stay 0. The first stored b therefore goes to
  // p.b[2].
  for (std::size_t i = 1; i <= un; ++i) p.a[i] = a[i - 1];
  for (std::size_t i = 2; i <= un; ++i) p.b[i] = b[i - 2];
  if (!read_doubles(r, p.s, un + 1) || !read_doubles(r, p.k, un + 1) ||
      !read_doubles(r, p.covariance, (un + 1) * (un + 1)))
    return false;
  out = std::move(p);
  return true;
}

void write_curve_point(CurveWriter& w, const CurvePoint& p) {
  w.f64(p.x);
  w.f64(p.y);
  w.f64(p.third);
  w.text(p.name, 8);
}

bool read_curve_point(CurveReader& r, CurvePoint& p) {
  return r.f64(p.x) && r.f64(p.y) && r.f64(p.third) && r.text(p.name, 8);
}

bool read_file_bytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::uint8_t buf[4096];
  // The bytes are appended to what the vector already holds. As fread returns 0 both at the end
  // and on an error, ferror decides afterwards.
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool write_file_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "w+b");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed in every case and a failed flush counts as an
  // error. The rename is reached only after a complete write.
  if (std::fclose(f) != 0 || !written || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace qa
