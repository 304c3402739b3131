#include "spectrum/read_multiadc.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "spectrum/compressed_counts.h"
#include "spectrum/read_checks.h"

namespace spectrum {

namespace {

// File offsets of the record headers, for the stated number of records as far as
// the file holds each record header.
std::vector<std::size_t> record_offsets(Bytes file, std::size_t limit) {
  std::vector<std::size_t> offsets;
  const std::size_t count = u16_or0(file, multiadc_file_header);
  std::size_t at = multiadc_file_header + 2;
  while (offsets.size() < std::min(count, limit) && has(file, at, multiadc_record_header + 2)) {
    offsets.push_back(at);
    at += multiadc_record_header + 2 + platform::u16le(file.data(), at + multiadc_record_header);
  }
  return offsets;
}

// The file header with the times in range and a start after 1970; at least one
// record, and room in the file for the headers of all the stated ones; every
// record the file holds with a channel count and a text title; and the file
// ends with the last stated record, up to padding (a file cut short ends
// inside the data of a record).
bool plausible_multiadc(Bytes file) {
  using namespace multiadc;
  if (!checks::holds_header(file, multiadc_file_header + 2)) return false;
  if (!checks::is_binary(file)) return false;
  const std::uint8_t* p = file.data();
  if (!checks::plausible_times(platform::i32le(p, live) / 100.0, platform::i32le(p, real) / 100.0)) return false;
  if (!checks::plausible_start(platform::i32le(p, start))) return false;
  const std::size_t count = platform::u16le(p, multiadc_file_header);
  if (count == 0) return false;
  // Every stated record needs at least its header and its data length.
  if (multiadc_file_header + 2 + count * (multiadc_record_header + 2) > file.size()) return false;
  std::size_t at = multiadc_file_header + 2;
  for (std::size_t k = 0; k < count; ++k) {
    if (!has(file, at, multiadc_record_header + 2)) return k > 0;  // cut short after a record
    const std::uint8_t* r = p + at;
    if (platform::u16le(r, channels) == 0 || !checks::is_text_field(r + title, title_width)) return false;
    at += multiadc_record_header + 2 + platform::u16le(r, multiadc_record_header);
    if (at >= file.size()) return true;  // the last record held, complete or cut short
  }
  const std::size_t allowed = (at + checks::padding_block - 1) / checks::padding_block * checks::padding_block;
  return file.size() <= allowed;
}

}  // namespace

std::vector<std::string> multiadc_record_lines(Bytes file) {
  std::vector<std::string> lines;
  for (std::size_t at : record_offsets(file, static_cast<std::size_t>(-1)))
    lines.push_back(fixed_text(file, at + multiadc::title, multiadc::title_width));
  return lines;
}

ReadStatus parse_multiadc(Bytes file, int record, const std::string&, ParsedSpectrum& out) {
  using namespace multiadc;
  if (!plausible_multiadc(file)) return ReadStatus::not_readable;
  out.format_header.assign(multiadc_part_size, 0);
  std::uint8_t* part = out.format_header.data();
  std::uint8_t* rec = part + multiadc_record_in_part;
  (void)copy_out(file, 0, multiadc_file_header, part);

  // Common header from the file header: the start time and the 6 bytes after it
  // go to offset 38; live and true time are taken as they are.
  out.header.set_segment(0);
  out.header.set_calibration_order(0);
  std::copy_n(part + start, 10, out.header.bytes.data() + 38);
  out.header.set_live_time_cs(platform::i32le(part, live));
  out.header.set_true_time_cs(platform::i32le(part, real));
  out.header.set_tag_number(platform::i32le(part, tag));

  const std::vector<std::size_t> offsets =
      record < 0 ? std::vector<std::size_t>{} : record_offsets(file, static_cast<std::size_t>(record) + 1);
  if (record < 0 || offsets.size() <= static_cast<std::size_t>(record)) {
    out.channels = 0;
    out.channels_provided = 0;
    return ReadStatus::read;
  }
  const std::size_t at = offsets[static_cast<std::size_t>(record)];
  copy_out(file, at, multiadc_record_header, rec);
  const std::size_t length = platform::u16le(file.data(), at + multiadc_record_header);
  const std::size_t data_at = at + multiadc_record_header + 2;
  const std::size_t available = data_at < file.size() ? std::min(length, file.size() - data_at) : 0;
  if (available < length) out.short_file = true;

  const int rebuilt = expand_counts(file.subspan(std::min(data_at, file.size()), available), out.counts);
  set_channels(out, platform::u16le(rec, channels));
  out.channels_provided = std::min(rebuilt, out.channels);
  if (rebuilt < out.channels) out.short_file = true;
  out.header.set_mca_number(platform::i16le(rec, mca));
  out.header.set_title(fixed_text(rec + title, 26));
  return ReadStatus::read;
}

}  // namespace spectrum
