// Multi-ADC acquisition files (.HPC): a 26-byte file header, a 16-bit record
// count, then for each record a 134-byte record header, a 16-bit data length in
// bytes and that many compressed count bytes.
//
// File header: 2 tag number (32-bit), 6 mode word, 8 start time (seconds since
// 1970) and 6 more bytes, 18 live time, 22 true time (32-bit, as stored).
// Record header: 0 MCA number, 2 title (64 characters), 68 number of channels.
#pragma once

#include <string>
#include <vector>

#include "spectrum/read_common.h"

namespace spectrum {

constexpr std::size_t multiadc_file_header = 26;
constexpr std::size_t multiadc_record_header = 134;
constexpr std::size_t multiadc_part_size = 160;       // file header, then at 26 the record header
constexpr std::size_t multiadc_record_in_part = 26;   // block offset 154

namespace multiadc {
constexpr std::size_t tag = 2, mode = 6, start = 8, live = 18, real = 22;  // in the file header
constexpr std::size_t mca = 0, title = 2, title_width = 64, channels = 68;  // in the record header
}  // namespace multiadc

// The selection list: the title of each record, for the number of records the
// file states (as far as the file holds them).
std::vector<std::string> multiadc_record_lines(Bytes file);

// Parses record `record` (counted from 0). The channel count is that of the
// record header, whatever the number of counts rebuilt; a record the file does
// not hold gives 0 channels. A file its layout does not allow gives
// not_readable.
ReadStatus parse_multiadc(Bytes file, int record, const std::string& display_name, ParsedSpectrum& out);

}  // namespace spectrum
