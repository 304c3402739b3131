/*
 * Turns an N42 XML document into a list of spectra and loads a chosen one into a ParsedSpectrum.
 * The listing and the parser both load the document and number the spectra through the same
 * search, so a line's position in the list is the record to ask for. Counts are expanded and
 * checked before any of them reach the output. Times, title and instrument may come from enclosing
 * elements, so those lookups climb from the Spectrum towards the root. The energy calibration has
 * to be settled before the widths, because FWHM points in keV can be turned into channels only
 * through it.
 */
#include "spectrum/read_n42.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/text_lines.h"
#include "spectrum/text_format_part.h"

namespace spectrum {

namespace {

// The element name without its namespace prefix.
const char* local_name(const pugi::xml_node& n) {
  // "n42:Spectrum" gives "Spectrum". The result points into the document's own name string, so it
  // is valid only as long as the document is.
  const char* name = n.name();
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}
bool is(const pugi::xml_node& n, const char* name) { return std::strcmp(local_name(n), name) == 0; }

// Looks at direct children only. An empty node has no children and an empty text, so calls can be
// nested without testing each step.
pugi::xml_node child(const pugi::xml_node& n, const char* name) {
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_element && is(c, name)) return c;
  return {};
}

// The first of the named children of `n` or, failing that, of its ancestors.
pugi::xml_node inherited(pugi::xml_node n, const char* name) {
  // The search starts at the node itself, so a value on the Spectrum wins over one on its
  // measurement.
  for (; n; n = n.parent())
    if (pugi::xml_node c = child(n, name)) return c;
  return {};
}

std::string text_of(const pugi::xml_node& n) { return platform::trim(n.child_value()); }

// A missing attribute gives "" and not a null pointer, which lets callers compare or dereference
// the result directly; absent and empty look the same to them.
const char* attribute(const pugi::xml_node& n, const char* name) {
  for (pugi::xml_attribute a : n.attributes()) {
    const char* colon = std::strrchr(a.name(), ':');
    if (std::strcmp(colon ? colon + 1 : a.name(), name) == 0) return a.value();
  }
  return "";
}

// Appends in document order, a match before the matches nested inside it. Record numbers rest on
// this order.
void find_all(const pugi::xml_node& n, const char* name, std::vector<pugi::xml_node>& out) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    if (is(c, name)) out.push_back(c);
    find_all(c, name, out);
  }
}

pugi::xml_node find_by_id(const pugi::xml_node& root, const char* name, const char* id) {
  std::vector<pugi::xml_node> all;
  find_all(root, name, all);
  for (const pugi::xml_node& n : all)
    if (std::strcmp(attribute(n, "id"), id) == 0) return n;
  return all.size() == 1 && *id == '\0' ? all.front() : pugi::xml_node{};
}

// The spectra of the document: Spectrum elements that hold ChannelData.
std::vector<pugi::xml_node> spectra_of(const pugi::xml_document& doc) {
  // The index in the returned list is the record number, so a change to this filter renumbers the
  // records for the listing and the parser alike.
  std::vector<pugi::xml_node> all, out;
  find_all(doc, "Spectrum", all);
  for (const pugi::xml_node& n : all)
    if (child(n, "ChannelData")) out.push_back(n);
  return out;
}

bool is_n42_root(const pugi::xml_node& root) {
  return root && (is(root, "RadInstrumentData") || is(root, "N42InstrumentData"));
}

// load_buffer works on its own copy of the bytes, so the nodes do not depend on the caller's
// buffer. Well-formed XML with another root element is refused too.
bool load(Bytes xml, pugi::xml_document& doc) {
  const pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto);
  return r && is_n42_root(doc.document_element());
}

// ISO 8601 duration "PnDTnHnMnS" in seconds; false when it is none.
bool parse_duration(const std::string& text, double& seconds) {
  // "PT1H2M3S" gives 3600 + 120 + 3 = 3723. When the result is false, seconds may already hold
  // part of the sum.
  seconds = 0.0;
  const char* p = text.c_str();
  if (*p != 'P') {  // some writers give plain seconds
    char* end = nullptr;
    seconds = std::strtod(p, &end);
    return end != p && *end == '\0' && seconds >= 0.0;
  }
  ++p;
  bool in_time = false, any = false;
  while (*p) {
    if (*p == 'T') {
      in_time = true;
      ++p;
      continue;
    }
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    // Written as a negated comparison so that NaN is refused along with negative values.
    if (end == p || !(v >= 0.0)) return false;
    switch (*end) {
      case 'D': seconds += v * 86400.0; break;
      case 'H': if (!in_time) return false; seconds += v * 3600.0; break;
      // Before the "T" an M would mean months, which have no fixed length, so it is refused.
      case 'M': if (!in_time) return false; seconds += v * 60.0; break;
      case 'S': if (!in_time) return false; seconds += v; break;
      default: return false;
    }
    any = true;
    p = end + 1;
  }
  // "P" or "PT" without any component is no duration.
  return any && std::isfinite(seconds);
}

// "YYYY-MM-DDTHH:MM:SS[.fff][Z|+hh:mm]": a time with a zone becomes the instant
// it names; one without is the local time it reads.
bool parse_start(const std::string& text, std::int32_t& start) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, used = 0;
  double s = 0.0;
  // %n stores how many characters were consumed and does not count towards the six conversions;
  // the zone text starts there.
  if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lf%n", &y, &mo, &d, &h, &mi, &s, &used) != 6) return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || !(s >= 0.0 && s < 61.0)) return false;
  const std::string zone = text.substr(static_cast<std::size_t>(used));
  if (zone.empty()) {
    start = local_seconds(y, mo, d, h, mi, static_cast<int>(s));
    // A result of 0 from local_seconds is treated as no start time.
    return start != 0;
  }
  int offset = 0;
  if (zone != "Z") {
    int zh = 0, zm = 0;
    char sign = 0;
    if (std::sscanf(zone.c_str(), "%c%d:%d", &sign, &zh, &zm) != 3 || (sign != '+' && sign != '-')) return false;
    offset = (sign == '-' ? -1 : 1) * (zh * 3600 + zm * 60);
  }
  std::tm t{};
  t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi, t.tm_sec = static_cast<int>(s);
  // timegm reads the fields as UTC, so the zone's offset is subtracted: 12:00:00+02:00 has offset
  // 7200 and becomes 10:00:00 UTC.
  const long long instant = static_cast<long long>(timegm(&t)) - offset;
  // The start is kept as a signed 32-bit number of seconds, so the range is checked before the
  // narrowing cast.
  if (instant <= 0 || instant > 0x7FFFFFFFLL) return false;
  start = static_cast<std::int32_t>(instant);
  return true;
}

// The counts of a ChannelData element, expanding "CountedZeroes".
bool channel_data(const pugi::xml_node& data, std::vector<double>& counts, std::string& problem) {
  std::vector<double> v;
  if (!parse_numbers(data.child_value(), v, "\n")) {
    problem = "ChannelData holds a value that is not a number";
    return false;
  }
  // The attribute is looked up under two names and compared without regard to case. Any code other
  // than "countedzeroes" leaves the values as plain counts.
  std::string code = platform::to_lower(attribute(data, "compressionCode"));
  if (code.empty()) code = platform::to_lower(attribute(data, "Compression"));
  counts.clear();
  if (code == "countedzeroes") {
    // "5 0 3 7" expands to 5 0 0 0 7: the 0 announces a run and the 3 is its length, not a count.
    // The length must be a whole number that fits in the channels still free, and this is tested
    // before the cast and the insertion.
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (v[k] == 0.0) {
        // Compared as reals: the count of zeros may be any number the text holds.
        if (k + 1 >= v.size() || v[k + 1] < 0 || v[k + 1] != std::floor(v[k + 1]) ||
            v[k + 1] > static_cast<double>(model::max_channels) - static_cast<double>(counts.size())) {
          problem = "ChannelData's counted zeroes do not add up";
          return false;
        }
        counts.insert(counts.end(), static_cast<std::size_t>(v[k + 1]), 0.0);
        // Steps over the run length so that it is not read as a count.
        ++k;
      } else {
        counts.push_back(v[k]);
      }
    }
  } else {
    counts = std::move(v);
  }
  if (counts.empty()) {
    problem = "ChannelData is empty";
    return false;
  }
  // The check inside the loop bounds only runs of zeros; single counts and uncompressed data can
  // still go past the limit. parse_n42 indexes its output by this size, so the test must come
  // before it.
  if (counts.size() > static_cast<std::size_t>(model::max_channels)) {
    problem = "more than 16384 channels";
    return false;
  }
  if (std::any_of(counts.begin(), counts.end(), [](double c) { return c < 0.0; })) {
    problem = "ChannelData holds a negative count";
    return false;
  }
  return true;
}

// Energy coefficients E = c0 + c1*ch + c2*ch^2 of a spectrum.
std::vector<double> energy_coefficients(const pugi::xml_document& doc, const pugi::xml_node& spectrum) {
  std::vector<double> c;
  // A reference that resolves settles the matter, even if its coefficients cannot be used.
  // Otherwise the nearest enclosing energy Calibration is taken. The result may hold fewer than
  // two values, which the caller has to check.
  const char* ref = attribute(spectrum, "energyCalibrationReference");
  pugi::xml_node cal = *ref ? find_by_id(doc, "EnergyCalibration", ref) : pugi::xml_node{};
  if (cal) {
    (void)parse_numbers(text_of(child(cal, "CoefficientValues")), c);
    return c;
  }
  // 2006: <Calibration Type="Energy"><Equation><Coefficients>.
  for (pugi::xml_node n = spectrum; n; n = n.parent())
    for (pugi::xml_node k : n.children())
      if (is(k, "Calibration") && platform::to_lower(attribute(k, "Type")) == "energy") {
        (void)parse_numbers(text_of(child(child(k, "Equation"), "Coefficients")), c);
        return c;
      }
  return c;
}

// (energy keV, FWHM keV) points of a spectrum's width calibration.
std::vector<std::pair<double, double>> fwhm_points(const pugi::xml_document& doc, const pugi::xml_node& spectrum) {
  std::vector<std::pair<double, double>> points;
  const char* ref = attribute(spectrum, "FWHMCalibrationReference");
  // Unlike the energy lookup, a reference that finds nothing ends here with no points and does not
  // fall back to Calibration elements.
  if (*ref) {
    if (pugi::xml_node cal = find_by_id(doc, "FWHMCalibration", ref)) {
      std::vector<double> e, w;
      if (parse_numbers(text_of(child(cal, "EnergyValues")), e) && parse_numbers(text_of(child(cal, "FWHMValues")), w))
        for (std::size_t k = 0; k < e.size() && k < w.size(); ++k) points.push_back({e[k], w[k]});
    }
    return points;
  }
  for (pugi::xml_node n = spectrum; n; n = n.parent())
    for (pugi::xml_node k : n.children())
      if (is(k, "Calibration") && platform::to_lower(attribute(k, "Type")) == "fwhm") {
        if (pugi::xml_node array = child(k, "ArrayXY"))
          for (pugi::xml_node p : array.children())
            if (is(p, "PointXY")) {
              std::vector<double> x, y;
              if (parse_numbers(text_of(child(p, "X")), x) && parse_numbers(text_of(child(p, "Y")), y) &&
                  x.size() == 1 && y.size() == 1)
                points.push_back({x[0], y[0]});
            }
        return points;
      }
  return points;
}

// This and slope_at, its derivative, need at least two coefficients; the third is optional.
double energy_at(const std::vector<double>& c, double ch) {
  return c[0] + c[1] * ch + (c.size() > 2 ? c[2] * ch * ch : 0.0);
}
double slope_at(const std::vector<double>& c, double ch) { return c[1] + (c.size() > 2 ? 2.0 * c[2] * ch : 0.0); }

// The channel of an energy, by Newton's method from the linear estimate.
double channel_of(const std::vector<double>& c, double e) {
  // Needs a nonzero c[1]. With c = {0, 1, 0.001} and e = 110 the estimate 110 moves to about
  // 100.08 and then settles at 100. There is no convergence test, so the caller has to reject a
  // result that is not finite.
  double ch = (e - c[0]) / c[1];
  for (int k = 0; k < 20; ++k) ch -= (energy_at(c, ch) - e) / slope_at(c, ch);
  return ch;
}

std::string title_of(const pugi::xml_node& spectrum) {
  // The nearest non-empty remark wins; at each level only the first Remark is looked at.
  for (pugi::xml_node n = spectrum; n; n = n.parent())
    if (pugi::xml_node r = child(n, "Remark")) {
      const std::string t = text_of(r);
      if (!t.empty()) return t;
    }
  if (pugi::xml_node info = inherited(spectrum, "RadInstrumentInformation"))
    if (pugi::xml_node r = child(info, "Remark")) return text_of(r);
  return "";
}

std::string instrument_of(const pugi::xml_node& spectrum) {
  pugi::xml_node info = inherited(spectrum, "RadInstrumentInformation");
  if (!info) info = inherited(spectrum, "InstrumentInformation");
  if (!info) return "";
  std::string text;
  // Whichever of these names are present are joined with a space, manufacturer before model;
  // "unknown" counts as absent.
  for (const char* key : {"RadInstrumentManufacturerName", "RadInstrumentModelName", "Manufacturer", "InstrumentModel"}) {
    const std::string v = text_of(child(info, key));
    if (v.empty() || v == "unknown") continue;
    if (!text.empty()) text += " ";
    text += v;
  }
  return text;
}

}  // namespace

bool looks_like_n42(Bytes xml) {
  // A cheap text search of the first 2048 bytes without parsing. A match does not prove the
  // document is valid; load decides that.
  const std::string head(xml.begin(), xml.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(xml.size(), 2048)));
  return head.find("RadInstrumentData") != std::string::npos || head.find("N42InstrumentData") != std::string::npos;
}

std::vector<std::string> n42_record_lines(Bytes xml) {
  pugi::xml_document doc;
  std::vector<std::string> lines;
  if (!load(xml, doc)) return lines;
  int k = 0;
  for (const pugi::xml_node& s : spectra_of(doc)) {
    ++k;
    double live = 0.0;
    (void)parse_duration(text_of(child(s, "LiveTimeDuration")).empty() ? text_of(child(s, "LiveTime"))
                                                                       : text_of(child(s, "LiveTimeDuration")),
                         live);
    std::string id = attribute(s, "id");
    if (id.empty()) id = attribute(s, "Type");
    char line[96];
    // The id is padded and cut to 20 characters to keep the columns aligned, and snprintf bounds
    // the line however large the live time is.
    std::snprintf(line, sizeof line, "%2d %-20.20s Live=%.0f sec", k, id.c_str(), live);
    lines.push_back(line);
  }
  return lines;
}

ReadStatus parse_n42(Bytes xml, int record, const std::string&, ParsedSpectrum& out) {
  pugi::xml_document doc;
  if (!load(xml, doc)) return ReadStatus::not_readable;
  const std::vector<pugi::xml_node> spectra = spectra_of(doc);
  if (spectra.empty()) {
    out.problem = "the document holds no spectrum with ChannelData";
    return ReadStatus::malformed;
  }
  if (record < 0 || record >= static_cast<int>(spectra.size())) {
    out.problem = "the document has no spectrum " + std::to_string(record + 1);
    return ReadStatus::malformed;
  }
  const pugi::xml_node s = spectra[static_cast<std::size_t>(record)];
  std::vector<double> counts;
  if (!channel_data(child(s, "ChannelData"), counts, out.problem)) return ReadStatus::malformed;

  // Clears counts left beyond the last channel of this spectrum.
  std::fill(out.counts.begin(), out.counts.end(), 0u);
  // Fractional counts are rounded to the nearest integer, halves upwards: 2.5 becomes 3.
  for (std::size_t k = 0; k < counts.size(); ++k) out.counts[k] = count_from_real(std::floor(counts[k] + 0.5));
  out.channels = static_cast<int>(counts.size());
  out.channels_provided = out.channels;

  TextFormatPart part;
  part.variant = is(doc.document_element(), "RadInstrumentData") ? "N42 2011" : "N42 2006";
  part.record = record + 1;
  part.records = static_cast<int>(spectra.size());
  part.title = title_of(s);
  part.remark = instrument_of(s);
  out.header.set_segment(0);
  out.header.set_tag_number(record + 1);
  // The header takes at most 26 characters; the format part keeps the full title.
  out.header.set_title(part.title.empty() ? "N42 spectrum" : part.title.substr(0, 26));
  out.header.set_calibration_order(0);

  double live = 0.0, real = 0.0;
  // Live time is read from the spectrum itself, while real time and start may be inherited from an
  // enclosing element.
  const pugi::xml_node live_node = child(s, "LiveTimeDuration") ? child(s, "LiveTimeDuration") : child(s, "LiveTime");
  pugi::xml_node real_node = inherited(s, "RealTimeDuration");
  if (!real_node) real_node = inherited(s, "RealTime");
  // The header holds hundredths of a second, so 905.42 s is stored as 90542; adding 0.5 before
  // floor absorbs the error of the binary fraction. Text that is no duration leaves the field
  // untouched.
  if (parse_duration(text_of(live_node), live)) out.header.set_live_time_cs(int32_from_real(std::floor(live * 100.0 + 0.5)));
  if (parse_duration(text_of(real_node), real)) out.header.set_true_time_cs(int32_from_real(std::floor(real * 100.0 + 0.5)));
  pugi::xml_node start_node = inherited(s, "StartDateTime");
  if (!start_node) start_node = inherited(s, "StartTime");
  std::int32_t start = 0;
  if (parse_start(text_of(start_node), start)) out.header.set_start_time(start);

  const std::vector<double> c = energy_coefficients(doc, s);
  // These conditions protect the code below, which reads c[0] and c[1] and divides by c[1].
  // Without a usable calibration the FWHM points are not read at all.
  const bool calibrated = c.size() >= 2 && std::isfinite(c[0]) && std::isfinite(c[1]) && std::fabs(c[1]) > 1e-9 &&
                          (c.size() < 3 || std::isfinite(c[2]));
  if (calibrated) {
    const double e2 = c.size() >= 3 ? c[2] : 0.0;
    out.header.set_energy_offset(static_cast<float>(c[0]));
    out.header.set_energy_gain(static_cast<float>(c[1]));
    out.header.set_energy_e2(static_cast<float>(e2));
    out.header.set_energy_unit("keV");
    out.header.set_calibration_order(e2 != 0.0 ? 2 : 0);
    // The FWHM points in channels: FWHM(keV) over the slope dE/dch there.
    std::vector<std::pair<double, double>> ch_points;
    for (const auto& [e, w] : fwhm_points(doc, s)) {
      if (!(e > 0.0 && w > 0.0)) continue;
      const double ch = channel_of(c, e);
      const double slope = slope_at(c, ch);
      // A width of 1.5 keV where the slope is 0.5 keV per channel is 3 channels. The test also
      // drops points for which Newton's method found no finite channel.
      if (std::isfinite(ch) && slope > 0.0) ch_points.push_back({ch, w / slope});
    }
    if (ch_points.size() == 1) {
      // A single point gives a constant width.
      part.width = {ch_points[0].second, 0.0, 0.0};
      part.has_width = true;
    } else if (ch_points.size() >= 2) {
      // The width is a straight line through the first and last points in document order; those
      // between do not affect it. Points (100, 3) and (1100, 5) give slope 0.002 and intercept
      // 2.8.
      const auto& a = ch_points.front();
      const auto& b = ch_points.back();
      // Two points on the same channel define no line and would divide by zero.
      if (b.first != a.first) {
        const double slope = (b.second - a.second) / (b.first - a.first);
        part.width = {a.second - slope * a.first, slope, 0.0};
        part.has_width = true;
      }
    }
  }
  // Serialized last, once the width fields have been filled in.
  out.format_header = part.bytes();
  return ReadStatus::read;
}

}  // namespace spectrum
