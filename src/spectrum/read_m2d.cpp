/*
 * Reads M2D spectra in two steps, so that the values can be changed in between. m2d_parameters
 * takes them from the file's header, or makes up a header for a file without one; parse_m2d then
 * decodes the channels by these parameters. It tests the encoding and the spectrum type first,
 * then whether the data are text or binary as the encoding demands, and only then fills the
 * ParsedSpectrum. A copy of the header, updated from the parameters, becomes the format part.
 */
#include "spectrum/read_m2d.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"
#include "spectrum/read_checks.h"

namespace spectrum {

namespace {

void put_text(std::uint8_t* p, std::size_t width, const std::string& text) {
  // The whole field is cleared first so that no old characters remain behind a shorter text. A
  // text of full width has no zero byte after it, which fixed_text allows for.
  std::fill_n(p, width, 0);
  std::copy_n(text.begin(), std::min(width, text.size()), p);
}

// Three two-digit numbers separated by one character each ("%2d%*1s%2d%*1s%2d").
int scan_triple(const std::string& text, int& a, int& b, int& c) {
  // The result is how many numbers were read; the skipped separators do not count. "12/31/99"
  // gives 3, "mm/dd/yy" gives 0.
  return std::sscanf(text.c_str(), "%2d%*1s%2d%*1s%2d", &a, &b, &c);
}

std::int32_t m2d_start(const M2dParameters& p) {
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (scan_triple(p.date, month, day, year) != 3) return 0;  // no date recorded ("mm/dd/yy")
  int h = 0, m = 0, s = 0;
  const int got = scan_triple(p.time, h, m, s);
  // A time may break off early: "10:30" gives 10:30:00, and a text without numbers gives midnight.
  if (got >= 1) hour = h;
  if (got >= 2) minute = m;
  if (got >= 3) second = s;
  return local_seconds(1900 + year, month, day, hour, minute, second);
}

bool is_ascii_type(int data_type) { return data_type == m2d_ascii_pairs || data_type == m2d_ascii_counts; }

// What the parameters allow of the data: at least one channel; text for the
// ASCII types, and not text for the binary ones (a text file read as 4-byte
// integers gives counts of 538,976,288 and more in every channel); a header's
// texts are text.
bool plausible_m2d(Bytes data, const M2dParameters& parameters) {
  using namespace m2d;
  if (parameters.x_dimension < 1 || data.empty()) return false;
  if (parameters.has_header) {
    const std::uint8_t* h = parameters.header.data();
    if (!checks::is_text_field(h + description, description_width) || !checks::is_text_field(h + date, date_width) ||
        !checks::is_text_field(h + time, time_width))
      return false;
  }
  return is_ascii_type(parameters.data_type) ? checks::is_text_file(data) : !checks::is_text_file(data, false);
}

}  // namespace

// The names follow the order of the cases in parse_m2d and are padded to one width.
const std::array<const char*, 10>& m2d_data_type_names() {
  static const std::array<const char*, 10> names{{
      "Single precision floating  ",
      "Double precision floating  ",
      "Unsigned word integer      ",
      "Signed word integer        ",
      "Unsigned long integer      ",
      "Signed long integer        ",
      "Unsigned long reverse order",
      "Signed long reverse order  ",
      "ASCII (channel, counts)    ",
      "ASCII (counts only)        ",
  }};
  return names;
}

M2dParameters m2d_parameters(Bytes file) {
  using namespace m2d;
  M2dParameters p;
  copy_out(file, 0, m2d_header_size, p.header.data());
  std::uint8_t* h = p.header.data();
  p.has_header = std::memcmp(h, "M2D", 3) == 0;
  if (!p.has_header) {
    // A raw channel array of unsigned long integers.
    p.header.fill(0);
    // The defaults go into the header bytes, so that the reads below serve both kinds of file.
    // Fields not set here, such as the clock and the spectrum type, read as 0.
    put_text(h + identifier, identifier_width, "No ID");
    put_text(h + description, description_width, "No description");
    put_text(h + date, date_width, "mm/dd/yy");
    put_text(h + time, time_width, "hh:mm:ss");
    platform::put_i16le(h, data_type, m2d_unsigned_long);
    // Four bytes make one channel, up to what the 16-bit field can hold: 16,384 bytes give 4096,
    // and 300,000 bytes give 65535 rather than 75,000.
    platform::put_u16le(h, x_dimension, static_cast<std::uint16_t>(std::min<std::size_t>(file.size() / 4, 65535)));
  }
  p.description = fixed_text(h + description, description_width);
  p.date = fixed_text(h + date, date_width);
  p.time = fixed_text(h + time, time_width);
  p.clock_ms = platform::u32le(h, clock_ms);
  p.x_dimension = platform::u16le(h, x_dimension);
  p.data_type = platform::i16le(h, data_type);
  p.spectrum_type = platform::u16le(h, spectrum_type);
  return p;
}

ReadStatus parse_m2d(Bytes file, const M2dParameters& parameters, const std::string& display_name,
                     ParsedSpectrum& out) {
  using namespace m2d;
  if (parameters.data_type < 1 || parameters.data_type > 10) return ReadStatus::invalid_encoding;
  if (parameters.spectrum_type < 0 || parameters.spectrum_type >= 3) return ReadStatus::invalid_m2d_type;
  const std::size_t data_at = parameters.has_header ? m2d_header_size : 0;
  // The min keeps the offset valid for a file shorter than its header; the data are then empty and
  // plausible_m2d refuses them.
  const Bytes data = file.subspan(std::min(data_at, file.size()));
  if (!plausible_m2d(data, parameters)) return ReadStatus::not_readable;

  // The format part: the header with the edited values written back.
  out.format_header.assign(parameters.header.begin(), parameters.header.end());
  std::uint8_t* h = out.format_header.data();
  put_text(h + description, description_width, parameters.description);
  put_text(h + date, date_width, parameters.date);
  put_text(h + time, time_width, parameters.time);
  platform::put_u32le(h, clock_ms, parameters.clock_ms);
  platform::put_u16le(h, x_dimension, static_cast<std::uint16_t>(std::clamp(parameters.x_dimension, 0, 65535)));
  platform::put_i16le(h, data_type, static_cast<std::int16_t>(parameters.data_type));

  set_channels(out, parameters.x_dimension);
  const std::size_t n = static_cast<std::size_t>(out.channels);

  // The channels in the chosen encoding.
  std::size_t provided = 0;
  // Takes whole values only, and no more than n: 16,384 bytes of doubles for 4096 channels provide
  // 2048. The channels after these stay 0 in a fresh result.
  auto fixed_width = [&](std::size_t width, auto convert) {
    provided = std::min(n, data.size() / width);
    for (std::size_t c = 0; c < provided; ++c) out.counts[c] = convert(data.data() + width * c);
  };
  switch (parameters.data_type) {
    case m2d_float:
      fixed_width(4, [](const std::uint8_t* p) { return count_from_real(platform::f32le(p, 0)); });
      break;
    case m2d_double:
      fixed_width(8, [](const std::uint8_t* p) { return count_from_real(platform::f64le(p, 0)); });
      break;
    case m2d_unsigned_word:
      fixed_width(2, [](const std::uint8_t* p) { return std::uint32_t{platform::u16le(p, 0)}; });
      break;
    case m2d_signed_word:
      fixed_width(2, [](const std::uint8_t* p) {
        // Widened with its sign: -1 is stored as 4,294,967,295, not 65535.
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(platform::i16le(p, 0)));
      });
      break;
    // One case serves both, since the buffer is unsigned and keeps the same 32 bits.
    case m2d_unsigned_long:
    case m2d_signed_long:
      fixed_width(4, [](const std::uint8_t* p) { return platform::u32le(p, 0); });
      break;
    case m2d_unsigned_long_reversed:
    case m2d_signed_long_reversed:
      // The high word comes first, each word itself being little-endian: bytes 34 12 78 56
      // (hexadecimal) give 0x12345678.
      fixed_width(4, [](const std::uint8_t* p) {
        return (static_cast<std::uint32_t>(platform::u16le(p, 0)) << 16) | platform::u16le(p, 2);
      });
      break;
    case m2d_ascii_pairs:
    case m2d_ascii_counts: {
      TextScanner scan(data);
      long long channel = 0, count = 0;
      while (provided < n) {
        // The channel number is read only to get past it; counts are stored in order of
        // appearance, so "5 100 6 120" fills channels 0 and 1. A pair without its count is left
        // out.
        if (parameters.data_type == m2d_ascii_pairs && !scan.read_ld(channel)) break;
        if (!scan.read_ld(count)) break;
        out.counts[provided++] = static_cast<std::uint32_t>(count);
      }
      break;
    }
  }
  if (provided == 0) return ReadStatus::not_readable;  // not one value of the data type
  out.channels_provided = static_cast<int>(provided);
  if (provided < n) out.short_file = true;

  // Common header. The clock time is milliseconds; the header keeps hundredths.
  out.header.set_segment(0);
  out.header.set_tag_number(0);
  out.header.set_title(display_name.substr(0, 26));
  out.header.set_start_time(m2d_start(parameters));
  // The one clock value serves as both times. Divided by 10, even the largest 32-bit value fits
  // the signed field, as 429,496,729.
  out.header.set_live_time_cs(static_cast<std::int32_t>(parameters.clock_ms / 10));
  out.header.set_true_time_cs(static_cast<std::int32_t>(parameters.clock_ms / 10));
  out.header.set_calibration_order(0);
  return ReadStatus::read;
}

}  // namespace spectrum
