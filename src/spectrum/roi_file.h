// ROI files (.roi): the regions of interest of the ROI table as 16-bit fields,
// little-endian. Offset 0 the format mark 3; 2..35 reserved (written as zero,
// ignored when read); from 36 one record per region: start and end channel
// (unsigned 16-bit each). The file has no count; it ends after the last record.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/roi_table.h"

namespace spectrum {

constexpr std::size_t roi_file_header = 36;
constexpr std::uint16_t roi_file_mark = 3;

enum class [[nodiscard]] RoiFileStatus {
  done,         // loaded: the table holds the file's regions; saved: the file is complete
  cannot_open,  // the file could not be opened or created; table and file unchanged
  not_roi_file, // shorter than its header or the mark is not 3; table unchanged
};

// The bytes of a ROI file for `table`: header, then the used entries in table
// order up to the first empty one.
std::vector<std::uint8_t> roi_file_bytes(const model::RoiTable& table);

// Empties `table` and adds each record with roi_insert (regions shorter than two
// channels are dropped, overlapping or touching ones merged). A trailing partial
// record is ignored.
RoiFileStatus parse_roi_file(std::span<const std::uint8_t> file, model::RoiTable& table);

// Writes `table` to `path` (complete or not at all).
RoiFileStatus save_roi_file(const std::string& path, const model::RoiTable& table);

// Reads `path` into `table`; any status but `loaded` leaves the table unchanged.
RoiFileStatus load_roi_file(const std::string& path, model::RoiTable& table);

}  // namespace spectrum
