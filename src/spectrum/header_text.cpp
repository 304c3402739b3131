/*
 * Builds the text page that describes a loaded spectrum and derives the calibration its file
 * carries. header_page picks a page routine by spectrum type; the routine sets the title in
 * HeaderPage and sends lines to a PageBuilder, which works out their spacing. Statistics, if
 * wanted, follow, and the lines are then moved into the page. Separately, file_calibration reads
 * the calibration from the header or the stored format bytes, and hand_over_calibration turns it
 * into the two-point form of the energy and width calibrations. Both halves use part_of, so a
 * spectrum without stored bytes reads as zeros.
 */
#include "spectrum/header_text.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/byte_order.h"
#include "spectrum/read_accuspec.h"
#include "spectrum/read_chn.h"
#include "spectrum/read_genie.h"
#include "spectrum/read_common.h"
#include "spectrum/read_m2d.h"
#include "spectrum/read_multiadc.h"
#include "spectrum/read_nucleus.h"
#include "spectrum/read_sampo.h"
#include "spectrum/read_silena.h"
#include "spectrum/read_trelm.h"
#include "spectrum/text_format_part.h"

namespace spectrum {

namespace {

// Output beyond 255 characters is cut. The arguments go to a C variadic function, so a std::string
// must be passed as c_str() and each type must match its conversion.
template <typename... Args>
std::string format(const char* f, Args... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, f, args...);
  return buffer;
}

// A gain of 0 or exactly 1 counts as no calibration, so a file that states 1 keV per channel shows
// "NO ENERGY" too.
bool is_calibrated(double gain) { return gain != 0.0 && gain != 1.0; }

// Collects the lines of a page with the spacing rules of the panel.
class PageBuilder {
 public:
  void line(const std::string& text, bool centred = false) { add(text, page_line_dy, centred); }
  void heading(const std::string& text) { add(text, page_heading_dy, false); }
  void wrapped(const std::string& text, std::size_t max_chars, bool centred = false) {
    const std::vector<std::string> lines = wrap_text(text, max_chars);
    for (const std::string& l : lines) line(l, centred);
    // The gap is not added here but kept for whatever line comes next, so a wrapped block stands
    // apart from its successor. An empty text adds no line and no gap.
    if (!lines.empty()) extra_ = page_wrap_gap;
  }
  void collected_at(std::int32_t start) {
    heading("COLLECTED AT");
    line(page_time(start));
    line(page_date(start));
  }
  void elapsed(double live_s, double true_s, const char* true_label = "True") {
    heading(" ELAPSED TIME");
    line(format("Live=%.0f sec", live_s));
    line(format("%s=%.0f sec", true_label, true_s));
  }
  // The energy calibration the common header holds (S100, Genie-PC), and no width.
  void header_calibration(const model::SpectrumHeader& h) {
    heading("CALIBRATION:");
    if (is_calibrated(h.energy_gain())) {
      line("ENERGY");
      line(format("Unit: %5s", h.energy_unit().c_str()));
      line(format("E0: %8.4f", h.energy_offset()));
      line(format("E1: %8.4f", h.energy_gain()));
      if (h.calibration_order() == 2) line(format("E2: %8.6f", h.energy_e2()));
    } else {
      line("NO ENERGY");
    }
    line("NO WIDTH");
  }
  void no_calibration() {
    heading("CALIBRATION:");
    line("NO ENERGY");
    line("NO WIDTH");
  }
  // The first statistics line gets the larger role of a first line even when the page above is
  // filled, which sets the block apart.
  void statistics(const model::Spectrum& s) {
    bool first = true;
    for (const std::string& l : spectrum_statistics(s)) {
      add(l, first ? page_first_dy : page_line_dy, false);
      first = false;
    }
  }
  // Moves the lines out, so call it once, after the last line has been added.
  std::vector<PageLine> take() { return std::move(lines_); }

 private:
  // All lines pass through here. The first on a page gets page_first_dy whatever its caller asked
  // for, and a gap left by wrapped is spent once and then cleared.
  void add(const std::string& text, int dy, bool centred) {
    if (lines_.empty()) dy = page_first_dy;
    lines_.push_back({text, dy + extra_, centred});
    extra_ = 0;
  }
  std::vector<PageLine> lines_;
  int extra_ = 0;
};

// When fewer than size bytes were stored, a static block of zeros stands in, so the page routines
// can read their offsets without checks: numbers come out as 0 and a zero gain shows as no
// calibration. The sizes passed must not exceed the 2048 bytes of that block.
const std::uint8_t* part_of(const model::Spectrum& s, std::size_t size) {
  static const std::uint8_t zeros[2048] = {};
  return s.format_header.size() >= size ? s.format_header.data() : zeros;
}

// Sample or detector description of a CHN trailer: its stored length (at most 63),
// cut at the first zero byte.
std::string chn_description(const std::uint8_t* trailer, std::size_t length_at) {
  // The length byte comes from the file and can be as high as 255; a stored 200 is read as 63,
  // which keeps the text within its field.
  const std::size_t length = std::min<std::size_t>(trailer[length_at], 63);
  return printable(fixed_text(trailer + length_at + 1, length));
}

std::string cut(const std::string& text, std::size_t n) { return text.substr(0, std::min(n, text.size())); }

// An unknown mode gives an empty text, which s100_page still adds as a line, so the lines below
// keep their places.
const char* mode_text(int mode) {
  switch (mode) {
    case model::mode_pha_minus: return "MCA Mode: PHA-";
    case model::mode_pha_plus: return "MCA Mode: PHA+";
    case model::mode_pha_minus_mr: return "Mode: PHA-M/R";
    case model::mode_pha_plus_mr: return "Mode: PHA+M/R";
    case model::mode_mcsr_minus: return "MCA Mode: MCSR-";
    case model::mode_mcsr_plus: return "MCA Mode: MCSR+";
    default: return "";
  }
}

void s100_page(const model::Spectrum& s, PageBuilder& p, HeaderPage& page) {
  const model::SpectrumHeader& h = s.header;
  page.title = h.title();
  p.wrapped(page.title, 26);
  p.line(format("   MCA #%d", h.mca_number()));
  // The cast shows the tag as a signed 16-bit number: 65535 appears as -1.
  p.line(format("Tag No=%d", static_cast<std::int16_t>(h.tag_number())));
  p.line(mode_text(h.acquisition_mode()));
  p.collected_at(h.start_time());
  // The header keeps times in hundredths of a second, so 30000 is shown as 300 sec.
  p.elapsed(h.live_time_cs() / 100.0, h.true_time_cs() / 100.0);
  p.header_calibration(h);
}

void accuspec_page(const model::Spectrum& s, PageBuilder& p, HeaderPage& page) {
  using namespace accuspec;
  // Title and both calibrations are read from the stored file header, while the times and the
  // start come from the common header.
  const std::uint8_t* part = part_of(s, accuspec_part_size);
  page.title = fixed_text(part + title, 64);
  p.wrapped(page.title, 64);
  p.elapsed(s.header.live_time_cs() / 100.0, s.header.true_time_cs() / 100.0);
  p.collected_at(s.header.start_time());
  p.heading("CALIBRATION:");
  if (is_calibrated(platform::f32le(part, e1))) {
    p.line("ENERGY");
    p.line(format("E0: %8.4f", platform::f32le(part, e0)));
    p.line(format("E1: %8.4f", platform::f32le(part, e1)));
    p.line(format("E2: %8.6f", platform::f32le(part, e2)));
  } else {
    p.line("NO ENERGY");
  }
  // This width follows the square root of the energy and is in keV, unlike the CHN width, which is
  // linear in the channel. The two sets of A and B cannot be exchanged.
  if (is_calibrated(platform::f32le(part, width_b))) {
    p.line("WIDTH");
    p.line("Unit: keV");
    p.line(format("A: %8.4f", platform::f32le(part, width_a)));
    p.line(format("B: %8.4f", platform::f32le(part, width_b)));
    p.line(" W=A+B*SQRT(E)");
  } else {
    p.line("NO WIDTH");
  }
}

void chn_page(const model::Spectrum& s, PageBuilder& p, HeaderPage& page) {
  using namespace chn_trailer;
  const std::uint8_t* part = part_of(s, chn_part_size);
  const std::uint8_t* trailer = part + chn_trailer_at;
  const std::string sample = chn_description(trailer, sample_length);
  const std::string detector = chn_description(trailer, detector_length);
  // The title joins both descriptions with a line break, even when one is empty; on the page they
  // are wrapped separately, with the detector under its own label if it has text.
  page.title = sample + "\n" + detector;
  p.wrapped(sample, sample.size());
  if (!detector.empty()) {
    p.line("DETECTOR:");
    p.wrapped(detector, detector.size());
  }
  // CHN files count time in ticks of 1/50 second, live time at offset 12 and true time at 8. A
  // stored 15000 gives 300 sec.
  p.elapsed(platform::u32le(part, 12) / 50.0, platform::u32le(part, 8) / 50.0);
  p.collected_at(s.header.start_time());
  p.heading("CALIBRATION:");
  if (is_calibrated(platform::f32le(trailer, e1))) {
    p.line("ENERGY");
    p.line(format("E0: %8.4f", platform::f32le(trailer, e0)));
    p.line(format("E1: %8.4f", platform::f32le(trailer, e1)));
  } else {
    p.line("NO ENERGY");
  }
  if (is_calibrated(platform::f32le(trailer, width_b))) {
    p.line("WIDTH");
    p.line("Unit: ch");
    p.line(format("A: %8.6f", platform::f32le(trailer, width_a)));
    p.line(format("B: %8.6f", platform::f32le(trailer, width_b)));
    p.line("   W=A+B*pos");
  } else {
    p.line("NO WIDTH");
  }
}

void sampo_page(const model::Spectrum& s, PageBuilder& p, HeaderPage& page) {
  const std::uint8_t* part = part_of(s, sampo_part_size);
  page.title = fixed_text(part + sampo::text, sampo::text_width);
  p.wrapped(page.title, 80);
  // The times are stored as floats in hundredths of a second, hence f32le rather than an integer
  // read.
  p.elapsed(platform::f32le(part, sampo::part_live) / 100.0, platform::f32le(part, sampo::part_real) / 100.0);
  p.collected_at(s.header.start_time());
  p.no_calibration();
}

void plain_page(const model::Spectrum& s, PageBuilder& p, HeaderPage& page) {
  page.title = s.header.title();
  p.wrapped(page.title, 26);
  p.no_calibration();
}

// Genie-PC: the plain page while the converter gave no header, else the title,
// times, start and the energy calibration the file records.
void genie_page(const model::Spectrum& s, PageBuilder& p, HeaderPage& page) {
  // A part that is too short means there is no header to show. The check comes before fixed_text,
  // which is told to read genie_part_size bytes.
  if (s.format_header.size() < genie_part_size) return plain_page(s, p, page);
  const model::SpectrumHeader& h = s.header;
  page.title = fixed_text(s.format_header.data(), genie_part_size);
  if (page.title.empty()) page.title = h.title();  // "Genie-PC spectrum"
  p.wrapped(page.title, genie_part_size);
  p.elapsed(h.live_time_cs() / 100.0, h.true_time_cs() / 100.0);
  // A start of 0 means that none is known; without the test the page would show the epoch as the
  // date.
  if (h.start_time() != 0) p.collected_at(h.start_time());
  p.header_calibration(h);
}

// Text SPE, N42 and CSV: title, remark, record, times, start and both
// calibrations, as far as the file gave them.
void text_format_page(const model::Spectrum& s, PageBuilder& p, HeaderPage& page) {
  const model::SpectrumHeader& h = s.header;
  const TextFormatPart part = TextFormatPart::from(s.format_header);
  page.title = part.title.empty() ? h.title() : part.title;
  // Title and remark are cut so that the page keeps its statistics in the panel.
  p.wrapped(page.title, 45);
  if (!part.remark.empty()) p.wrapped(part.remark, 30);
  if (part.records > 1) p.line(format("Spectrum %d of %d", part.record, part.records));
  if (h.live_time_cs() != 0 || h.true_time_cs() != 0) p.elapsed(h.live_time_cs() / 100.0, h.true_time_cs() / 100.0);
  if (h.start_time() != 0) p.collected_at(h.start_time());
  p.heading("CALIBRATION:");
  if (is_calibrated(h.energy_gain())) {
    p.line("ENERGY");
    p.line(format("E0: %8.4f", h.energy_offset()));
    p.line(format("E1: %8.4f", h.energy_gain()));
    // The quadratic term is often tiny: 1.5e-7 would print as 0.000000 with six decimals, so it is
    // shown with an exponent. The width's C below is handled alike.
    if (h.calibration_order() == 2) p.line(format("E2:%10.3e", h.energy_e2()));
  } else {
    p.line("NO ENERGY");
  }
  if (part.has_width) {
    p.line("WIDTH (ch)");
    p.line(format("A: %8.4f", part.width[0]));
    p.line(format("B: %8.6f", part.width[1]));
    if (part.width[2] != 0.0) p.line(format("C:%10.3e", part.width[2]));
  } else {
    p.line("NO WIDTH");
  }
}

void nucleus_page(const model::Spectrum& s, PageBuilder& p, HeaderPage& page) {
  const std::uint8_t* part = part_of(s, nucleus_part_size);
  page.name_left = true;
  page.title = fixed_text(part + nucleus_title, nucleus_title_width);
  // 15 characters are one wrap width, so this title takes a single line at most.
  p.wrapped(page.title, 15);
  p.no_calibration();
}

void silena_page(const model::Spectrum& s, PageBuilder& p, HeaderPage& page) {
  using namespace silena;
  const std::uint8_t* part = part_of(s, silena_part_size);
  page.title = fixed_text(part + title, title_width);
  p.wrapped(page.title, 40);
  p.heading("SAMPLE DATE");
  p.line(fixed_text(part + sample_date, 10));
  p.line(fixed_text(part + sample_time, 8));
  p.heading("MEASURE DATE");
  p.line(fixed_text(part + measure_date, 10));
  p.line(fixed_text(part + measure_time, 8));
  p.elapsed(s.header.live_time_cs() / 100.0, s.header.true_time_cs() / 100.0, "Real");
  p.heading("CALIBRATION:");
  // The gain is fetched through silena_e1 from the stored bytes, as file_calibration does, so page
  // and calibration agree. This page has no width section.
  const double gain = silena_e1(s.format_header);
  if (is_calibrated(gain)) {
    p.line("ENERGY");
    p.line(format("E0: %8.4f", silena_e0(s.format_header)));
    p.line(format("E1: %8.4f", gain));
  } else {
    p.line("NO ENERGY");
  }
}

void trelm_page(const model::Spectrum& s, PageBuilder& p, HeaderPage& page) {
  using namespace trelm;
  const std::uint8_t* part = part_of(s, trelm_record_header);
  const unsigned run = platform::u16le(part, irun);
  const std::string record_title = fixed_text(part + title, title_width);
  const std::string energy_text = fixed_text(part + energy, field_width);
  const std::string angle_text = fixed_text(part + angle, field_width);
  const std::string monitor_text = fixed_text(part + monitor, field_width);
  // The title keeps the energy, angle and monitor fields as the file spells them, while the lines
  // below show the numbers leading_real reads from them. The precisions bound each field's share
  // of the title.
  page.title = format("IRUN=%6u\n%.40s%.6sMEV %.6sDEG %.6sK MONITOR", run, record_title.c_str(), energy_text.c_str(),
                      angle_text.c_str(), monitor_text.c_str());
  p.wrapped(record_title, 40);
  p.line(format("IRUN= %d", static_cast<int>(run)));
  p.line("NEUTRON ENERGY:");
  p.line(format("%6g MeV", leading_real(energy_text)));
  p.line("ANGULAR POS. :");
  p.line(format("%6g Deg", leading_real(angle_text)));
  p.line(format("MONITOR:%-g k", leading_real(monitor_text)));
  p.no_calibration();
}

void multiadc_page(const model::Spectrum& s, PageBuilder& p, HeaderPage& page) {
  using namespace multiadc;
  const std::uint8_t* part = part_of(s, multiadc_part_size);
  // The stored part holds two areas: title, MCA number and channel count are read relative to rec,
  // but tag, mode and times relative to part. Mixing the bases reads the wrong bytes.
  const std::uint8_t* rec = part + multiadc_record_in_part;
  page.drawn_when_paging = false;
  page.title = fixed_text(rec + title, title_width);
  p.wrapped(page.title, 64, true);
  p.line(format("MCA #%d", platform::i16le(rec, mca)), true);
  p.line(format("Tag No=%d", platform::i32le(part, tag)));
  p.line(platform::i16le(part, mode) == model::mode_pha_plus ? "MCA Mode: PHA+" : "");
  const std::int32_t true_time = platform::i32le(part, real);
  // A true time of 0 drops both the start and the elapsed block.
  if (true_time != 0) {
    p.collected_at(s.header.start_time());
    p.elapsed(platform::i32le(part, live) / 100.0, true_time / 100.0);  // stored in hundredths
  }
  // Shown in units of 1024 channels, after limit_channels has bounded the stored count: 8192
  // becomes 8k.
  p.line(format("Length= %dk", limit_channels(platform::u16le(rec, channels)) / 1024));
}

void m2d_page(const model::Spectrum& s, PageBuilder& p, HeaderPage& page) {
  using namespace m2d;
  const std::uint8_t* part = part_of(s, m2d_header_size);
  page.drawn_when_paging = false;
  page.title = cut(fixed_text(part + description, description_width), 50);
  p.wrapped(page.title, 50);
  p.elapsed(s.header.live_time_cs() / 100.0, s.header.true_time_cs() / 100.0);
  p.collected_at(s.header.start_time());
  // A raw array without the "M2D" header has no counters to show, and its zero-filled part fails
  // this comparison too.
  if (std::memcmp(part + identifier, "M2D", 3) == 0) {
    p.line("COUNTERS");
    for (int k = 0; k < counter_count; ++k)
      p.line(format("%14ld", static_cast<long>(platform::i32le(part, counters + 4 * static_cast<std::size_t>(k)))));
  }
}

}  // namespace

// Cuts the text to max_chars first, then breaks it into lines of at most page_wrap_width
// characters. "Background sample 7" becomes "Background" and "sample 7". Text that is empty or all
// blanks gives no lines.
std::vector<std::string> wrap_text(const std::string& text, std::size_t max_chars) {
  const std::string t = fixed_text(reinterpret_cast<const std::uint8_t*>(text.data()), std::min(max_chars, text.size()));
  const std::size_t width = page_wrap_width;
  std::vector<std::string> lines;
  std::size_t i = 0;
  for (;;) {
    while (i < t.size() && t[i] == ' ') ++i;
    if (i >= t.size()) break;
    std::size_t n = t.size() - i;
    if (n > width) {
      // Break at the last blank within the 15 characters (a blank right after them
      // lets all 15 stay on the line); a longer word is cut at 15.
      n = width;
      // k may start at width because more than width characters remain, so t[i + k] exists. It
      // stops before 0: t[i] is not a blank after the skip, and n stays at least 1, so the loop
      // always advances.
      for (std::size_t k = width; k > 0; --k)
        if (t[i + k] == ' ') {
          n = k;
          break;
        }
    }
    std::string l = t.substr(i, n);
    while (!l.empty() && l.back() == ' ') l.pop_back();
    lines.push_back(l);
    // The blank at the break is not consumed here; the skip at the top of the loop removes it, so
    // the next line starts with a word.
    i += n;
  }
  return lines;
}

std::string page_time(std::int32_t start) {
  const std::tm t = local_time_of(start);
  return format("%.2i:%.2i:%.2i", t.tm_hour, t.tm_min, t.tm_sec);
}

// Month first, then day and year. tm counts months from 0 and years from 1900, hence the two
// additions.
std::string page_date(std::int32_t start) {
  const std::tm t = local_time_of(start);
  return format("%.2i-%.2i-%.4i", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
}

HeaderPage header_page(const model::Spectrum& s, bool statistics) {
  HeaderPage page;
  // The range check guards the table lookup; a type outside the table keeps the default page
  // number.
  if (s.type >= 0 && s.type < model::spectrum_type_count) page.number = model::spectrum_types()[s.type].header_page;
  PageBuilder p;
  switch (s.type) {
    case model::type_s100: s100_page(s, p, page); break;
    case model::type_accuspec: accuspec_page(s, p, page); break;
    case model::type_ortec:
    case model::type_seiko: chn_page(s, p, page); break;
    case model::type_sampo90: sampo_page(s, p, page); break;
    case model::type_geniepc: genie_page(s, p, page); break;
    case model::type_ascii: plain_page(s, p, page); break;
    case model::type_nucleus: nucleus_page(s, p, page); break;
    case model::type_silena: silena_page(s, p, page); break;
    case model::type_trelm: trelm_page(s, p, page); break;
    case model::type_multiadc: multiadc_page(s, p, page); break;
    case model::type_m2d: m2d_page(s, p, page); break;
    case model::type_spe_text:
    case model::type_n42:
    case model::type_csv: text_format_page(s, p, page); break;
    // A type without a page routine adds no lines, so any statistics start the page.
    default: break;
  }
  if (statistics) p.statistics(s);
  page.lines = p.take();
  // Cut last, because the page routines have by then wrapped their lines from the full title.
  page.title = cut(page.title, 80);
  return page;
}

FileCalibration file_calibration(const model::Spectrum& s) {
  FileCalibration c;
  auto from_file = [&](double e0, double e1) {
    c.energy = FileCalibration::Energy::from_file;
    c.e0 = e0;
    // A zero gain becomes 1, since hand_over_calibration divides by it. The offset is still taken
    // over, and shows_energy stays false for a gain of 1.
    c.e1 = e1 == 0.0 ? 1.0 : e1;
    c.shows_energy = is_calibrated(c.e1);
  };
  switch (s.type) {
    case model::type_s100:
      from_file(s.header.energy_offset(), s.header.energy_gain());
      break;
    case model::type_accuspec: {
      const std::uint8_t* part = part_of(s, accuspec_part_size);
      // The AccuSpec width is left out: it is a square-root law in keV, while c.a, c.b and c.c
      // describe a polynomial in channels.
      from_file(platform::f32le(part, accuspec::e0), platform::f32le(part, accuspec::e1));
      break;
    }
    case model::type_ortec:
    case model::type_seiko: {
      const std::uint8_t* trailer = part_of(s, chn_part_size) + chn_trailer_at;
      from_file(platform::f32le(trailer, chn_trailer::e0), platform::f32le(trailer, chn_trailer::e1));
      const double b = platform::f32le(trailer, chn_trailer::width_b);
      if (is_calibrated(b)) {
        c.width = true;
        c.a = platform::f32le(trailer, chn_trailer::width_a);
        c.b = b;
      }
      break;
    }
    case model::type_silena:
      from_file(silena_e0(s.format_header), silena_e1(s.format_header));
      break;
    case model::type_geniepc:
      // Here an uncalibrated gain falls back to one keV per channel and drops the offset, whereas
      // the S100, AccuSpec, CHN and Silena cases pass their offset on even then.
      if (is_calibrated(s.header.energy_gain()))
        from_file(s.header.energy_offset(), s.header.energy_gain());
      else
        c.energy = FileCalibration::Energy::one_kev_per_channel;
      break;
    case model::type_spe_text:
    case model::type_n42:
    case model::type_csv: {
      if (is_calibrated(s.header.energy_gain()))
        from_file(s.header.energy_offset(), s.header.energy_gain());
      else
        c.energy = FileCalibration::Energy::one_kev_per_channel;
      const TextFormatPart part = TextFormatPart::from(s.format_header);
      if (part.has_width) {
        c.width = true;
        c.a = part.width[0];
        c.b = part.width[1];
        c.c = part.width[2];
      }
      break;
    }
    case model::type_nucleus:
    case model::type_ascii:
    case model::type_trelm:
      c.energy = FileCalibration::Energy::one_kev_per_channel;
      break;
    default:
      // Types not listed, such as Sampo90, Multi-ADC and M2D, return c with its default values.
      break;
  }
  return c;
}

// Rewrites the two calibration points in place. width may be null when the caller wants the energy
// alone. When the energy is to be kept, the early return leaves the width untouched as well.
void hand_over_calibration(const model::Spectrum& s, model::EnergyCalibration& energy, model::WidthCalibration* width) {
  const FileCalibration c = file_calibration(s);
  switch (c.energy) {
    case FileCalibration::Energy::kept:
      return;
    case FileCalibration::Energy::one_kev_per_channel: {
      // Puts the points at one and three quarters of the spectrum with energy equal to channel:
      // 4096 channels give 1024 and 3072.
      const int quarter = s.channels / 4;
      energy.c1 = energy.e1 = quarter;
      energy.c2 = energy.e2 = 3 * quarter;
      model::set_energy_points(energy);
      break;
    }
    case FileCalibration::Energy::from_file:
      // The energies of the two points stay and their channels move to where the file's line puts
      // them. With E0 = 10 and E1 = 0.5, a point at 110 keV moves to channel 200.
      // set_energy_points must follow, once both channels are new.
      energy.c1 = (energy.e1 - c.e0) / c.e1;
      energy.c2 = (energy.e2 - c.e0) / c.e1;
      model::set_energy_points(energy);
      // The file is named as the source just when it holds a real gain, not when the gain is 1 or
      // was replaced by 1.
      if (c.shows_energy) energy.source = s.display_name;
      break;
  }
  if (c.width && width != nullptr) {
    // The width points keep their channels and get new widths from A + B*c + C*c*c. With A = 2, B
    // = 0.001 and C = 0, channel 1000 gets width 3. The channels are copied first because the call
    // receives *width itself to change.
    const double c1 = width->c1, c2 = width->c2;
    (void)model::set_width_points(*width, c1, c.a + (c.b + c.c * c1) * c1, c2, c.a + (c.b + c.c * c2) * c2);
    width->source = s.display_name;
  }
}

}  // namespace spectrum
