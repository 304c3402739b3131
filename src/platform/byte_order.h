// Little-endian reading and writing of integers and IEEE reals at byte offsets,
// independent of host byte order and alignment. Callers check bounds first.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace platform {

// The low byte comes first: 34 12 (hex) reads as 0x1234.
inline std::uint16_t u16le(const std::uint8_t* p, std::size_t at) {
  return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8));
}
// The same bits taken as two's complement: FF FF reads as -1.
inline std::int16_t i16le(const std::uint8_t* p, std::size_t at) {
  return static_cast<std::int16_t>(u16le(p, at));
}
// Each byte is widened to unsigned 32 bits before its shift; as a promoted int, a top byte of 0x80
// or more shifted by 24 would reach the sign bit.
inline std::uint32_t u32le(const std::uint8_t* p, std::size_t at) {
  return static_cast<std::uint32_t>(p[at]) | (static_cast<std::uint32_t>(p[at + 1]) << 8) |
         (static_cast<std::uint32_t>(p[at + 2]) << 16) | (static_cast<std::uint32_t>(p[at + 3]) << 24);
}
inline std::int32_t i32le(const std::uint8_t* p, std::size_t at) {
  return static_cast<std::int32_t>(u32le(p, at));
}
// Two 32-bit halves, the low one at the lower address, so 8 bytes must be readable from the
// offset.
inline std::uint64_t u64le(const std::uint8_t* p, std::size_t at) {
  return static_cast<std::uint64_t>(u32le(p, at)) | (static_cast<std::uint64_t>(u32le(p, at + 4)) << 32);
}
// bit_cast reinterprets the bits and converts no value, so 0x3F800000 becomes 1.0.
inline float f32le(const std::uint8_t* p, std::size_t at) { return std::bit_cast<float>(u32le(p, at)); }
inline double f64le(const std::uint8_t* p, std::size_t at) { return std::bit_cast<double>(u64le(p, at)); }

inline void put_u16le(std::uint8_t* p, std::size_t at, std::uint16_t v) {
  p[at] = static_cast<std::uint8_t>(v);
  p[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put_i16le(std::uint8_t* p, std::size_t at, std::int16_t v) {
  put_u16le(p, at, static_cast<std::uint16_t>(v));
}
inline void put_u32le(std::uint8_t* p, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void put_i32le(std::uint8_t* p, std::size_t at, std::int32_t v) {
  put_u32le(p, at, static_cast<std::uint32_t>(v));
}
// The first cast keeps the low 32 bits, the shift brings down the high ones; u64le reads them in
// the same order.
inline void put_u64le(std::uint8_t* p, std::size_t at, std::uint64_t v) {
  put_u32le(p, at, static_cast<std::uint32_t>(v));
  put_u32le(p, at + 4, static_cast<std::uint32_t>(v >> 32));
}
inline void put_f32le(std::uint8_t* p, std::size_t at, float v) { put_u32le(p, at, std::bit_cast<std::uint32_t>(v)); }
inline void put_f64le(std::uint8_t* p, std::size_t at, double v) { put_u64le(p, at, std::bit_cast<std::uint64_t>(v)); }

}  // namespace platform
