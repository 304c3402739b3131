/*
 * Reads and writes header fields in place in the 128-byte array: text through a pair of
 * fixed-width helpers, numbers through little-endian accessors. No field is cached, so a getter
 * returns what was last put at its offset.
 */
#include "model/spectrum_header.h"

#include <algorithm>

#include "platform/byte_order.h"

namespace model {

namespace {
constexpr std::size_t title_at = 10, title_width = 26;
constexpr std::size_t unit_at = 80, unit_width = 5;

// Stops at a NUL or at the width, so a title that fills all 26 bytes comes back whole although no
// NUL ends it.
std::string fixed_text(const std::uint8_t* p, std::size_t width) {
  std::string s;
  for (std::size_t i = 0; i < width && p[i] != 0; ++i) s.push_back(static_cast<char>(p[i]));
  return s;
}
// The field is zeroed first, so no tail of a longer old text remains; text beyond the width is
// cut, with no closing NUL.
void put_fixed_text(std::uint8_t* p, std::size_t width, const std::string& t) {
  std::fill(p, p + width, 0);
  std::copy_n(t.begin(), std::min(width, t.size()), p);
}
}  // namespace

std::string SpectrumHeader::title() const { return fixed_text(bytes.data() + title_at, title_width); }
void SpectrumHeader::set_title(const std::string& t) { put_fixed_text(bytes.data() + title_at, title_width, t); }
std::string SpectrumHeader::energy_unit() const { return fixed_text(bytes.data() + unit_at, unit_width); }
void SpectrumHeader::set_energy_unit(const std::string& u) { put_fixed_text(bytes.data() + unit_at, unit_width, u); }

SpectrumHeader SpectrumHeader::for_reader() {
  SpectrumHeader h;
  h.set_record_kind(2);
  h.set_acquisition_mode(mode_pha_minus);
  return h;
}

std::int16_t SpectrumHeader::i16(std::size_t at) const { return platform::i16le(bytes.data(), at); }
std::int32_t SpectrumHeader::i32(std::size_t at) const { return platform::i32le(bytes.data(), at); }
float SpectrumHeader::f32(std::size_t at) const { return platform::f32le(bytes.data(), at); }
void SpectrumHeader::put_i16(std::size_t at, std::int16_t v) { platform::put_i16le(bytes.data(), at, v); }
void SpectrumHeader::put_i32(std::size_t at, std::int32_t v) { platform::put_i32le(bytes.data(), at, v); }
void SpectrumHeader::put_f32(std::size_t at, float v) { platform::put_f32le(bytes.data(), at, v); }

}  // namespace spectrum
