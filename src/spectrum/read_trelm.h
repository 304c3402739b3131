// TRELM spectrum libraries (.SPL): a sequence of records, each a 68-byte record
// header followed by its data; the record length (16-bit words, header included)
// leads to the next record and 0 ends the library. The data are stored in blocks
// of 2044 bytes of which the first 2042 are data; the compressed count bytes are
// the first bytes of the data so joined.
//
// Record header: 2 length in words, 4 run number IRUN, 6 title (40 characters),
// 46 neutron energy in MeV, 52 angular position in degrees, 58 monitor count in
// thousands (texts of 6 characters), 64 number of compressed data bytes.
#pragma once

#include <string>
#include <vector>

#include "spectrum/read_common.h"

namespace spectrum {

constexpr std::size_t trelm_record_header = 68;

namespace trelm {
constexpr std::size_t length = 2, irun = 4, title = 6, title_width = 40;
constexpr std::size_t energy = 46, angle = 52, monitor = 58, field_width = 6;
constexpr std::size_t data_bytes = 64;
}  // namespace trelm

// The selection list: one line per record in file order, "%5d %30.30s%6g MeV%6G Deg"
// from IRUN, the title, the neutron energy and the angular position.
std::vector<std::string> trelm_record_lines(Bytes file);

// Parses record `record` (counted from 0). A record beyond the end of the library
// gives 0 channels. A file its layout does not allow gives not_readable.
ReadStatus parse_trelm(Bytes file, int record, const std::string& display_name, ParsedSpectrum& out);

}  // namespace spectrum
