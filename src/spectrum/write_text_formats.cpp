/*
 * Builds IAEA SPE, N42 and CSV text from the spectrum in memory and writes each through one atomic
 * file writer. Each text builder first calls contents_of, which settles the times, calibrations
 * and title in one place, and then fetches the counts channel by channel. Calibration flags decide
 * which sections, attributes or columns appear, so a missing calibration is left out instead of
 * being written as zeros. The builders share no state and can be called in any order.
 */
#include "spectrum/write_text_formats.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "platform/text_lines.h"
#include "spectrum/file_bytes.h"
#include "spectrum/header_text.h"
#include "spectrum/read_common.h"
#include "spectrum/text_format_part.h"

namespace spectrum {

namespace {


// What every writer takes from the spectrum.
struct Contents {
  // The defaults describe a spectrum without a header: zero times, no start and no calibration.
  int channels = 0;
  double live = 0.0, real = 0.0;  // seconds
  std::int32_t start = 0;         // header start, 0 none
  bool energy = false;
  double e0 = 0.0, e1 = 0.0, e2 = 0.0;
  bool width = false;
  double w0 = 0.0, w1 = 0.0, w2 = 0.0;  // FWHM in channels
  std::string title, remark;
};

// Without a header only the channel count and title are filled in, and the title does not depend
// on the header.
Contents contents_of(const model::Spectrum& s) {
  Contents c;
  c.channels = std::clamp(s.channels, 0, model::max_channels);
  if (s.has_header) {
    c.live = s.header.live_time_cs() / 100.0;
    c.real = s.header.true_time_cs() / 100.0;
    c.start = s.header.start_time();
    const FileCalibration f = file_calibration(s);
    // The energy calibration must both come from the file and be marked as shown; otherwise the
    // flag stays false and the writers omit energies.
    if (f.energy == FileCalibration::Energy::from_file && f.shows_energy) {
      c.energy = true;
      c.e0 = f.e0;
      c.e1 = f.e1;
      // E2 where the header keeps the file's quadratic term: the readers that
      // know one put it there (CHN, AccuSpec, Genie-PC, the text formats); an
      // S100 header is the file's own, whose E2 counts only with order 2.
      const bool header_has_e2 = s.type != model::type_s100 || s.header.calibration_order() == 2;
      // The quadratic term is taken only when the header's gain equals e1 rounded to single
      // precision, so it is not joined to a linear part from another calibration. Otherwise e2
      // stays 0 and the energy is linear.
      if (header_has_e2 && s.header.energy_gain() == static_cast<float>(f.e1) && std::isfinite(s.header.energy_e2()))
        c.e2 = s.header.energy_e2();
    }
    if (f.width) {
      c.width = true;
      c.w0 = f.a, c.w1 = f.b, c.w2 = f.c;
    }
    // Only these types are taken to hold a TextFormatPart in their format header; for others the
    // bytes would be read with the wrong layout.
    if (s.type == model::type_spe_text || s.type == model::type_n42 || s.type == model::type_csv)
      c.remark = TextFormatPart::from(s.format_header).remark;
  }
  // Cuts at the first line feed, since a second line would break the line structure of the SPE
  // text. Without one, find returns npos and substr keeps the whole title.
  c.title = s.title.substr(0, s.title.find('\n'));
  return c;
}

std::tm local_start(std::int32_t start) { return local_time_of(start); }

bool write_text(const std::string& path, const std::string& text) {
  return write_file_atomically(
      path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Reals written so that a single-precision value reads back unchanged.
std::string real(double v) { return platform::formatted("%.9g", v); }

}  // namespace

// Sections follow one another as a $NAME line and its data lines. The title and remark have
// fallbacks built on the display name, while the date, energy and width sections are left out when
// unknown.
std::string spe_text_of(const model::Spectrum& s) {
  const Contents c = contents_of(s);
  std::string t;
  t += "$SPEC_ID:\r\n" + (c.title.empty() ? s.display_name : c.title) + "\r\n";
  t += "$SPEC_REM:\r\n" + (c.remark.empty() ? std::string("Written by Korvalin-PC from ") + s.display_name : c.remark) +
       "\r\n";
  if (c.start != 0) {
    const std::tm m = local_start(c.start);
    t += platform::formatted("$DATE_MEA:\r\n%02d/%02d/%04d %02d:%02d:%02d\r\n", m.tm_mon + 1, m.tm_mday, m.tm_year + 1900,
                 m.tm_hour, m.tm_min, m.tm_sec);
  }
  t += platform::formatted("$MEAS_TIM:\r\n%.2f %.2f\r\n", c.live, c.real);
  // The range gives the first and last channel, both included, so 1024 channels are announced as
  // "0 1023".
  t += platform::formatted("$DATA:\r\n0 %d\r\n", c.channels - 1);
  for (int ch = 0; ch < c.channels; ++ch) t += platform::formatted("%8lu\r\n", static_cast<unsigned long>(channel_count(s, ch)));
  // The region lines are collected apart because their number has to be written before them. The
  // loop ends at the first unused entry, as the table is filled from the front.
  std::string rois;
  int roi_count = 0;
  for (const model::RoiEntry& r : s.rois.entries) {
    if (!r.used()) break;
    rois += platform::formatted("%u %u\r\n", static_cast<unsigned>(r.start), static_cast<unsigned>(r.end));
    ++roi_count;
  }
  t += platform::formatted("$ROI:\r\n%d\r\n", roi_count) + rois;
  if (c.energy) {
    t += "$ENER_FIT:\r\n" + real(c.e0) + " " + real(c.e1) + "\r\n";
    // The energy calibration is given twice: the fit above carries the linear part only, this one
    // adds the quadratic term and the unit.
    t += "$MCA_CAL:\r\n3\r\n" + real(c.e0) + " " + real(c.e1) + " " + real(c.e2) + " keV\r\n";
  }
  if (c.width) t += "$SHAPE_CAL:\r\n3\r\n" + real(c.w0) + " " + real(c.w1) + " " + real(c.w2) + "\r\n";
  return t;
}

// Builds the document as a pugixml tree, saves it to a string and then converts the line ends.
// Setting a text or attribute copies the characters, so the temporary strings passed as c_str()
// need to live only until the end of their statement.
std::string n42_text_of(const model::Spectrum& s) {
  const Contents c = contents_of(s);
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("RadInstrumentData");
  root.append_attribute("xmlns") = "http://physics.nist.gov/N42/2011/N42";
  pugi::xml_node info = root.append_child("RadInstrumentInformation");
  info.append_attribute("id") = "Instrument";
  info.append_child("RadInstrumentManufacturerName").text() = "unknown";
  info.append_child("RadInstrumentModelName").text() = c.remark.empty() ? "unknown" : c.remark.c_str();
  info.append_child("RadInstrumentClassCode").text() = "Other";
  pugi::xml_node det = root.append_child("RadDetectorInformation");
  det.append_attribute("id") = "Detector";
  det.append_child("RadDetectorCategoryCode").text() = "Gamma";
  det.append_child("RadDetectorKindCode").text() = "HPGe";
  if (c.energy) {
    pugi::xml_node cal = root.append_child("EnergyCalibration");
    cal.append_attribute("id") = "EnergyCalibration";
    cal.append_child("CoefficientValues").text() = (real(c.e0) + " " + real(c.e1) + " " + real(c.e2)).c_str();
  }
  // The width calibration as FWHM at two energies, in keV, when both exist.
  const bool width = c.width && c.energy;
  // Both calibrations are needed because the width is kept in channels and must become keV.
  if (width) {
    std::string energies, fwhms;
    // The points lie at a quarter and three quarters of the range, channels 1024 and 3072 for 4096
    // channels.
    for (double ch : {0.25 * c.channels, 0.75 * c.channels}) {
      const double e = c.e0 + (c.e1 + c.e2 * ch) * ch;
      const double slope = c.e1 + 2.0 * c.e2 * ch;
      // The slope dE/dch at the channel turns channels into keV. With e0 = 0, e1 = 0.5, e2 = 0, w0
      // = 2, w1 = 0.001 and w2 = 0, channel 1024 gives energy 512 and a width of 3.024 channels,
      // or 1.512 keV.
      const double w = (c.w0 + (c.w1 + c.w2 * ch) * ch) * slope;
      energies += (energies.empty() ? "" : " ") + real(e);
      fwhms += (fwhms.empty() ? "" : " ") + real(w);
    }
    pugi::xml_node cal = root.append_child("FWHMCalibration");
    cal.append_attribute("id") = "FWHMCalibration";
    cal.append_child("EnergyValues").text() = energies.c_str();
    cal.append_child("FWHMValues").text() = fwhms.c_str();
  }
  pugi::xml_node m = root.append_child("RadMeasurement");
  m.append_attribute("id") = "Measurement";
  if (!c.title.empty()) m.append_child("Remark").text() = c.title.c_str();
  m.append_child("MeasurementClassCode").text() = "Foreground";
  if (c.start != 0) {
    const std::tm t = local_start(c.start);
    m.append_child("StartDateTime").text() = platform::formatted("%04d-%02d-%02dT%02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                                                     t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec)
                                                 .c_str();
  }
  // An ISO 8601 duration held in seconds alone, so one hour is PT3600.00S.
  m.append_child("RealTimeDuration").text() = platform::formatted("PT%.2fS", c.real).c_str();
  pugi::xml_node sp = m.append_child("Spectrum");
  sp.append_attribute("id") = "Spectrum";
  sp.append_attribute("radDetectorInformationReference") = "Detector";
  // The references must match the id values given above, and each is written only under the
  // condition that created its element, so none points to a missing one.
  if (c.energy) sp.append_attribute("energyCalibrationReference") = "EnergyCalibration";
  if (width) sp.append_attribute("FWHMCalibrationReference") = "FWHMCalibration";
  sp.append_child("LiveTimeDuration").text() = platform::formatted("PT%.2fS", c.live).c_str();
  std::string data;
  data.reserve(8 * static_cast<std::size_t>(c.channels));
  for (int ch = 0; ch < c.channels; ++ch) {
    // Channel 0 also starts with a line feed, which puts the numbers on lines of their own, 16 to
    // a line.
    data += ch % 16 == 0 ? "\n" : " ";
    data += std::to_string(channel_count(s, ch));
  }
  data += "\n";
  sp.append_child("ChannelData").text() = data.c_str();
  std::ostringstream out;
  // The declaration is suppressed here because the next statement puts its own in front; otherwise
  // there would be two.
  doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + out.str();
  // CR LF line ends, as every text file the program writes.
  std::string crlf;
  crlf.reserve(xml.size() + xml.size() / 16);
  for (char ch : xml) {
    // A CR goes before each LF, so this step must run once, on the finished text.
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  return crlf;
}

// The same flag selects the heading and the row form, which keeps the columns in step. The energy
// is the quadratic in nested form: e0 = 1, e1 = 0.5 and e2 = 0.0001 give 52 keV at channel 100.
std::string csv_text_of(const model::Spectrum& s) {
  const Contents c = contents_of(s);
  std::string t = c.energy ? "Channel,Energy (keV),Counts\r\n" : "Channel,Counts\r\n";
  for (int ch = 0; ch < c.channels; ++ch) {
    const unsigned long n = channel_count(s, ch);
    if (c.energy)
      t += platform::formatted("%d,%.9g,%lu\r\n", ch, c.e0 + (c.e1 + c.e2 * ch) * ch, n);
    else
      t += platform::formatted("%d,%lu\r\n", ch, n);
  }
  return t;
}

// The three file writers return the result of the atomic write, and the text is complete before
// the path is touched.
bool write_spe_text_file(const std::string& path, const model::Spectrum& s) { return write_text(path, spe_text_of(s)); }
bool write_n42_file(const std::string& path, const model::Spectrum& s) { return write_text(path, n42_text_of(s)); }
bool write_csv_file(const std::string& path, const model::Spectrum& s) { return write_text(path, csv_text_of(s)); }

}  // namespace spectrum
