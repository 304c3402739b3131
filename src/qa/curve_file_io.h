// Reading and writing the binary curve files of the calibration-curve modules
// (*.eff, *.lin, *.fwh): little-endian fields appended to or taken from a byte
// buffer, the curve part of an orthogonal polynomial that they share, the
// 32-byte points and the whole-file read and the write that leaves an old file
// untouched when it fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qa/orthogonal_fit.h"

namespace qa {

class CurveWriter {
 public:
  void u16(std::uint16_t v);
  void i32(std::int32_t v);
  void f32(float v);
  void f64(double v);
  // A fixed field: the text cut to width - 1 characters and zero-filled.
  void text(const std::string& s, std::size_t width);
  void zeros(std::size_t n);
  std::vector<std::uint8_t>& bytes() { return out_; }

 private:
  std::uint8_t* grow(std::size_t n);
  std::vector<std::uint8_t> out_;
};

// Every read fails (false) past the end of the buffer; f64 and f32 also for a
// value that is not a finite number.
class CurveReader {
 public:
  explicit CurveReader(const std::vector<std::uint8_t>& b, std::size_t at = 0) : b_(b), at_(at) {}
  bool u16(std::uint16_t& v);
  bool i16(std::int16_t& v);
  bool i32(std::int32_t& v);
  bool f32(float& v);
  bool f64(double& v);
  // A fixed field up to its first NUL.
  bool text(std::string& s, std::size_t width);
  // The raw bytes of a fixed field.
  bool raw(std::vector<std::uint8_t>& out, std::size_t width);
  bool skip(std::size_t n);
  std::size_t position() const { return at_; }
  bool at_end() const { return at_ == b_.size(); }

 private:
  bool room(std::size_t n) const { return at_ + n <= b_.size(); }
  const std::vector<std::uint8_t>& b_;
  std::size_t at_ = 0;
};

// n doubles.
bool read_doubles(CurveReader& r, std::vector<double>& v, std::size_t n);

// The curve part after the leading word: c0, c1, a[1..n], b[2..n], s[0..n],
// k[0..n], C[n+1][n+1], all doubles.
void write_curve_body(CurveWriter& w, const OrthoPolynomial& p);
// Reads it for degree n (1..8); false for a short buffer, a value that is not a
// number or a zero scale c1.
bool read_curve_body(CurveReader& r, int n, OrthoPolynomial& p);

// A point of the curve modules: x, y, the third value (a variance, or the
// resolution module's standard deviation) and a name of at most 7 characters.
constexpr std::size_t curve_point_size = 32;
struct CurvePoint {
  double x = 0.0, y = 0.0, third = 0.0;
  std::string name;
};
void write_curve_point(CurveWriter& w, const CurvePoint& p);
bool read_curve_point(CurveReader& r, CurvePoint& p);

// The bytes of a whole file; false when it cannot be read.
bool read_file_bytes(const std::string& path, std::vector<std::uint8_t>& bytes);
// Writes through a temporary file renamed over `path`, so that a failed write
// leaves any old file as it was. False when it cannot be written.
bool write_file_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace qa
