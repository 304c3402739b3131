// Small spectrum files built byte by byte for the reader tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "platform/byte_order.h"

namespace fixture {

// A file image with little-endian setters at byte offsets; it grows as needed.
struct FileBytes {
  std::vector<std::uint8_t> b;

  explicit FileBytes(std::size_t size = 0) : b(size, 0) {}
  std::uint8_t* at(std::size_t offset, std::size_t width) {
    if (b.size() < offset + width) b.resize(offset + width, 0);
    return b.data();
  }
  FileBytes& u16(std::size_t o, std::uint16_t v) { platform::put_u16le(at(o, 2), o, v); return *this; }
  FileBytes& i16(std::size_t o, std::int16_t v) { platform::put_i16le(at(o, 2), o, v); return *this; }
  FileBytes& u32(std::size_t o, std::uint32_t v) { platform::put_u32le(at(o, 4), o, v); return *this; }
  FileBytes& f32(std::size_t o, float v) { platform::put_f32le(at(o, 4), o, v); return *this; }
  FileBytes& f64(std::size_t o, double v) { platform::put_f64le(at(o, 8), o, v); return *this; }
  FileBytes& text(std::size_t o, const std::string& t) {
    std::memcpy(at(o, t.size()) + o, t.data(), t.size());
    return *this;
  }
  FileBytes& byte(std::size_t o, std::uint8_t v) { at(o, 1)[o] = v; return *this; }
  // A VAX F-floating real (the word-swapped form with the exponent 2 higher).
  FileBytes& vax(std::size_t o, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    if (v != 0.0f) bits += 2u << 23;
    return u16(o, static_cast<std::uint16_t>(bits >> 16)).u16(o + 2, static_cast<std::uint16_t>(bits));
  }
  // A 32-bit integer with its high 16-bit word first.
  FileBytes& swapped(std::size_t o, std::uint32_t v) {
    return u16(o, static_cast<std::uint16_t>(v >> 16)).u16(o + 2, static_cast<std::uint16_t>(v));
  }
  std::size_t size() const { return b.size(); }
};

// An ORTEC CHN file: header, `counts`, and a -102 trailer unless `trailer` is false.
inline FileBytes chn(const std::vector<std::uint32_t>& counts, const std::string& date = "05JUL96 ",
                     const std::string& time = "1423", bool trailer = true) {
  FileBytes f(32);
  f.i16(0, -1).i16(2, 1).i16(4, 1).u32(8, 50 * 120).u32(12, 50 * 100);
  f.text(16, date).text(24, time).u16(30, static_cast<std::uint16_t>(counts.size()));
  for (std::size_t c = 0; c < counts.size(); ++c) f.u32(32 + 4 * c, counts[c]);
  if (trailer) {
    const std::size_t t = 32 + 4 * counts.size();
    f.i16(t, -102).f32(t + 4, 0.0f).f32(t + 8, 1.0f).byte(t + 511, 0);
  }
  return f;
}

// Local calendar fields of a header start time.
struct When {
  int year, month, day, hour, minute, second;
  bool operator==(const When&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const When& w) {
  return os << w.year << "-" << w.month << "-" << w.day << " " << w.hour << ":" << w.minute << ":" << w.second;
}
inline When when(std::int32_t seconds) {
  const std::time_t t = seconds;
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace fixture
