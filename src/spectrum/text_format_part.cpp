/*
 * Packs the format part shared by the text formats into a fixed 256-byte block and unpacks it
 * again, and supplies the parsing helpers for lines, number fields and dates. Packing and
 * unpacking use the same offset constants, so a field moves for both at once. The parsing helpers
 * keep no state between calls and report failure through their return value.
 */
#include "spectrum/text_format_part.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/byte_order.h"
#include "spectrum/read_common.h"

namespace spectrum {

namespace {

constexpr std::size_t title_at = 0, remark_at = 80, text_width = 80;
constexpr std::size_t width_at = 160, has_width_at = 172, record_at = 174, records_at = 176;
constexpr std::size_t variant_at = 178, variant_width = 78;

// Copies at most `width` bytes and writes no terminator. Shorter text is NUL padded only because
// the caller zeroed the buffer, and text filling the field ends without a NUL.
void put_text(std::vector<std::uint8_t>& b, std::size_t at, std::size_t width, const std::string& text) {
  const std::size_t n = std::min(width, text.size());
  std::copy_n(text.begin(), n, b.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

std::vector<std::uint8_t> TextFormatPart::bytes() const {
  std::vector<std::uint8_t> b(text_format_part_size, 0);
  put_text(b, title_at, text_width, title);
  put_text(b, remark_at, text_width, remark);
  for (std::size_t k = 0; k < 3; ++k) platform::put_f32le(b.data(), width_at + 4 * k, static_cast<float>(width[k]));
  b[has_width_at] = has_width ? 1 : 0;
  // Clamped before narrowing so that the number cannot wrap: 70000 is stored as 65535 and -1 as 0.
  platform::put_u16le(b.data(), record_at, static_cast<std::uint16_t>(std::clamp(record, 0, 65535)));
  platform::put_u16le(b.data(), records_at, static_cast<std::uint16_t>(std::clamp(records, 0, 65535)));
  put_text(b, variant_at, variant_width, variant);
  return b;
}

TextFormatPart TextFormatPart::from(const std::vector<std::uint8_t>& h) {
  TextFormatPart p;
  // The size check comes before any offset is used; the default part returned here says record 1
  // of 1 and no width calibration.
  if (h.size() < text_format_part_size) return p;
  p.title = fixed_text(h.data() + title_at, text_width);
  p.remark = fixed_text(h.data() + remark_at, text_width);
  for (std::size_t k = 0; k < 3; ++k) p.width[k] = platform::f32le(h.data(), width_at + 4 * k);
  p.has_width = h[has_width_at] != 0;
  p.record = platform::u16le(h.data(), record_at);
  p.records = platform::u16le(h.data(), records_at);
  p.variant = fixed_text(h.data() + variant_at, variant_width);
  return p;
}

std::vector<std::string> text_file_lines(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) at = 3;
  std::string line;
  // True once the current line has a byte, so a last line without LF is kept while a final LF adds
  // no empty line: "a\nb" gives two lines, "a\n" gives one.
  bool open = false;
  for (; at < size; ++at) {
    const char c = static_cast<char>(data[at]);
    if (c == '\x1a') break;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      // A moved-from string has unspecified contents, so it is cleared before reuse.
      line.clear();
      open = false;
      continue;
    }
    line.push_back(c);
    open = true;
  }
  if (open) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

bool parse_numbers(const std::string& line, std::vector<double>& out, const char* separators) {
  const auto is_separator = [&](char c) {
    // strchr also finds the terminating NUL, hence the separate test that keeps a NUL byte from
    // counting as a separator.
    return c == ' ' || c == '\t' || c == '\r' || (c != '\0' && std::strchr(separators, c) != nullptr);
  };
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_separator(line[i])) ++i;
    // Runs of separators act as one, so "1,,2" with "," gives 1 and 2, and a blank line succeeds
    // without adding numbers.
    if (i >= line.size()) break;
    std::size_t j = i;
    while (j < line.size() && !is_separator(line[j])) ++j;
    const std::string field = line.substr(i, j - i);
    char* end = nullptr;
    const double v = std::strtod(field.c_str(), &end);
    // strtod must consume the field to its end, so "12abc" fails, as do infinities and NaN.
    if (end == field.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    out.push_back(v);
    i = j;
  }
  return true;
}

bool parse_measurement_date(const std::string& text, std::int32_t& start) {
  start = 0;
  int a = 0, b = 0, c = 0, hour = 0, minute = 0;
  double second = 0.0;
  char s1 = 0, s2 = 0;
  int used = 0;
  // %n stores where the date ended without adding to the result, so 5 means three numbers and two
  // separators, which must be equal.
  if (std::sscanf(text.c_str(), " %d%c%d%c%d%n", &a, &s1, &b, &s2, &c, &used) != 5 || s1 != s2 ||
      (s1 != '/' && s1 != '-' && s1 != '.'))
    return false;
  const std::string rest = text.substr(static_cast<std::size_t>(used));
  // The skipped blank or T is not counted, so 2 means hour and minute, with seconds optional.
  // Anything less falls back to midnight and keeps the date.
  if (!rest.empty() && std::sscanf(rest.c_str(), "%*[ T]%d:%d:%lf", &hour, &minute, &second) < 2) {
    hour = minute = 0;
    second = 0.0;
  }
  int year = 0, month = 0, day = 0;
  if (a > 31) {  // ISO: year first
    year = a, month = b, day = c;
  } else if (a > 12) {  // the first field cannot be a month: day first
    // 14/03/2021 is read as 14 March, whereas 03/04/2021 goes to the next branch and becomes March
    // 4.
    day = a, month = b, year = c;
  } else {  // month first, as ORTEC and the IAEA files write it
    month = a, day = b, year = c;
  }
  if (year < 100) year += year >= 70 ? 1900 : 2000;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      !(second >= 0.0 && second < 61.0))
    return false;
  start = local_seconds(year, month, day, hour, minute, static_cast<int>(second));
  return start != 0;
}

}  // namespace spectrum
