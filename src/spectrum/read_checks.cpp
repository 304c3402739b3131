/*
 * Tests raw file bytes and decoded values against what a layout permits, so that a parser can
 * refuse a file before storing anything from it. The functions keep no state and answer true or
 * false. The binary parsers ask holds_header first, because they then read fields at fixed
 * offsets, and go on to the binary test, the channel layout and the field values.
 */
#include "spectrum/read_checks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace spectrum::checks {

namespace {

bool is_control(std::uint8_t c) { return c < 32 || c == 127; }
bool is_layout_blank(std::uint8_t c) { return c == ' ' || c == 0; }

// Largest time the header keeps: 2^31 - 1 hundredths of a second.
constexpr double longest_time_s = 2147483647.0 / 100.0;

}  // namespace

bool holds_header(Bytes file, std::size_t size) { return file.size() >= size; }

bool channels_fit(Bytes file, std::size_t at, long long stated, std::size_t width, std::size_t trailer) {
  if (stated < 1 || width == 0) return false;
  if (!has(file, at, width)) return false;  // not even one channel
  // With at = 32, 1024 channels of 4 bytes and a trailer of 512, end is 4640 and allowed is 5120.
  // An end already on a multiple of 512 leaves no room for padding.
  const std::size_t end = at + static_cast<std::size_t>(stated) * width + trailer;
  const std::size_t allowed = (end + padding_block - 1) / padding_block * padding_block;
  return file.size() <= allowed;
}

bool plausible_times(double live_s, double real_s) {
  // Must come first: the comparisons below are all false for NaN and would let it pass.
  if (!finite(live_s) || !finite(real_s)) return false;
  if (live_s < 0.0 || real_s < 0.0) return false;
  if (live_s > longest_time_s || real_s > longest_time_s) return false;
  // A real time of 100 s admits a live time up to 102 s.
  if (real_s > 0.0 && live_s > real_s * 1.01 + 1.0) return false;
  return true;
}

bool plausible_calendar(int year, int month, int day, int hour, int minute, int second) {
  if (year == 0 && month == 0 && day == 0 && hour == 0 && minute == 0 && second == 0) return true;
  return year >= 1900 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 &&
         hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 60;
}

bool plausible_start(std::int64_t seconds) { return seconds >= 0; }

bool is_text_field(const std::uint8_t* p, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    const std::uint8_t c = p[i];
    if (c == 0) break;
    if (c == '\t' || c == '\r' || c == '\n') continue;
    if (is_control(c)) return false;
  }
  return true;
}

bool is_text_field(Bytes file, std::size_t at, std::size_t width) {
  if (!has(file, at, width)) return false;
  return is_text_field(file.data() + at, width);
}

bool is_number_field(const std::uint8_t* p, std::size_t width, bool sign, bool fraction) {
  std::size_t i = 0;
  while (i < width && is_layout_blank(p[i])) ++i;
  if (i == width) return true;  // not recorded
  if (sign && (p[i] == '-' || p[i] == '+')) ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < width; ++i) {
    if (p[i] >= '0' && p[i] <= '9') {
      ++digits;
    } else if (fraction && p[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  // After the number nothing but blanks may follow: "12  " passes, "12 3" does not.
  for (; i < width; ++i)
    if (!is_layout_blank(p[i])) return false;
  return true;
}

bool is_text_file(Bytes file, bool dos_eof) {
  const auto eof = dos_eof ? std::find(file.begin(), file.end(), std::uint8_t{0x1A}) : file.end();
  if (eof == file.begin()) return false;
  for (auto it = file.begin(); it != eof; ++it) {
    const std::uint8_t c = *it;
    if (c == '\t' || c == '\r' || c == '\n' || c == '\f') continue;
    if (is_control(c)) return false;
  }
  return true;
}

bool is_binary(Bytes file) {
  // A DOS end-of-file byte may end a text file.
  std::size_t n = file.size();
  while (n > 0 && file[n - 1] == 0x1A) --n;
  // An empty file counts as binary here, since is_text_file refuses it. A Ctrl-Z before the end is
  // a control code and makes the file binary too.
  return !is_text_file(file.first(n), false);
}

bool finite(double v) { return std::isfinite(v); }

}  // namespace spectrum::checks
