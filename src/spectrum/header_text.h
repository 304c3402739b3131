// The text of the header page each spectrum format leaves in the information
// panel, and the calibration the file carries. The page is a list of lines with
// their vertical spacing in screen pixels, so that drawing it is a loop:
// the display name is centred on x = X - 63 with its top at y = 24, each line
// follows `dy` pixels below the previous one, left-aligned at x = X - 124 unless
// centred (X being the largest x coordinate of the screen).
#pragma once

#include <string>
#include <vector>

#include "model/calibration.h"
#include "model/spectrum.h"

namespace spectrum {

constexpr int page_first_dy = 18;    // first line below the display name
constexpr int page_line_dy = 12;     // a plain line
constexpr int page_heading_dy = 18;  // "COLLECTED AT", " ELAPSED TIME", "CALIBRATION:", ...
constexpr int page_wrap_gap = 8;     // extra space after the last line of a wrapped text
constexpr int page_wrap_width = 15;  // characters per line of a wrapped text

struct PageLine {
  std::string text;
  int dy = page_line_dy;  // pixels below the previous line (or the display name)
  bool centred = false;   // centred on x = X - 63 like the display name
  bool operator==(const PageLine&) const = default;
};

struct HeaderPage {
  int number = 0;                // information page number of the format
  bool name_left = false;        // display name left-aligned at x = X - 110 (Nucleus)
  bool drawn_when_paging = true; // false: shown only when the file is read (Multi-ADC, M2D)
  std::vector<PageLine> lines;   // everything below the display name, statistics last
  std::string title;             // becomes the Spectrum's title, at most 80 characters
};

// The header page of the spectrum's type, from its header block; without the
// statistics lines when `statistics` is false (for the title alone).
HeaderPage header_page(const model::Spectrum& s, bool statistics = true);

// A long text as the page shows it: at most `max_chars` characters of it used,
// leading blanks skipped, lines of at most 15 characters broken at the last blank
// within them (a longer word is cut at 15).
std::vector<std::string> wrap_text(const std::string& text, std::size_t max_chars);

// "HH:MM:SS" and "MM-DD-YYYY" of a header start time (local time).
std::string page_time(std::int32_t start);
std::string page_date(std::int32_t start);

// The calibration a loaded spectrum file carries, as the header page shows it
// and hands it to the evaluation.
struct FileCalibration {
  enum class Energy {
    kept,                 // the format hands nothing over (Sampo90, Multi-ADC, M2D)
    one_kev_per_channel,  // the format has no calibration: 1 keV per channel
    from_file,            // E = e0 + e1 * channel
  };
  Energy energy = Energy::kept;
  double e0 = 0.0;            // keV
  double e1 = 1.0;            // keV per channel (0 already replaced by 1)
  bool shows_energy = false;  // the page shows "ENERGY" (e1 is neither 0 nor 1)
  bool width = false;         // a width calibration is handed over (CHN, text SPE, N42)
  double a = 0.0, b = 0.0;    // FWHM = a + b * channel (+ c * channel^2), channels
  double c = 0.0;
};

FileCalibration file_calibration(const model::Spectrum& s);

// Hands the file's calibration to the evaluation: the two energy points keep
// their energies under the file's calibration, c_k = (E_k - e0) / e1; without a
// calibration the points become 1 keV per channel, c1 = E1 = n/4 and
// c2 = E2 = 3*(n/4) with n the channel count. The width points become
// w_k = a + b * c_k at their channels. Source labels become the display name
// when the page shows "ENERGY" (and for a handed-over width).
void hand_over_calibration(const model::Spectrum& s, model::EnergyCalibration& energy, model::WidthCalibration* width);

}  // namespace spectrum
