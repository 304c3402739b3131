#include "spectrum/read_trelm.h"

#include <algorithm>
#include <cstdio>

#include "platform/byte_order.h"
#include "spectrum/compressed_counts.h"
#include "spectrum/read_checks.h"

namespace spectrum {

namespace {

constexpr std::size_t block_size = 2044, block_data = 2042;

// File offsets of the record headers, following the lengths to a length of 0 or
// to the end of the file.
std::vector<std::size_t> record_offsets(Bytes file, std::size_t limit) {
  std::vector<std::size_t> offsets;
  std::size_t at = 0;
  while (offsets.size() < limit && has(file, at, trelm_record_header)) {
    const std::size_t words = platform::u16le(file.data(), at + trelm::length);
    if (words == 0) break;
    offsets.push_back(at);
    at += 2 * words;
  }
  return offsets;
}

std::string text_field(Bytes file, std::size_t at, std::size_t width) { return fixed_text(file, at, width); }

// Every record of the library: a length that holds its header and its
// compressed bytes (2042 of every 2044 bytes are data) and no more, a text
// title and numbers as text; at least one record.
bool plausible_trelm(Bytes file) {
  using namespace trelm;
  if (!checks::holds_header(file, trelm_record_header)) return false;
  if (!checks::is_binary(file)) return false;
  std::size_t at = 0;
  int records = 0;
  while (has(file, at, trelm_record_header)) {
    const std::uint8_t* r = file.data() + at;
    const std::size_t words = platform::u16le(r, length);
    if (words == 0) break;
    const std::size_t bytes = 2 * words;
    if (bytes < trelm_record_header) return false;
    // The data fill the record: its blocks of 2044 bytes hold at most 2042 data
    // bytes each, and no more than one block (and a byte to the even length)
    // goes unused.
    const std::size_t data_room = bytes - trelm_record_header;
    const std::size_t data = platform::u16le(r, data_bytes);
    const std::size_t capacity = data_room / block_size * block_data + std::min(data_room % block_size, block_data);
    const std::size_t needed = data + 2 * (data / block_data);
    if (data > capacity || data_room > needed + block_size + 1) return false;
    if (!checks::is_text_field(r + title, title_width)) return false;
    for (std::size_t f : {energy, angle, monitor})
      if (!checks::is_number_field(r + f, field_width, true, true)) return false;
    ++records;
    at += bytes;
  }
  return records > 0;
}

}  // namespace

std::vector<std::string> trelm_record_lines(Bytes file) {
  using namespace trelm;
  std::vector<std::string> lines;
  for (std::size_t at : record_offsets(file, static_cast<std::size_t>(-1))) {
    char line[128];
    std::snprintf(line, sizeof line, "%5d %30.30s%6g MeV%6G Deg", platform::u16le(file.data(), at + irun),
                  text_field(file, at + title, title_width).c_str(),
                  leading_real(text_field(file, at + energy, field_width)),
                  leading_real(text_field(file, at + angle, field_width)));
    lines.push_back(line);
  }
  return lines;
}

ReadStatus parse_trelm(Bytes file, int record, const std::string&, ParsedSpectrum& out) {
  using namespace trelm;
  if (!plausible_trelm(file)) return ReadStatus::not_readable;
  out.format_header.assign(trelm_record_header, 0);
  std::uint8_t* part = out.format_header.data();
  out.header.set_segment(0);
  out.header.set_calibration_order(0);

  const std::vector<std::size_t> offsets =
      record < 0 ? std::vector<std::size_t>{} : record_offsets(file, static_cast<std::size_t>(record) + 1);
  if (record < 0 || offsets.size() <= static_cast<std::size_t>(record)) {
    out.channels = 0;  // beyond the end of the library
    out.channels_provided = 0;
    return ReadStatus::read;
  }
  const std::size_t at = offsets[static_cast<std::size_t>(record)];
  copy_out(file, at, trelm_record_header, part);

  // Join the 2042-byte data parts of the record's blocks.
  const std::size_t record_bytes = 2 * static_cast<std::size_t>(platform::u16le(part, length));
  const std::size_t data_end = std::min(file.size(), at + std::max(record_bytes, trelm_record_header));
  const std::size_t wanted = platform::u16le(part, data_bytes);
  std::vector<std::uint8_t> data;
  for (std::size_t block = at + trelm_record_header; block < data_end && data.size() < wanted; block += block_size) {
    const std::size_t n = std::min({block_data, data_end - block, wanted - data.size()});
    data.insert(data.end(), file.begin() + static_cast<std::ptrdiff_t>(block),
                file.begin() + static_cast<std::ptrdiff_t>(block + n));
  }
  if (data.size() < wanted) out.short_file = true;

  out.channels = expand_counts(data, out.counts);
  out.channels_stated = out.channels;
  out.channels_provided = out.channels;

  out.header.set_tag_number(platform::u16le(part, irun));
  out.header.set_title(fixed_text(part + title, 26));
  return ReadStatus::read;
}

}  // namespace spectrum
