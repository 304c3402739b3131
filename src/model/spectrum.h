// The one spectrum the program works on: channel counts, the common header block
// that the readers fill, the dual option and the table of regions of interest.
// Channels are counted from 0; counts are unsigned 32-bit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/roi_table.h"
#include "model/spectrum_header.h"

namespace model {

constexpr int max_channels = 16384;          // size of the channel buffer (65,536 bytes)
constexpr int default_channels = 4096;       // channel count without the dual option
constexpr int default_dual_channels = 2048;  // channel count of one half with the dual option

// Spectrum types, in type order (command line, configuration file, Open dialog).
enum SpectrumTypeIndex : int {
  type_s100 = 0,
  type_accuspec = 1,
  type_ortec = 2,
  type_sampo90 = 3,
  type_geniepc = 4,
  type_nucleus = 5,
  type_silena = 6,
  type_seiko = 7,
  type_ascii = 8,
  type_trelm = 9,
  type_multiadc = 10,
  type_m2d = 11,
  // Formats of today's acquisition programs, after the twelve of old so that every
  // stored type number keeps its meaning.
  type_spe_text = 12,  // IAEA / ORTEC text SPE ($SPEC_ID, $DATA, ...)
  type_n42 = 13,       // ANSI N42.42 XML (2006 and 2011)
  type_csv = 14,       // counts, or channel/energy and counts, separated by commas
};
constexpr int spectrum_type_count = 15;
constexpr int classic_type_count = 12;  // types 0..11, those of the Open dialog of old

struct SpectrumType {
  const char* name;          // command-line and configuration name; nullptr for M2D
  const char* dialog_entry;  // extension, a blank, and the description (Open dialog)
  int header_page;           // information page drawn for this type
};

// The table of the spectrum types, indexed by SpectrumTypeIndex. Every type but
// 11 (M2D) has a name.
const std::array<SpectrumType, spectrum_type_count>& spectrum_types();

// True when the type has a command-line and configuration name.
bool has_type_name(int type);

// Index of the type whose name equals `name` without regard to case, or -1.
int find_type_by_name(const std::string& name);

struct Spectrum {
  std::vector<std::uint32_t> counts = std::vector<std::uint32_t>(max_channels, 0);
  int channels = default_channels;  // channels in use; one half's length with the dual option
  bool dual = false;                // counts hold a corrected and an uncorrected half
  int selected_half = 1;            // 1 corrected, 0 uncorrected (dual option only)
  int type = type_s100;             // type of the last file read
  std::string path;                 // full path of the spectrum file
  std::string display_name = "a.aaa";  // file name without path
  std::string title;                // one-line description from the header page
  bool has_header = false;          // a reader has made a header block
  SpectrumHeader header;            // common first 128 bytes of the header block
  std::vector<std::uint8_t> format_header;  // the format's own part, after byte 128
  RoiTable rois;
};

// Makes `s` the state of a freshly started program: counts zero, ROI table empty,
// 4096 channels (2048 with the dual option).
void reset_spectrum(Spectrum& s, bool dual_option, int type);

// Count of `channel` (counted from 0) of the selected half; 0 outside 0..16383.
// Inline: the peak search and the fit read every channel of a region this way.
inline std::uint32_t channel_count(const Spectrum& s, int channel) {
  long n = channel;
  if (s.dual && s.selected_half == 0) n += s.channels;
  if (n < 0 || n >= max_channels || n >= static_cast<long>(s.counts.size())) return 0;
  return s.counts[static_cast<std::size_t>(n)];
}

// The four statistics lines shown below a header page: length, sum, max, min.
std::array<std::string, 4> spectrum_statistics(const Spectrum& s);

// Dual-option commands: 1 "Corrected", 2 "Uncorrected", 0 "Off". Returns true when
// the channel count changed, so that the view resets its display range to the
// whole (half) spectrum.
bool set_dual_mode(Spectrum& s, int mode);

}  // namespace spectrum
