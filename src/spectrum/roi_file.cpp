/*
 * Converts a region table to the byte image of a ROI file and back, with two thin wrappers that
 * join these conversions to the disk. Saving passes the finished image to an atomic write; loading
 * reads the bytes first and lets the parser alone decide whether they are a ROI file.
 */
#include "spectrum/roi_file.h"

#include "platform/byte_order.h"
#include "spectrum/file_bytes.h"

namespace spectrum {

namespace {
constexpr std::size_t roi_file_limit = 1u << 20;  // far more records than any table holds
}

std::vector<std::uint8_t> roi_file_bytes(const model::RoiTable& table) {
  std::vector<std::uint8_t> bytes(roi_file_header, 0);
  platform::put_u16le(bytes.data(), 0, roi_file_mark);
  for (const model::RoiEntry& e : table.entries) {
    if (!e.used()) break;
    // Taken before the resize, which may move the storage, so the data pointer is fetched again
    // for each write.
    const std::size_t at = bytes.size();
    bytes.resize(at + 4);
    platform::put_u16le(bytes.data(), at, e.start);
    platform::put_u16le(bytes.data(), at + 2, e.end);
  }
  return bytes;
}

RoiFileStatus parse_roi_file(std::span<const std::uint8_t> file, model::RoiTable& table) {
  if (file.size() < roi_file_header || platform::u16le(file.data(), 0) != roi_file_mark)
    return RoiFileStatus::not_roi_file;
  model::RoiTable loaded;
  roi_clear(loaded);
  // With 43 bytes, the record at 36 is read and the loop stops at 40, since 44 exceeds the size.
  for (std::size_t at = roi_file_header; at + 4 <= file.size(); at += 4)
    (void)roi_insert(loaded, platform::u16le(file.data(), at), platform::u16le(file.data(), at + 2));
  table = loaded;
  return RoiFileStatus::done;
}

RoiFileStatus save_roi_file(const std::string& path, const model::RoiTable& table) {
  return write_file_atomically(path, roi_file_bytes(table)) ? RoiFileStatus::done : RoiFileStatus::cannot_open;
}

RoiFileStatus load_roi_file(const std::string& path, model::RoiTable& table) {
  std::vector<std::uint8_t> bytes;
  if (read_file_prefix(path, bytes, roi_file_limit) != FileReadStatus::read) return RoiFileStatus::cannot_open;
  return parse_roi_file(bytes, table);
}

}  // namespace spectrum
