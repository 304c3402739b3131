// M2D data files: a raw channel array with an optional 256-byte header that
// begins with the identifier "M2D". The parameters (description, start, clock
// time, number of channels, data type) are shown for editing before the channels
// are read.
//
// Header: 0 identifier (12), 12 description (52), 64 start date "mm/dd/yy" (12),
// 76 start time "hh:mm:ss" (14), 90 clock time in ms (unsigned 32-bit), 94 twelve
// 32-bit counters, 142 data type 1..10, 144 X dimension (channels), 148 spectrum
// type 0..2.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "spectrum/read_common.h"

namespace spectrum {

constexpr std::size_t m2d_header_size = 256;

namespace m2d {
constexpr std::size_t identifier = 0, identifier_width = 12;
constexpr std::size_t description = 12, description_width = 52;
constexpr std::size_t date = 64, date_width = 12;
constexpr std::size_t time = 76, time_width = 14;
constexpr std::size_t clock_ms = 90, counters = 94, data_type = 142, x_dimension = 144, spectrum_type = 148;
constexpr int counter_count = 12;
}  // namespace m2d

// Channel encodings, numbered as the data-type field and the dialog list (+1).
enum M2dDataType : int {
  m2d_float = 1,          // 4-byte IEEE reals, truncated
  m2d_double = 2,         // 8-byte IEEE reals, truncated
  m2d_unsigned_word = 3,  // 2-byte unsigned integers
  m2d_signed_word = 4,    // 2-byte integers, sign-extended
  m2d_unsigned_long = 5,  // 4-byte integers
  m2d_signed_long = 6,
  m2d_unsigned_long_reversed = 7,  // 4-byte integers, high 16-bit half first
  m2d_signed_long_reversed = 8,
  m2d_ascii_pairs = 9,    // text: channel (ignored) and count pairs
  m2d_ascii_counts = 10,  // text: one count per item
};

// The list texts of the ten data types, in order.
const std::array<const char*, 10>& m2d_data_type_names();

// The parameters the M2D dialog edits, over the 256 header bytes.
struct M2dParameters {
  std::array<std::uint8_t, m2d_header_size> header{};  // as read, or made up for a raw file
  bool has_header = false;      // the identifier begins with "M2D"; data then start at 256
  std::string description;      // up to 50 characters in the dialog
  std::string date, time;       // 8 characters each in the dialog
  std::uint32_t clock_ms = 0;   // live and true time, milliseconds
  int x_dimension = 0;          // number of channels
  int data_type = m2d_unsigned_long;
  int spectrum_type = 0;        // must be 0, 1 or 2
};

// Steps 1-2 of reading: the header of the file, or for a file that does not begin
// with "M2D" a made-up one ("No ID", "No description", "mm/dd/yy", "hh:mm:ss",
// data type 5, X dimension = file length / 4, spectrum type 0).
M2dParameters m2d_parameters(Bytes file);

// Reads the channels with the (possibly edited) parameters. Data types outside
// 1..10 give invalid_encoding and spectrum types of 3 or more invalid_m2d_type;
// data that do not fit the data type (text for a binary type, binary data for
// an ASCII type, no value at all) give not_readable; `out` is then not to be
// used.
ReadStatus parse_m2d(Bytes file, const M2dParameters& parameters, const std::string& display_name,
                     ParsedSpectrum& out);

}  // namespace spectrum
