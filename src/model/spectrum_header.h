// The 128-byte common header block that every spectrum reader fills. The layout
// is that of an S100 file header; fields are read and written at their byte
// offsets (little-endian), and the bytes between the fields stay as they are.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace model {

constexpr std::size_t header_size = 128;

// Acquisition modes of the header (offset 36).
enum AcquisitionMode : int {
  mode_pha_minus = 256,
  mode_pha_plus = 384,
  mode_pha_minus_mr = 512,
  mode_pha_plus_mr = 640,
  mode_mcsr_minus = 768,
  mode_mcsr_plus = 896,
};

class SpectrumHeader {
 public:
  std::array<std::uint8_t, header_size> bytes{};

  std::int16_t record_kind() const { return i16(0); }          // 2 for every reader but S100
  void set_record_kind(std::int16_t v) { put_i16(0, v); }
  std::int16_t mca_number() const { return i16(2); }
  void set_mca_number(std::int16_t v) { put_i16(2, v); }
  std::int16_t segment() const { return i16(4); }              // 0 except for S100
  void set_segment(std::int16_t v) { put_i16(4, v); }
  std::int32_t tag_number() const { return i32(6); }
  void set_tag_number(std::int32_t v) { put_i32(6, v); }
  std::string title() const;                                   // 26 characters, cut at NUL
  void set_title(const std::string& t);                        // padded with NULs
  std::int16_t acquisition_mode() const { return i16(36); }
  void set_acquisition_mode(std::int16_t v) { put_i16(36, v); }
  std::int32_t start_time() const { return i32(38); }          // s since 1970-01-01, local; 0 none
  void set_start_time(std::int32_t v) { put_i32(38, v); }
  std::int32_t live_time_cs() const { return i32(48); }        // hundredths of a second
  void set_live_time_cs(std::int32_t v) { put_i32(48, v); }
  std::int32_t true_time_cs() const { return i32(52); }        // hundredths of a second
  void set_true_time_cs(std::int32_t v) { put_i32(52, v); }
  float energy_e2() const { return f32(68); }                  // keV per channel^2
  void set_energy_e2(float v) { put_f32(68, v); }
  float energy_gain() const { return f32(72); }                // keV per channel; 0 or 1 none
  void set_energy_gain(float v) { put_f32(72, v); }
  float energy_offset() const { return f32(76); }              // keV
  void set_energy_offset(float v) { put_f32(76, v); }
  std::string energy_unit() const;                             // 5 characters at 80
  void set_energy_unit(const std::string& u);
  std::uint8_t calibration_order() const { return bytes[87]; } // 2: E2 is used
  void set_calibration_order(std::uint8_t v) { bytes[87] = v; }
  std::int16_t file_channels() const { return i16(126); }
  void set_file_channels(std::int16_t v) { put_i16(126, v); }

  // Header of a non-S100 reader: all zero, record kind 2, PHA- mode.
  static SpectrumHeader for_reader();

 private:
  std::int16_t i16(std::size_t at) const;
  std::int32_t i32(std::size_t at) const;
  float f32(std::size_t at) const;
  void put_i16(std::size_t at, std::int16_t v);
  void put_i32(std::size_t at, std::int32_t v);
  void put_f32(std::size_t at, float v);
};

}  // namespace spectrum
