// The format part of the header block (block offset 128 on) that the readers of
// today's text and XML formats (IAEA SPE, N42, CSV) share: what their header
// pages show beyond the common header (which holds times, start and the energy
// calibration E0, E1, E2), and the width calibration they carry.
//
// Layout, 256 bytes, little-endian:
//   0   80  title (sample description), NUL padded
//   80  80  remark (detector, instrument, program), NUL padded
//   160 12  FWHM calibration in channels, FWHM = w0 + w1*ch + w2*ch^2 (3 x f32)
//   172  1  1 when the file carries that calibration
//   174  2  record shown (1 = first), N42 files with several spectra
//   176  2  records in the file
//   178 78  the file's variant ("N42 2011", "energy, counts", ...), NUL padded
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace spectrum {

constexpr std::size_t text_format_part_size = 256;

struct TextFormatPart {
  std::string title;
  std::string remark;
  bool has_width = false;
  std::array<double, 3> width{};  // FWHM coefficients, channels
  int record = 1;
  int records = 1;
  std::string variant;

  std::vector<std::uint8_t> bytes() const;
  // The part of a header block; a block too short gives the empty part.
  static TextFormatPart from(const std::vector<std::uint8_t>& format_header);
};

// Line pieces of a text file: LF or CR LF ends, a DOS end-of-file byte (0x1A)
// ends the text, a UTF-8 byte-order mark at the start is skipped.
std::vector<std::string> text_file_lines(const std::uint8_t* data, std::size_t size);

// The numbers of a line: reals separated by blanks, tabs or `separators`; false
// when a field is not a number (the numbers before it are in `out`).
bool parse_numbers(const std::string& line, std::vector<double>& out, const char* separators = "");

// A measurement date and time as the text formats write them: "MM/DD/YYYY
// HH:MM:SS" (ORTEC, IAEA), the same with '-' or '.' and with fractions of a
// second, "DD/MM/YYYY" when the first field cannot be a month, ISO
// "YYYY-MM-DDTHH:MM:SS" and two-digit years (70..99 -> 19xx, else 20xx). Seconds
// since 1970 in local time as the header keeps them; false when the text is no
// date or the date cannot be held (0 then means "not recorded").
bool parse_measurement_date(const std::string& text, std::int32_t& start);

}  // namespace spectrum
