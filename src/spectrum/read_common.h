// Pieces shared by the spectrum file readers: the result of parsing one file
// (ParsedSpectrum), bounded access to file bytes, fixed-width text fields,
// numbers written as text, and local calendar times.
//
// A parser never touches the program's Spectrum. It first checks that the file
// is plausibly of its format (read_checks.h) and refuses it (not_readable)
// otherwise; then it fills a ParsedSpectrum whose count buffer starts all zero,
// so that channels a short file does not hold read as 0. read_spectrum commits
// the result in one assignment once parsing is done.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "model/roi_table.h"
#include "model/spectrum.h"
#include "model/spectrum_header.h"

namespace spectrum {

using Bytes = std::span<const std::uint8_t>;

// Outcome of reading a spectrum file.
enum class [[nodiscard]] ReadStatus {
  read,              // the spectrum was replaced by the file's
  cannot_open,       // the file could not be opened; counts, channel count and header unchanged
  not_readable,      // the file is not of this type (its layout or values are implausible); nothing changed
  cancelled,         // the user cancelled the record selection or the M2D dialog; nothing loaded
  invalid_encoding,  // M2D data type outside 1..10 ("Invalid channel encoding mode!"); nothing loaded
  invalid_m2d_type,  // M2D spectrum type 3 or more ("Invalid spectrum type!"); nothing loaded
  converter_failed,  // the CNF converter could not run or failed (message shown); nothing loaded
  unknown_type,      // the type number is not one of the spectrum types; nothing changed
  malformed,         // the file is of the type but cannot be used (ParsedSpectrum::problem says why); nothing loaded
};

// One short phrase per status, for the batch tool's messages ("cannot be opened").
const char* read_status_text(ReadStatus status);

struct ParsedSpectrum {
  model::SpectrumHeader header = model::SpectrumHeader::for_reader();  // common 128 bytes
  std::vector<std::uint8_t> format_header;  // the format's own part (block offset 128 on)
  std::vector<std::uint32_t> counts;        // the whole buffer, max_channels values
  int channels = 0;           // channels read (at most max_channels), before the dual option
  long long channels_stated = 0;  // channels the file states (may exceed max_channels)
  int channels_provided = 0;  // of those, how many the file actually holds
  bool short_file = false;    // the file ended before a header field or count it states
  std::vector<model::RoiEntry> stored_regions;     // regions kept in the file (Silena, text SPE)
  std::string problem;        // with ReadStatus::malformed: what is wrong, for the user

  // A result whose buffer starts all zero.
  static ParsedSpectrum fresh();
};

// --- bounded byte access ------------------------------------------------------

// True when bytes at..at+width-1 lie inside `b`.
inline bool has(Bytes b, std::size_t at, std::size_t width) { return at <= b.size() && width <= b.size() - at; }

// Little-endian fields that read as 0 when the file is too short to hold them.
std::uint16_t u16_or0(Bytes b, std::size_t at);
std::uint32_t u32_or0(Bytes b, std::size_t at);
float f32_or0(Bytes b, std::size_t at);

// Copies file bytes at..at+width-1 into `dest` (which must hold `width` bytes);
// bytes beyond the end of the file are left as `dest` holds them. Returns false
// when the file did not hold all of them.
bool copy_out(Bytes b, std::size_t at, std::size_t width, std::uint8_t* dest);

// Reads `n` little-endian unsigned 32-bit counts from file offset `at` into
// out.counts[0..n), as far as the file holds them, and records how many it held.
void read_u32_counts(Bytes b, std::size_t at, int n, ParsedSpectrum& out);

// The smaller of a channel number stated by a file and the buffer size.
int limit_channels(long long stated);
// Records the channel count a file states in `out` (channels_stated) and sets
// out.channels to it, limited to the buffer size.
void set_channels(ParsedSpectrum& out, long long stated);

// A real converted to a count by truncation: NaN and negative values give 0,
// values beyond the 32-bit range give 4,294,967,295.
std::uint32_t count_from_real(double v);

// A real converted to a 32-bit integer by truncation, kept inside the range.
std::int32_t int32_from_real(double v);

// A VAX F-floating (or PDP-11) real given as its two 16-bit words in file order,
// as an IEEE single: first word 0 gives 0; otherwise the value is
// (1 + fraction / 2^23) * 2^(exponent - 129), the IEEE exponent being 2 lower.
float vax_f_to_float(std::uint16_t first, std::uint16_t second);

// --- text fields --------------------------------------------------------------

// The characters of a fixed-width field, cut at the first zero byte.
std::string fixed_text(const std::uint8_t* p, std::size_t width);
// Same, for a field of file bytes; missing bytes end the text.
std::string fixed_text(Bytes b, std::size_t at, std::size_t width);
// `text` with control characters turned into blanks and trailing blanks removed.
std::string printable(std::string text);

// Number at the start of a text, as strtol/strtod read it (leading blanks, a sign,
// digits; for reals also a fraction and exponent). Returns `fallback` when no
// number is there. Never reads beyond the text.
long long leading_integer(const std::string& text, long long fallback = 0);
double leading_real(const std::string& text, double fallback = 0.0);

// A cursor over text bytes that reads numbers the way the C scan functions read
// "%i", "%d", "%ld" and "%lu": blanks skipped, optional sign, digits. A DOS
// end-of-file byte (0x1A) ends the text.
class TextScanner {
 public:
  explicit TextScanner(Bytes text);
  bool read_i(long long& v);    // "%i": decimal, 0x.. hexadecimal or 0.. octal
  bool read_ld(long long& v);   // "%d" / "%ld": decimal
  bool read_lu(std::uint32_t& v);  // "%lu": decimal, a minus sign negates modulo 2^32
  bool at_end();                // only blanks are left

 private:
  bool read_integer(int base, bool base_prefix, long long& v, bool& negative, unsigned long long& magnitude);
  Bytes text_;
  std::size_t pos_ = 0;
};

// --- local time ---------------------------------------------------------------

// Seconds since 1970 of a local calendar time, the C library normalising
// out-of-range fields (a day 32 of January is 1 February). 0 when the time cannot
// be represented in the header's 32-bit field.
std::int32_t local_seconds(int year, int month, int day, int hour, int minute, int second);

// Broken-down local time of a header start time.
std::tm local_time_of(std::int32_t seconds);

}  // namespace spectrum
