#include "spectrum/read_chn.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"
#include "spectrum/read_checks.h"

namespace spectrum {

namespace {

constexpr std::size_t header_bytes = 32;
constexpr std::size_t trailer_bytes = 512;  // ORTEC; SEIKO keeps a 63-byte description there

int month_number(const char* name) {
  static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (int m = 0; m < 12; ++m) {
    bool same = std::strlen(name) == 3;
    for (int i = 0; same && i < 3; ++i)
      same = std::toupper(static_cast<unsigned char>(name[i])) == months[m][i];
    if (same) return m + 1;
  }
  return 13;
}

// Seconds written as two digits at offset 6, or 0.
int start_seconds(Bytes header) {
  if (!has(header, 6, 2)) return 0;
  const int a = header[6], b = header[7];
  if (!std::isdigit(a) || !std::isdigit(b)) return 0;
  const int s = (a - '0') * 10 + (b - '0');
  return s < 60 ? s : 0;
}

bool is_digit_or_blank(std::uint8_t c) { return (c >= '0' && c <= '9') || c == ' ' || c == 0; }

// The date "DDMMMYY?" and time "HHMM" texts at 16..27: digits (or blanks) for
// day, year, hour and minute, letters for the month; or nothing recorded.
bool plausible_date_text(const std::uint8_t* h) {
  bool blank = true;
  for (std::size_t i = 16; i < 28; ++i) blank = blank && (h[i] == ' ' || h[i] == 0);
  if (blank) return true;
  for (std::size_t i : {16u, 17u, 21u, 22u, 24u, 25u, 26u, 27u})
    if (!is_digit_or_blank(h[i])) return false;
  for (std::size_t i = 18; i < 21; ++i)
    if (!std::isalpha(h[i])) return false;
  return true;
}

// The CHN signature (-1 in the first word), a channel count that matches the
// file size (32 + 4 N, then the trailer), the times in range and the date text.
bool plausible_chn(Bytes file) {
  if (!checks::holds_header(file, header_bytes)) return false;
  if (!checks::is_binary(file)) return false;
  const std::uint8_t* h = file.data();
  if (platform::i16le(h, 0) != -1) return false;
  if (!checks::channels_fit(file, header_bytes, platform::u16le(h, 30), 4, trailer_bytes)) return false;
  if (!checks::plausible_times(platform::u32le(h, 12) / 50.0, platform::u32le(h, 8) / 50.0)) return false;
  return plausible_date_text(h);
}

}  // namespace

std::int32_t chn_start_time(Bytes header) {
  // The date and time text, offsets 16..27, as a C string.
  char text[13] = {};
  for (std::size_t i = 0; i < 12; ++i) text[i] = has(header, 16 + i, 1) ? static_cast<char>(header[16 + i]) : '\0';

  unsigned day = 0, year = 0, hour = 0, minute = 0;
  char month[4] = {};
  int consumed = 0;
  const int got = std::sscanf(text, "%2u%3s%2u%n", &day, month, &year, &consumed);
  int full_year = 1900 + static_cast<int>(year);
  if (got == 3 && (text[consumed] == '0' || text[consumed] == '1')) {
    // Century digit: read the time from the characters after it.
    if (text[consumed] == '1') full_year = 2000 + static_cast<int>(year);
    if (std::sscanf(text + consumed + 1, "%2u%2u", &hour, &minute) < 1) hour = minute = 0;
  } else if (got == 3) {
    // A blank is skipped by the scan; any other character ends it.
    if (std::sscanf(text + consumed, "%2u%2u", &hour, &minute) < 1) hour = minute = 0;
  }
  return local_seconds(full_year, month_number(month), static_cast<int>(day), static_cast<int>(hour),
                       static_cast<int>(minute), start_seconds(header));
}

ReadStatus parse_chn(Bytes file, ChnVariant variant, const std::string& display_name, ParsedSpectrum& out) {
  using namespace chn_trailer;
  if (!plausible_chn(file)) return ReadStatus::not_readable;
  out.format_header.assign(chn_part_size, 0);
  std::uint8_t* part = out.format_header.data();
  std::uint8_t* trailer = part + chn_trailer_at;

  // 1. Header: file bytes 0-31 into the format part.
  (void)copy_out(file, 0, header_bytes, part);
  const Bytes header(part, header_bytes);
  const std::uint32_t real_ticks = platform::u32le(part, 8);
  const std::uint32_t live_ticks = platform::u32le(part, 12);
  set_channels(out, platform::u16le(part, 30));

  // 2. Counts from offset 32; the trailer follows all the channels the file
  // states, also those beyond the buffer that are not read.
  read_u32_counts(file, header_bytes, out.channels, out);
  const std::size_t after_counts = header_bytes + 4 * static_cast<std::size_t>(out.channels_stated);

  if (variant == ChnVariant::ortec) {
    // 3. The first 384 bytes of the trailer.
    if (!copy_out(file, after_counts, 384, trailer)) out.short_file = true;
    if (platform::f32le(trailer, e1) == 0.0f) platform::put_f32le(trailer, e1, 1.0f);  // no calibration
  } else {
    // 4. SEIKO: the sample description is the 63 bytes after the counts, up to
    // the first zero byte; no calibration; a non-zero channel 0 clears 0-3.
    std::uint8_t description[63] = {};
    if (!copy_out(file, after_counts, sizeof description, description)) out.short_file = true;
    const std::size_t length = std::find(description, description + 63, 0) - description;
    trailer[sample_length] = static_cast<std::uint8_t>(length);
    std::copy_n(description, length, trailer + sample_text);
    platform::put_f32le(trailer, e1, 1.0f);
    platform::put_f32le(trailer, width_b, 1.0f);
    if (out.counts[0] != 0) std::fill_n(out.counts.begin(), 4, 0u);
  }

  // 5. Common header.
  out.header.set_segment(0);
  out.header.set_tag_number(0);
  out.header.set_title(display_name.substr(0, 26));
  out.header.set_start_time(chn_start_time(header));
  out.header.set_live_time_cs(static_cast<std::int32_t>(2u * live_ticks));  // hundredths
  out.header.set_true_time_cs(static_cast<std::int32_t>(2u * real_ticks));
  out.header.set_energy_offset(platform::f32le(trailer, e0));
  out.header.set_energy_gain(platform::f32le(trailer, e1));
  if (variant == ChnVariant::ortec && platform::i16le(trailer, type) == -102)
    out.header.set_energy_e2(platform::f32le(trailer, e2));
  out.header.set_calibration_order(0);
  return ReadStatus::read;
}

}  // namespace spectrum
