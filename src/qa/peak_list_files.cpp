/*
 * Reads peak lists from three text formats and one binary table into a peak list, turning energies
 * into channels where the mode asks for it. The text formats with a column header are first
 * searched for it, then in some modes scanned once for the first and last peak, rewound and read
 * again for the entries. That scan yields the straight line or slope which the second pass needs,
 * so the two cannot be swapped. Entries from every format pass through one filter before
 * insertion, and line errors are collected and reported in a single message at the end. The
 * selection functions put a file chooser in front and pick the load mode.
 */
#include "qa/peak_list_files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>

#include "platform/byte_order.h"
#include "platform/report_message.h"
#include "platform/text_lines.h"
#include "spectrum/file_bytes.h"

namespace qa {

namespace {

constexpr std::size_t line_piece = 80;   // a text line is read in pieces of at most 80 characters
constexpr std::size_t pkl_min_line = 45;  // a PKL data line reaches the end of its energy uncertainty
constexpr std::size_t sho_min_line = 37;  // an SHO data line reaches the end of its position uncertainty
// The table's blocks lie 1000 bytes apart (780, 1780, 2780 and so on), room for 250 four-byte
// floats; a larger index would read into the next block.
constexpr int ptf_max_peaks = 250;
constexpr std::size_t ptf_min_size = 16286;  // through the count of peaks with energies
constexpr std::size_t max_peak_file_size = 64u << 20;  // bytes; far above any peak list

const char* const no_energy_data = "No energy data!";
const char* const too_short_pkl = "Too short line (min. 45 characters)!";
const char* const too_short_sho = "Too short line (min. 37 characters)!";
const char* const bad_three = "Cannot read channel position, E position or E unc!";
const char* const identical = "Two channel positions are identical!";

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Text lines as a C stream in text mode gives them: CR LF read as LF, the text
// ending at a Ctrl-Z, each line
// taken in pieces of at most 80 characters (a piece keeps its line feed), every
// piece counted as a line from 1.
class TextLines {
 public:
  explicit TextLines(const std::vector<std::uint8_t>& bytes) {
    const std::size_t size = platform::text_length(bytes.data(), bytes.size());  // a Ctrl-Z ends the text
    text_.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
      if (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n') continue;
      text_.push_back(static_cast<char>(bytes[i]));
    }
  }

  bool next(std::string& line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = pos_;
    while (end < text_.size() && end - pos_ < line_piece && text_[end] != '\n') ++end;
    // The line feed is taken only when the piece still has room. A line of exactly 80 characters
    // is therefore followed by a piece holding just the line feed, which counts as a line of its
    // own.
    if (end < text_.size() && text_[end] == '\n' && end - pos_ < line_piece) ++end;
    line.assign(text_, pos_, end - pos_);
    pos_ = end;
    ++number_;
    return true;
  }

  int number() const { return number_; }
  // The line number is saved with the position, so a second pass reports the same numbers as the
  // first and a bad line is recognised as already counted.
  std::pair<std::size_t, int> mark() const { return {pos_, number_}; }
  void rewind(std::pair<std::size_t, int> m) {
    pos_ = m.first;
    number_ = m.second;
  }

 private:
  std::string text_;
  std::size_t pos_ = 0;
  int number_ = 0;
};

// Reads up to n numbers from the columns [from, to) of `line` (to the end when
// `to` lies beyond it); returns how many were read.
int read_numbers(const std::string& line, std::size_t from, std::size_t to, double* out, int n) {
  if (from >= line.size()) return 0;
  // The end is tested before the subtraction, since `to` may be npos; a field reaching past the
  // line is cut at the line's end.
  const std::string field = line.substr(from, to > line.size() ? std::string::npos : to - from);
  int got = 0;
  switch (n) {
    case 1: got = std::sscanf(field.c_str(), "%lf", &out[0]); break;
    case 2: got = std::sscanf(field.c_str(), "%lf%lf", &out[0], &out[1]); break;
    default: got = std::sscanf(field.c_str(), "%lf%lf%lf", &out[0], &out[1], &out[2]); break;
  }
  // "nan" and "inf" parse, but are no measured values.
  for (int k = 0; k < got; ++k)
    if (!std::isfinite(out[k])) return k;
  // sscanf returns a negative value for a blank field, which is reported as no numbers read.
  return got < 0 ? 0 : got;
}

// Two numbers, each within its own columns [a, b) and [b, c): fixed-width fields
// may touch ("4.9380e+041.1556e+03"), so they are not read as one stream.
bool read_pair(const std::string& line, std::size_t a, std::size_t b, std::size_t c, double* out) {
  // Read as one stream, the two touching numbers would split wrongly: the exponent would swallow
  // the next digit and give 4.9380e+041, followed by .1556e+03.
  return read_numbers(line, a, b, &out[0], 1) == 1 && read_numbers(line, b, c, &out[1], 1) == 1;
}

void cut_comment(std::string& line) {
  const std::size_t semicolon = line.find(';');
  if (semicolon != std::string::npos) line.erase(semicolon);
}

// Carries out one load. It keeps references to the caller's list and calibration, so both must
// outlive it, and its error counters are not reset, so a new load needs a new object.
class Loader {
 public:
  Loader(model::PeakList& list, model::EnergyCalibration& energy, LoadMode mode, const LoadOptions& options)
      : list_(list), energy_(energy), mode_(mode), options_(options) {}

  void load(const std::vector<std::uint8_t>& bytes, PeakFileKind kind) {
    // Only the measurement data is reset here; nothing in the load clears entries that are already
    // in the list.
    list_.measurement = model::MeasurementData{};
    // Marks that the bytes were available, and stays true even when no entry is found in them.
    result_.opened = true;
    switch (kind) {
      case PeakFileKind::pkl: {
        TextLines lines(bytes);
        load_pkl(lines);
        break;
      }
      case PeakFileKind::sho: {
        TextLines lines(bytes);
        load_sho(lines);
        break;
      }
      case PeakFileKind::ptf: load_ptf(bytes); break;
      case PeakFileKind::asc: {
        TextLines lines(bytes);
        load_asc(lines);
        break;
      }
    }
    if (result_.errors > 0) {
      char text[512];
      std::snprintf(text, sizeof text, "%d error%s occured during peaklist reading.\nLast error: line #%d; message:\n'%s'",
                    result_.errors, result_.errors >= 2 ? "s" : "", last_error_line_, last_error_.c_str());
      platform::report_message(platform::message_warning, text);
    }
  }

  const LoadResult& result() const { return result_; }

 private:
  // A bad line is counted once, however many passes meet it; the summary names
  // the last message given.
  void error(int line, const char* text) {
    // insert reports whether the line number is new, so a line that fails in the scan and again in
    // the data pass adds one to the count. The last message is updated either way.
    if (error_lines_.insert(line).second) ++result_.errors;
    last_error_line_ = line;
    last_error_ = text;
  }

  // Entries with a non-finite value are dropped without an error. The argument is a copy, so
  // shifting it for the second insertion does not affect the caller.
  void add(model::PeakEntry e) {
    // A damaged binary table can hold any bit pattern.
    if (!std::isfinite(e.position) || !std::isfinite(e.sigma) || !std::isfinite(e.area) || !std::isfinite(e.area_sigma))
      return;
    // Counted once per peak, even when a shifted copy is inserted as well.
    ++result_.entries;
    list_.insert(e);
    if (options_.dual_half_channels > 0 && (mode_ == LoadMode::positions || mode_ == LoadMode::energies)) {
      // With a half of 4096 channels a peak at 100.5 is entered again at 4196.5, with the same
      // uncertainty and area.
      e.position += static_cast<float>(options_.dual_half_channels);
      list_.insert(e);
    }
  }

  // Channel of energy e (keV) with uncertainty u by the current calibration, with
  // the nonlinearity correction taken off when it is on:
  //   x = (e - offset)/gain - Delta(x),  sigma = sqrt((u/gain)^2 + var Delta(x)).
  bool add_from_energy(double e, double u) {
    // Without a gain an energy has no channel; the entry is left out and false returned.
    if (energy_.gain == 0.0) return false;
    double x = (e - energy_.offset) / energy_.gain;
    double variance = 0.0;
    if (energy_.nonlinearity && energy_.nonlinearity->is_on()) {
      // The variance has to be taken before x is changed, so that it and the correction refer to
      // the same uncorrected channel. The correction is applied once and not iterated.
      variance = energy_.nonlinearity->variance(x);
      x -= energy_.nonlinearity->correction(x);
    }
    model::PeakEntry entry;
    entry.position = static_cast<float>(x);
    // The energy uncertainty becomes channels: 0.1 keV at a gain of 0.5 gives 0.2. With a
    // correction variance of 0.0225 the sigma is sqrt(0.04 + 0.0225) = 0.25. Squaring makes the
    // sign of the gain irrelevant.
    const double uc = u / energy_.gain;
    entry.sigma = static_cast<float>(std::sqrt(uc * uc + variance));
    add(entry);
    return true;
  }

  void add_value(double position, double sigma, double area = 0.0, double area_sigma = 0.0) {
    model::PeakEntry entry;
    entry.position = static_cast<float>(position);
    entry.sigma = static_cast<float>(sigma);
    entry.area = static_cast<float>(area);
    entry.area_sigma = static_cast<float>(area_sigma);
    add(entry);
  }

  // The list's straight line replaces the energy calibration.
  void set_line(double c1, double e1, double c2, double e2) {
    energy_.c1 = c1;
    energy_.e1 = e1;
    energy_.c2 = c2;
    energy_.e2 = e2;
    // The two peaks are taken as exact points of the line, so uncertainties left from the previous
    // calibration must go. The points are handed on last, when all fields are set.
    energy_.sigma_c1 = energy_.sigma_e1 = energy_.sigma_c2 = energy_.sigma_e2 = 0.0;
    model::set_energy_points(energy_);
  }

  // Measurement lines above the column header of PKL and SHO files.
  void header_line(const std::string& line, int number, bool report) {
    model::MeasurementData& m = list_.measurement;
    if (starts_with(line, "Acquisition Date :")) {
      int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
      // The offsets passed to sscanf in this function are the lengths of the prefixes, and the
      // date is read month first.
      const int n = std::sscanf(line.c_str() + 18, "%d-%d-%d %d:%d:%d", &month, &day, &year, &hour, &minute, &second);
      if (n == 6) {
        std::tm t{};
        // std::tm counts months from 0 and years from 1900, so 03-15-1998 becomes month 2 and year
        // 98.
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_year = year - 1900;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        // A negative flag leaves it to mktime to work out whether daylight saving time applied.
        t.tm_isdst = -1;
        const std::time_t when = std::mktime(&t);
        // A date that mktime cannot represent is stored as 0.
        m.acquisition_time = when == static_cast<std::time_t>(-1) ? 0 : when;
      } else if (report) {
        error(number, "Ill formed Acquisition Date!");
      }
    } else if (starts_with(line, "Live Time:")) {
      if (std::sscanf(line.c_str() + 10, "%lf", &m.live_time) != 1 && report) error(number, "Ill formed Live Time!");
    } else if (starts_with(line, "True Time:")) {
      if (std::sscanf(line.c_str() + 10, "%lf", &m.true_time) != 1 && report) error(number, "Ill formed True Time!");
    } else if (starts_with(line, "Nonlinearity correction:")) {
      m.nonlinearity_name = name_after(line, 24);
      m.has_nonlinearity_name = true;
    } else if (starts_with(line, "Efficiency correction:")) {
      m.efficiency_name = name_after(line, 22);
      m.has_efficiency_name = true;
    }
  }

  // The name ends at the first white space or after 80 characters, so a name containing a blank is
  // cut there. A line with nothing after its prefix gives an empty name.
  static std::string name_after(const std::string& line, std::size_t at) {
    std::size_t i = at;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])) && j - i < 80) ++j;
    return line.substr(i, j - i);
  }

  // --- PKL ----------------------------------------------------------------
  void load_pkl(TextLines& lines) {
    std::string line;
    for (;;) {
      // A file without the column header ends here with no entries and no message of its own.
      if (!lines.next(line)) return;
      if (starts_with(line, " No.    SLIM")) break;
      header_line(line, lines.number(), true);
    }
    // The column title tells whether the list was written with energies. The length is checked
    // first because a shorter header line has no such column.
    const std::string tag = line.size() >= 45 ? line.substr(40, 5) : std::string();
    const bool carries_energy = tag == "E-UNC" || tag == "E-ERR";
    if (is_energy_reading(mode_) && !carries_energy) {
      platform::report_message(platform::message_warning, no_energy_data);
      return;
    }
    const auto data_start = lines.mark();

    // Two-point scan: the file's own slope, and in nonlinearity mode its line.
    double slope = energy_.gain;
    if ((mode_ == LoadMode::positions && carries_energy) || mode_ == LoadMode::nonlinearity) {
      // With fewer than two good lines the slope stays at the current gain in positions mode,
      // whereas nonlinearity mode gives up below.
      int good = 0, last_good_line = 0;
      double c1 = 0, e1 = 0, c2 = 0, e2 = 0;
      while (lines.next(line) && !starts_with(line, "UNCORRECTED:")) {
        if (line == "\n") continue;
        if (line.size() < pkl_min_line) {
          error(lines.number(), too_short_pkl);
          continue;
        }
        double v[3];
        if (read_numbers(line, 12, std::string::npos, v, 3) != 3) {
          error(lines.number(), bad_three);
          continue;
        }
        // The first good line is kept and the second point overwritten by each later one, so the
        // line runs through the first and last readable peaks, in file order.
        if (good++ == 0) {
          c1 = v[0];
          e1 = v[1];
        }
        c2 = v[0];
        e2 = v[1];
        last_good_line = lines.number();
      }
      // Equal channels would make the slope a division by zero, so the load stops without adding
      // entries.
      if (good >= 2 && c1 == c2) {
        error(last_good_line, identical);
        return;
      }
      // Peaks at channels 100 and 1100 with energies 50 and 550 keV give a slope of 0.5 keV per
      // channel.
      if (good >= 2) slope = (e2 - e1) / (c2 - c1);
      if (mode_ == LoadMode::nonlinearity) {
        if (good < 2 || slope == 0.0) {
          platform::report_message(platform::message_warning, no_energy_data);
          return;
        }
        // This must happen before the data pass, which converts the energies back to channels with
        // this line.
        set_line(c1, e1, c2, e2);
      }
      lines.rewind(data_start);
    }

    while (next_data_line(lines, line)) {
      if (line == "\n") continue;
      if (line.size() < pkl_min_line) {
        error(lines.number(), too_short_pkl);
        continue;
      }
      double a[3], b[2];
      switch (mode_) {
        case LoadMode::efficiency:
          if (read_numbers(line, 24, std::string::npos, a, 2) != 2) {
            error(lines.number(), "Cannot read channel position or channel unc!");
          } else if (read_numbers(line, 59, std::string::npos, b, 2) != 2) {
            error(lines.number(), "Cannot read area or area unc!");
          } else {
            // The area uncertainty is read as a percentage and stored as an absolute value: 5 with
            // an area of 2000 gives 100.
            add_value(a[0], a[1], b[0], b[1] * b[0] / 100.0);
          }
          break;
        case LoadMode::resolution:
          if (read_numbers(line, 24, std::string::npos, a, 2) != 2) {
            error(lines.number(), "Cannot read channel position or position unc!");
          } else if (read_numbers(line, 45, std::string::npos, b, 2) != 2) {
            error(lines.number(), "Cannot read area or area unc!");
          } else {
            // Here the second value of the pair is stored as read, without the percentage
            // conversion of efficiency mode.
            add_value(a[0], a[1], b[0], b[1]);
          }
          break;
        default:
          if (read_numbers(line, 12, std::string::npos, a, 3) != 3) {
            error(lines.number(), bad_three);
          } else if (mode_ == LoadMode::positions) {
            // With energies the uncertainty column is in keV: back to channels.
            add_value(a[0], carries_energy && slope != 0.0 ? a[2] / slope : a[2]);
          } else {
            // The channel in the first column is not used; the position is computed from the
            // energy and the calibration, which in nonlinearity mode is the line set above.
            add_from_energy(a[1], a[2]);
          }
          break;
      }
    }
  }

  // Next data line with its comment cut; false at the end of the file or at the
  // "UNCORRECTED:" half of a dual list, which marks the measurement dual.
  bool next_data_line(TextLines& lines, std::string& line) {
    if (!lines.next(line)) return false;
    // Tested before the comment is cut. Reading stops here, so the second half of a dual list adds
    // no entries.
    if (starts_with(line, "UNCORRECTED:")) {
      list_.measurement.dual = true;
      return false;
    }
    cut_comment(line);
    return true;
  }

  // --- SHO ----------------------------------------------------------------
  void load_sho(TextLines& lines) {
    std::string line;
    for (;;) {
      if (!lines.next(line)) return;
      if (starts_with(line, "---ENERGY--")) break;
      header_line(line, lines.number(), false);
    }
    const auto data_start = lines.mark();
    // Both modes need the file's own line: nonlinearity to turn energies into channels, resolution
    // to turn widths in channels into energies.
    if (mode_ == LoadMode::nonlinearity || mode_ == LoadMode::resolution) {
      int good = 0, last_good_line = 0;
      double p1 = 0, e1 = 0, p2 = 0, e2 = 0;
      while (lines.next(line) && !starts_with(line, "UNCORRECTED:")) {
        if (line == "\n") continue;
        if (line.size() < sho_min_line) {
          error(lines.number(), too_short_sho);
          continue;
        }
        double e[2], p[2];
        // A line with a missing number, such as a blank energy uncertainty, is passed over without
        // an error and cannot become an end point of the line.
        if (!read_pair(line, 0, 9, 17, e) || !read_pair(line, 17, 29, 37, p)) continue;
        if (good++ == 0) {
          p1 = p[0];
          e1 = e[0];
        }
        p2 = p[0];
        e2 = e[0];
        last_good_line = lines.number();
      }
      // A last energy of zero, or one equal to the first, means that the columns hold no usable
      // energies.
      if (good < 2 || e2 == 0.0 || e2 == e1) {
        platform::report_message(platform::message_warning, no_energy_data);
        return;
      }
      if (p1 == p2) {
        error(last_good_line, identical);
        return;
      }
      set_line(p1, e1, p2, e2);
      lines.rewind(data_start);
    }

    while (next_data_line(lines, line)) {
      // Short lines are dropped silently in this pass; in the modes with a scan they were already
      // counted there.
      if (line.size() < sho_min_line) continue;
      // Columns: energy 0-8, its sigma 9-16 (blank without energies), position
      // 17-28, its sigma 29-36, area 37-48, its sigma 49-58, FWHM 59-65, its sigma 66-72.
      double a[2], b[2];
      // In the energy-reading modes a[0] is an energy, and efficiency and resolution store it
      // unconverted in the entry's position field.
      const bool read = is_energy_reading(mode_) ? read_pair(line, 0, 9, 17, a) : read_pair(line, 17, 29, 37, a);
      if (!read) continue;
      switch (mode_) {
        case LoadMode::efficiency:
          if (read_pair(line, 37, 49, 59, b)) add_value(a[0], a[1], b[0], b[1]);
          break;
        case LoadMode::resolution:
          // The width and its uncertainty are scaled by the gain of the line just set: 4 channels
          // at 0.5 keV per channel become 2 keV. They are carried in the area fields.
          if (read_pair(line, 59, 66, 73, b)) add_value(a[0], a[1], b[0] * energy_.gain, b[1] * energy_.gain);
          break;
        case LoadMode::positions:
          // A position of zero marks a row without a usable peak; the energy case below applies
          // the same test.
          if (a[0] != 0.0) add_value(a[0], a[1]);
          break;
        default:
          if (a[0] != 0.0) add_from_energy(a[0], a[1]);
          break;
      }
    }
  }

  // --- PTF ----------------------------------------------------------------
  void load_ptf(const std::vector<std::uint8_t>& bytes) {
    // A table too short to hold both counts gives no entries and no message. The check also covers
    // the block reads, which end well below this size.
    if (bytes.size() < ptf_min_size) return;
    const std::uint8_t* b = bytes.data();
    const bool energies = is_energy_reading(mode_);
    // The table keeps separate counts for peaks with positions and for peaks with energies; the
    // mode decides which one limits the loop.
    const int count = platform::i16le(b, energies ? 16284 : 16280);
    if (count <= 0) return;
    const int n = std::min(count, ptf_max_peaks);
    auto f = [b](std::size_t block, int i) { return static_cast<double>(platform::f32le(b, block + 4 * static_cast<std::size_t>(i))); };
    if (mode_ == LoadMode::nonlinearity) {
      // The first and last table entries define the line. n is at least 1 here, so the index n - 1
      // is valid even before the test for two peaks.
      const double c1 = f(780, 0), c2 = f(780, n - 1), e1 = f(2780, 0), e2 = f(2780, n - 1);
      if (n < 2 || e1 == e2) {
        platform::report_message(platform::message_warning, no_energy_data);
        return;
      }
      if (c1 == c2) {
        error(1, identical);
        return;
      }
      set_line(c1, e1, c2, e2);
    }
    for (int i = 0; i < n; ++i) {
      const double value = energies ? f(2780, i) : f(780, i);
      const double sigma = energies ? f(3780, i) : f(1780, i);
      switch (mode_) {
        case LoadMode::positions: add_value(value, sigma); break;
        // The block at 5780 holds percentages of the area: 3 with an area of 500 is stored as 15.
        case LoadMode::efficiency: add_value(value, sigma, f(4780, i), f(5780, i) * f(4780, i) / 100.0); break;
        case LoadMode::resolution: add_value(value, sigma); break;  // a peak table holds no widths
        default: add_from_energy(value, sigma); break;
      }
    }
  }

  // --- ASC ----------------------------------------------------------------
  void load_asc(TextLines& lines) {
    std::string line;
    while (lines.next(line)) {
      cut_comment(line);
      double v[2];
      // Lines that do not begin with two finite numbers, such as titles, blanks and pure comments,
      // are skipped without an error.
      if (read_numbers(line, 0, std::string::npos, v, 2) != 2) continue;
      // No line is derived from this format, so nonlinearity mode converts with the calibration
      // the caller passed in. In the remaining modes the first number is stored unconverted.
      if (mode_ == LoadMode::energies || mode_ == LoadMode::nonlinearity)
        add_from_energy(v[0], v[1]);
      else
        add_value(v[0], v[1]);
    }
  }

  model::PeakList& list_;
  model::EnergyCalibration& energy_;
  LoadMode mode_;
  LoadOptions options_;
  LoadResult result_;
  // Line numbers already counted as bad, shared by the scan and the data pass.
  std::set<int> error_lines_;
  int last_error_line_ = 0;
  std::string last_error_;
};

}  // namespace

const std::array<const char*, peak_file_kind_count>& peak_file_type_texts() {
  // The order matters: the energy selection offers the first so many texts, and a module's limit
  // of three leaves out the last one.
  static const std::array<const char*, peak_file_kind_count> texts = {
      "PKL Korvalin-PC peaklist   ",
      "SHO Korvalin-PC short file ",
      "PTF Sampo90 peaktable      ",
      "ASC User-supplied peaklist ",
  };
  return texts;
}

bool is_energy_reading(LoadMode mode) { return mode != LoadMode::positions; }

LoadResult load_peak_list_bytes(const std::vector<std::uint8_t>& bytes, PeakFileKind kind, LoadMode mode,
                                model::PeakList& list, model::EnergyCalibration& energy, const LoadOptions& options) {
  Loader loader(list, energy, mode, options);
  loader.load(bytes, kind);
  return loader.result();
}

LoadResult load_peak_list(const std::string& path, PeakFileKind kind, LoadMode mode, model::PeakList& list,
                          model::EnergyCalibration& energy, const LoadOptions& options) {
  std::vector<std::uint8_t> bytes;
  if (spectrum::read_file_bytes(path, bytes, max_peak_file_size) != spectrum::FileReadStatus::read) {
    // An unreadable file still resets the measurement data, so details of an earlier list do not
    // remain beside a failed load. Entries and calibration are not touched.
    list.measurement = model::MeasurementData{};
    return LoadResult{};
  }
  return load_peak_list_bytes(bytes, kind, mode, list, energy, options);
}

SelectStatus select_and_load_positions(const PeakFileChooser& choose, model::PeakList& list, model::EnergyCalibration& energy,
                                       const LoadOptions& options) {
  PeakFileRequest request;
  request.title = "SELECT PEAK POSITION FILE";
  for (const char* t : peak_file_type_texts()) request.type_texts.emplace_back(t);
  const std::optional<PeakFileChoice> choice = choose(request);
  // Cancelling returns before anything is loaded, leaving the list, its measurement data and the
  // calibration as they were.
  if (!choice) return SelectStatus::cancelled;
  load_peak_list(choice->path, choice->kind, LoadMode::positions, list, energy, options);
  // This status tells that a file was chosen; the entry and error counts of the load are not
  // passed on.
  return SelectStatus::loaded;
}

SelectStatus select_and_load_energies(const PeakFileChooser& choose, const std::string& title, ModuleTag tag,
                                      int kinds, model::PeakList& list, model::EnergyCalibration& energy,
                                      const LoadOptions& options) {
  // Plain energy lists need a calibration to become channels. Module loads are let through, since
  // they store energies directly or, for nonlinearity, can take the line from the file.
  if (tag == ModuleTag::none && !model::has_energy(energy)) {
    platform::report_message(platform::message_error, "No energy calibration!");
    return SelectStatus::no_calibration;
  }
  // The clamp keeps at least one type on offer: kinds = 0 gives 1, and kinds = 4 gives 3 for a
  // module but 4 without one.
  const int offered = std::clamp(kinds, 1, tag == ModuleTag::none ? 4 : 3);
  PeakFileRequest request;
  request.title = title.empty() ? "SELECT PEAK ENERGY FILE" : title;
  for (int k = 0; k < offered; ++k) request.type_texts.emplace_back(peak_file_type_texts()[static_cast<std::size_t>(k)]);
  const std::optional<PeakFileChoice> choice = choose(request);
  if (!choice) return SelectStatus::cancelled;
  // Stays in force when the tag is none; the three module tags each replace it with their own
  // mode.
  LoadMode mode = LoadMode::energies;
  if (tag == ModuleTag::efficiency) mode = LoadMode::efficiency;
  if (tag == ModuleTag::nonlinearity) mode = LoadMode::nonlinearity;
  if (tag == ModuleTag::resolution) mode = LoadMode::resolution;
  // Module loads never make second-half copies.
  load_peak_list(choice->path, choice->kind, mode, list, energy, tag == ModuleTag::none ? options : LoadOptions{});
  return SelectStatus::loaded;
}

}  // namespace qa
