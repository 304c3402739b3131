/*
 * Supplies the steps the format parsers share: bounded reads from the file bytes, channel
 * bookkeeping, number conversion, text scanning and local time. A parser calls set_channels before
 * it fills counts, because that call limits the channel number to the buffer that fresh()
 * allocates. Short input is reported through return values or short_file, while values that cannot
 * be converted become 0, a limit or the caller's fallback. TextScanner carries a position from one
 * number to the next; the other helpers keep no state.
 */
#include "spectrum/read_common.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/byte_order.h"

namespace spectrum {

const char* read_status_text(ReadStatus status) {
  switch (status) {
    case ReadStatus::read: return "read";
    case ReadStatus::cannot_open: return "cannot be opened";
    case ReadStatus::not_readable: return "holds no spectrum of this type";
    case ReadStatus::cancelled: return "was not loaded (cancelled)";
    case ReadStatus::invalid_encoding: return "has an invalid channel encoding mode";
    case ReadStatus::invalid_m2d_type: return "has an invalid spectrum type";
    case ReadStatus::converter_failed: return "could not be converted";
    case ReadStatus::unknown_type: return "was given an unknown spectrum type";
    case ReadStatus::malformed: return "is damaged";
  }
  // Reached for a value outside the enumeration.
  return "?";
}

ParsedSpectrum ParsedSpectrum::fresh() {
  ParsedSpectrum p;
  // One size for each spectrum, so that an index below out.channels stays inside the buffer.
  p.counts.assign(model::max_channels, 0);
  return p;
}

// Like the two readers below, gives 0 for a field that is not wholly inside the file, so it cannot
// be told from a stored 0.
std::uint16_t u16_or0(Bytes b, std::size_t at) { return has(b, at, 2) ? platform::u16le(b.data(), at) : 0; }
std::uint32_t u32_or0(Bytes b, std::size_t at) { return has(b, at, 4) ? platform::u32le(b.data(), at) : 0; }
float f32_or0(Bytes b, std::size_t at) { return has(b, at, 4) ? platform::f32le(b.data(), at) : 0.0f; }

bool copy_out(Bytes b, std::size_t at, std::size_t width, std::uint8_t* dest) {
  if (at >= b.size()) return width == 0;
  // Copies what is there and leaves the rest of dest untouched. Callers zero dest beforehand, so
  // the missing bytes read as 0.
  const std::size_t n = std::min(width, b.size() - at);
  std::copy_n(b.data() + at, n, dest);
  return n == width;
}

void read_u32_counts(Bytes b, std::size_t at, int n, ParsedSpectrum& out) {
  // The division drops an incomplete last channel: 10 bytes after the offset give 2 counts.
  const std::size_t available = at < b.size() ? (b.size() - at) / 4 : 0;
  const int provided = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), available));
  for (int c = 0; c < provided; ++c) out.counts[c] = platform::u32le(b.data(), at + 4 * static_cast<std::size_t>(c));
  out.channels_provided = provided;
  if (provided < n) out.short_file = true;
}

int limit_channels(long long stated) {
  if (stated < 0) return 0;
  return static_cast<int>(std::min<long long>(stated, model::max_channels));
}

void set_channels(ParsedSpectrum& out, long long stated) {
  // Keeps the unlimited number as well, because a trailer lies after all the stated channels,
  // including those that are not read.
  out.channels_stated = std::max(stated, 0LL);
  out.channels = limit_channels(stated);
}

std::uint32_t count_from_real(double v) {
  if (!(v > 0.0)) return 0;  // also NaN
  // The limits are tested before the cast, which is undefined for a value out of range. Within
  // them the fraction is cut off: 2.9 becomes 2.
  if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

std::int32_t int32_from_real(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

float vax_f_to_float(std::uint16_t first, std::uint16_t second) {
  if (first == 0) return 0.0f;
  const int exponent = (first >> 7) & 0xFF;
  if (exponent == 0) return 0.0f;  // zero (or a reserved operand) on the VAX
  const std::uint32_t fraction = (static_cast<std::uint32_t>(first & 0x7F) << 16) | second;
  const double mantissa = 1.0 + static_cast<double>(fraction) / 8388608.0;
  // The VAX mantissa lies in 0.5 to 1 with an exponent bias of 128; taking it as 1.f moves the
  // bias to 129. For first = 0x4080 and second = 0 the exponent is 129 and the fraction 0, giving
  // 1.0; 0xC080 gives -1.0.
  const double v = std::ldexp(mantissa, exponent - 129);
  return static_cast<float>((first & 0x8000) != 0 ? -v : v);
}

std::string fixed_text(const std::uint8_t* p, std::size_t width) {
  std::string s;
  // Stops at the first zero byte or at the width, so a field that fills its width needs no
  // terminator.
  for (std::size_t i = 0; i < width && p[i] != 0; ++i) s.push_back(static_cast<char>(p[i]));
  return s;
}

std::string fixed_text(Bytes b, std::size_t at, std::size_t width) {
  if (at >= b.size()) return {};
  return fixed_text(b.data() + at, std::min(width, b.size() - at));
}

std::string printable(std::string text) {
  // The cast below keeps bytes from 128 up, which are negative where char is signed, from being
  // taken for control codes.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

long long leading_integer(const std::string& text, long long fallback) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digits = i;
  long long v = 0;
  const long long limit = std::numeric_limits<long long>::max() / 10 - 1;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // The limit keeps v * 10 + 9 within range. Digits beyond it are passed over without changing
    // v.
    if (v < limit) v = v * 10 + (text[i] - '0');
    ++i;
  }
  // No digit at all gives the fallback; text after the digits is ignored, so "12abc" gives 12.
  if (i == digits) return fallback;
  return negative ? -v : v;
}

double leading_real(const std::string& text, double fallback) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  // from_chars takes a minus sign but no plus sign, so the plus is skipped here.
  if (i < text.size() && text[i] == '+') ++i;
  double v = 0.0;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  const auto result = std::from_chars(first, last, v, std::chars_format::general);
  if (result.ec == std::errc::invalid_argument || result.ptr == first) return fallback;
  if (result.ec == std::errc::result_out_of_range) return fallback;
  return v;
}

TextScanner::TextScanner(Bytes text) : text_(text) {
  const auto eof = std::find(text_.begin(), text_.end(), std::uint8_t{0x1A});
  text_ = text_.first(static_cast<std::size_t>(eof - text_.begin()));
}

bool TextScanner::at_end() {
  while (pos_ < text_.size() && is_blank(static_cast<char>(text_[pos_]))) ++pos_;
  return pos_ >= text_.size();
}

// Shared scan behind read_i, read_ld and read_lu. It skips blanks, takes a sign and then digits up
// to the first character that is none in the base. On failure pos_ stays at the offending item, so
// a further read of the same kind fails there again.
bool TextScanner::read_integer(int base, bool base_prefix, long long& v, bool& negative, unsigned long long& magnitude) {
  if (at_end()) return false;
  std::size_t i = pos_;
  negative = false;
  if (text_[i] == '+' || text_[i] == '-') negative = text_[i++] == '-';
  auto digit = [&](std::size_t at) -> int {
    if (at >= text_.size()) return -1;
    const int c = std::tolower(text_[at]);
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    // base is captured by reference, so the prefix handling below changes which digits are
    // accepted.
    return d < base ? d : -1;
  };
  if (base_prefix) {
    if (i < text_.size() && text_[i] == '0') {
      const bool hex = i + 1 < text_.size() && std::tolower(text_[i + 1]) == 'x';
      // Set before digit() is asked, so that the character after "0x" is judged as hexadecimal.
      // Thus "0x10" gives 16 and "010" gives 8; in "0xg" the lone 0 is read and the scan stops at
      // the x.
      base = 16;
      if (hex && digit(i + 2) >= 0) {
        i += 2;
      } else {
        base = 8;  // a lone 0 or 0 followed by octal digits
      }
    } else {
      base = 10;
    }
  }
  const std::size_t first_digit = i;
  magnitude = 0;
  // Below this cap another digit cannot overflow in any base up to 16. The cap is far above 32
  // bits, so read_lu still recognises a number that is too large after further digits are dropped.
  const unsigned long long cap = std::numeric_limits<unsigned long long>::max() / 16;
  for (int d; (d = digit(i)) >= 0; ++i)
    if (magnitude < cap) magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(d);
  if (i == first_digit) return false;
  pos_ = i;
  const unsigned long long lmax = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  const long long m = static_cast<long long>(std::min(magnitude, lmax));
  v = negative ? -m : m;
  return true;
}

bool TextScanner::read_i(long long& v) {
  bool negative;
  unsigned long long magnitude;
  // The 0 is a placeholder; the prefix handling sets the base before a digit is examined.
  return read_integer(0, true, v, negative, magnitude);
}

bool TextScanner::read_ld(long long& v) {
  bool negative;
  unsigned long long magnitude;
  return read_integer(10, false, v, negative, magnitude);
}

bool TextScanner::read_lu(std::uint32_t& v) {
  long long ignored;
  bool negative;
  unsigned long long magnitude;
  if (!read_integer(10, false, ignored, negative, magnitude)) return false;
  // The C library gives the largest value for a number that does not fit and
  // negates a number with a minus sign in unsigned arithmetic.
  const std::uint32_t m = magnitude > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(magnitude);
  // "-1" gives 4294967295, and so does "5000000000".
  v = negative && magnitude <= 0xFFFFFFFFull ? static_cast<std::uint32_t>(0u - m) : m;
  return true;
}

std::int32_t local_seconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // Lets the C library decide whether daylight saving time applies on that date.
  t.tm_isdst = -1;
  // mktime carries fields beyond their range: day 60 of January 1996 becomes 29 February, and
  // month 13 becomes January of the next year. Callers rely on this for days of the year and
  // unknown month names.
  const std::time_t v = std::mktime(&t);
  // Failure gives 0, which the header takes as no start time recorded.
  if (v == static_cast<std::time_t>(-1)) return 0;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::int32_t>(v);
}

std::tm local_time_of(std::int32_t seconds) {
  const std::time_t t = seconds;
  std::tm out{};
  if (localtime_r(&t, &out) == nullptr) out = std::tm{};
  return out;
}

}  // namespace spectrum
