/*
 * Lays out the whole Sampo90 file in one zero-filled buffer and then writes it either to an open
 * stream or atomically to a path. Both writers use the same builder, so their bytes are identical
 * for the same input. Fields are placed at absolute offsets, and the words and reals that are not
 * set stay zero.
 */
#include "spectrum/write_sampo.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/byte_order.h"
#include "spectrum/file_bytes.h"
#include "spectrum/read_common.h"

namespace spectrum {

namespace {

// Three consecutive words, year, month and day, 6 bytes in all. std::tm counts years from 1900 and
// months from 0, hence the additions.
void put_date(std::uint8_t* b, std::size_t at, const std::tm& t) {
  platform::put_i16le(b, at, static_cast<std::int16_t>(t.tm_year + 1900));
  platform::put_i16le(b, at + 2, static_cast<std::int16_t>(t.tm_mon + 1));
  platform::put_i16le(b, at + 4, static_cast<std::int16_t>(t.tm_mday));
}

void put_clock(std::uint8_t* b, std::size_t at, const std::tm& t) {
  platform::put_i16le(b, at, static_cast<std::int16_t>(t.tm_hour));
  platform::put_i16le(b, at + 2, static_cast<std::int16_t>(t.tm_min));
  platform::put_i16le(b, at + 4, static_cast<std::int16_t>(t.tm_sec));
}

// Leaves out the terminating NUL, so the text passed in must already carry the blanks that fill
// its field.
void put_text(std::uint8_t* b, std::size_t at, const char* text) { std::memcpy(b + at, text, std::strlen(text)); }

}  // namespace

std::vector<std::uint8_t> sampo_spectrum_bytes(const model::Spectrum& s, const model::SpectrumHeader& header) {
  const int n = std::clamp(s.channels, 0, model::max_channels);
  std::vector<std::uint8_t> b(sampo_header_size + 4 * static_cast<std::size_t>(n), 0);
  std::uint8_t* p = b.data();

  // 0: the title, 80 bytes, zero after its end.
  std::copy_n(s.title.begin(), std::min<std::size_t>(80, s.title.size()), p);

  // 80: fifty words.
  const std::int32_t start = header.start_time();
  // True time is in hundredths of a second and the division drops the fraction: 12345 adds 123
  // seconds. The sum is 64-bit so that it cannot overflow before it is clamped to the 32-bit
  // range.
  const long long end_seconds = static_cast<long long>(start) + header.true_time_cs() / 100;
  const std::tm t0 = local_time_of(start);
  const std::tm t1 = local_time_of(static_cast<std::int32_t>(
      std::clamp<long long>(end_seconds, INT32_MIN, INT32_MAX)));
  platform::put_u16le(p, 100, static_cast<std::uint16_t>(n));
  platform::put_i16le(p, 106, 95);
  put_date(p, 108, t0);
  put_date(p, 120, t0);
  put_date(p, 132, t0);
  put_clock(p, 138, t0);
  put_date(p, 144, t1);
  put_clock(p, 150, t1);

  // 180: fifty reals.
  platform::put_f32le(p, 180, 1.0f);
  platform::put_f32le(p, 232, static_cast<float>(header.live_time_cs() / 100.0));
  platform::put_f32le(p, 236, static_cast<float>(header.true_time_cs() / 100.0));

  // 380: texts.
  for (int i = 0; i < 6; ++i) put_text(p, 380 + 8 * static_cast<std::size_t>(i), "DEFAULT ");
  put_text(p, 428, "g       ");
  put_text(p, 436, "BLANK   ");
  // Bytes 444 to 779 are 336 blanks, replacing the zeros of the buffer up to the first count.
  std::fill(p + 444, p + sampo_header_size, static_cast<std::uint8_t>(' '));

  // 780: the counts as reals.
  for (int c = 0; c < n; ++c)
    platform::put_f32le(p, sampo_header_size + 4 * static_cast<std::size_t>(c), static_cast<float>(channel_count(s, c)));
  return b;
}

bool write_sampo_spectrum(std::FILE* file, const model::Spectrum& s, const model::SpectrumHeader& header) {
  const std::vector<std::uint8_t> b = sampo_spectrum_bytes(s, header);
  // Success means that the stream accepted all bytes; buffered data may reach the disk only when
  // the caller flushes or closes it.
  return std::fwrite(b.data(), 1, b.size(), file) == b.size();
}

bool write_sampo_file(const std::string& path, const model::Spectrum& s, const model::SpectrumHeader& header) {
  return write_file_atomically(path, sampo_spectrum_bytes(s, header));
}

}  // namespace spectrum
