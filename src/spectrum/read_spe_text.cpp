/*
 * Splits the text into named sections and then looks each one up by name, so the order of the
 * sections in the file does not matter. $DATA is evaluated first and is the only section that can
 * refuse the file; an optional section that is absent or unusable is passed over. Title, remark
 * and width are gathered in a TextFormatPart, which becomes the format header as the last step.
 */
#include "spectrum/read_spe_text.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/text_lines.h"
#include "spectrum/text_format_part.h"

namespace spectrum {

namespace {

using Sections = std::map<std::string, std::vector<std::string>>;

// "$NAME:" (blanks after the colon allowed) gives NAME.
bool section_name(const std::string& line, std::string& name) {
  const std::string t = platform::trim(line);
  // The shortest name line is "$A:". A line with text after the colon is not a name line and stays
  // content of the current section.
  if (t.size() < 3 || t.front() != '$' || t.back() != ':') return false;
  name = t.substr(1, t.size() - 2);
  return !name.empty();
}

// Lines before the first name line belong to no section and are dropped.
Sections split_sections(const std::vector<std::string>& lines) {
  Sections sections;
  std::vector<std::string>* current = nullptr;
  for (const std::string& line : lines) {
    std::string name;
    if (section_name(line, name)) {
      // Map elements do not move when others are added, so the pointer stays valid while the map
      // grows.
      current = &sections[name];  // a repeated section continues the first
      continue;
    }
    if (current) current->push_back(line);
  }
  return sections;
}

// The non-empty lines of a text section, joined with "; ".
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) {
    const std::string t = platform::trim(l);
    if (t.empty()) continue;
    if (!text.empty()) text += "; ";
    text += t;
  }
  return text;
}

// Coefficients of $MCA_CAL / $SHAPE_CAL: a count line ("3", " 2" or "%2"), then
// the coefficients and perhaps a unit. False when there are none.
bool coefficients(const std::vector<std::string>& lines, std::vector<double>& c, std::string& unit) {
  std::size_t k = 0;
  while (k < lines.size() && platform::trim(lines[k]).empty()) ++k;
  // Both the count line and the line right after it must exist; coefficients on later lines are
  // not looked at.
  if (k + 1 >= lines.size()) return false;
  std::string count = platform::trim(lines[k]);
  if (!count.empty() && count.front() == '%') count.erase(0, 1);
  // A count line that is not a number gives 0, and then all the values found are kept.
  const long n = std::strtol(count.c_str(), nullptr, 10);
  std::vector<double> values;
  std::string text = platform::trim(lines[k + 1]);
  // A unit may follow the numbers ("... 0.000000E+000 keV").
  const std::size_t last_blank = text.find_last_of(" \t");
  // The text is trimmed, so a character follows its last blank. "0.5 0.25 keV" gives the unit
  // "keV" and leaves "0.5 0.25" to be parsed. The unit is set before the numbers are checked,
  // whereas `c` changes only on success.
  if (last_blank != std::string::npos && std::isalpha(static_cast<unsigned char>(text[last_blank + 1]))) {
    unit = text.substr(last_blank + 1);
    text = text.substr(0, last_blank);
  }
  if (!parse_numbers(text, values) || values.empty()) return false;
  // The count can only shorten the list: a count of 2 before three values drops the third, while a
  // count of 3 before two values leaves two.
  if (n > 0 && static_cast<std::size_t>(n) < values.size()) values.resize(static_cast<std::size_t>(n));
  c = values;
  return true;
}

// A gain that cannot be a calibration: 0, tiny or not finite.
bool usable_gain(double g) { return std::isfinite(g) && std::fabs(g) > 1e-9 && std::fabs(g) < 1e6; }

// Stores the reason and returns the status together, so that a failed check can leave the parser
// in one statement.
ReadStatus refuse(ParsedSpectrum& out, const std::string& problem) {
  out.problem = problem;
  return ReadStatus::malformed;
}

}  // namespace

bool looks_like_spe_text(Bytes text) {
  // The first 4096 bytes are enough, because the first line that is not blank decides.
  const std::vector<std::string> lines = text_file_lines(text.data(), std::min<std::size_t>(text.size(), 4096));
  for (const std::string& l : lines) {
    if (platform::trim(l).empty()) continue;
    std::string name;
    return section_name(l, name);
  }
  return false;
}

ReadStatus parse_spe_text(Bytes text, const std::string&, ParsedSpectrum& out) {
  if (!looks_like_spe_text(text)) return ReadStatus::not_readable;
  const Sections sections = split_sections(text_file_lines(text.data(), text.size()));

  // $DATA: the channel range, then the counts.
  const auto data = sections.find("DATA");
  if (data == sections.end()) return refuse(out, "no $DATA section");
  const std::vector<std::string>& rows = data->second;
  std::size_t row = 0;
  while (row < rows.size() && platform::trim(rows[row]).empty()) ++row;
  std::vector<double> range;
  if (row >= rows.size() || !parse_numbers(rows[row], range) || range.size() < 2)
    return refuse(out, "$DATA does not begin with the first and the last channel");
  const double first = range[0], last = range[1];
  // A range that is not a number fails the comparison with its own floor. An infinite last channel
  // passes here but is caught by the limit below, so the conversions to int that follow cannot
  // overflow.
  if (first != std::floor(first) || last != std::floor(last) || first < 0 || last < first)
    return refuse(out, "$DATA gives an unusable channel range");
  if (last >= model::max_channels)
    return refuse(out, "$DATA states more than 16384 channels");
  // Channels count from 0, so the range "10 1023" states 1024 channels but needs only 1014 counts.
  const int first_channel = static_cast<int>(first), stated = static_cast<int>(last) + 1;
  const int wanted = stated - first_channel;
  std::vector<double> values;
  // The values add up over the rows, so any number of counts per line will do. Reading stops once
  // enough are held; further rows are not examined and surplus values on the last row are ignored.
  for (++row; row < rows.size() && static_cast<int>(values.size()) < wanted; ++row)
    if (!parse_numbers(rows[row], values))
      return refuse(out, "a count of $DATA is not a number (line " + std::to_string(row + 1) + " of the section)");
  if (static_cast<int>(values.size()) < wanted)
    return refuse(out, "$DATA holds " + std::to_string(values.size()) + " of the " + std::to_string(wanted) +
                           " counts it states");

  // Up to here a refusal has changed nothing in the result but the problem text. Clearing the
  // whole buffer makes the channels below the first one 0.
  std::fill(out.counts.begin(), out.counts.end(), 0u);
  for (int k = 0; k < wanted; ++k)
    out.counts[static_cast<std::size_t>(first_channel + k)] = count_from_real(std::floor(values[k] + 0.5));
  out.channels = stated;
  // Channels below the first count as provided, so a range that starts above 0 is not reported as
  // a file cut short.
  out.channels_provided = stated;

  TextFormatPart part;
  part.variant = "text SPE";
  if (const auto id = sections.find("SPEC_ID"); id != sections.end()) part.title = joined(id->second);
  if (const auto rem = sections.find("SPEC_REM"); rem != sections.end()) part.remark = joined(rem->second);

  out.header.set_segment(0);
  out.header.set_tag_number(1);
  // The header takes 26 characters of the title; the format part keeps it whole.
  out.header.set_title(part.title.empty() ? "SPE spectrum" : part.title.substr(0, 26));
  out.header.set_calibration_order(0);

  if (const auto t = sections.find("MEAS_TIM"); t != sections.end()) {
    std::vector<double> times;
    for (const std::string& l : t->second)
      if (parse_numbers(l, times) && times.size() >= 2) break;
    // Both times must be present and not negative, or neither is set. They are rounded to
    // hundredths, so 841.42 s is stored as 84,142.
    if (times.size() >= 2 && times[0] >= 0.0 && times[1] >= 0.0) {
      out.header.set_live_time_cs(int32_from_real(std::floor(times[0] * 100.0 + 0.5)));
      out.header.set_true_time_cs(int32_from_real(std::floor(times[1] * 100.0 + 0.5)));
    }
  }
  if (const auto d = sections.find("DATE_MEA"); d != sections.end()) {
    for (const std::string& l : d->second) {
      // The first line that is not blank decides: if it is no date, later lines are not tried and
      // the start time stays as it was.
      if (platform::trim(l).empty()) continue;
      std::int32_t start = 0;
      if (parse_measurement_date(l, start)) out.header.set_start_time(start);
      break;
    }
  }

  // Energy: $MCA_CAL, else $ENER_FIT ("offset gain").
  std::vector<double> e;
  std::string unit = "keV";
  // The return value can be ignored because a failure leaves `e` empty, which the next test treats
  // like an unusable gain.
  if (const auto cal = sections.find("MCA_CAL"); cal != sections.end()) (void)coefficients(cal->second, e, unit);
  if ((e.size() < 2 || !usable_gain(e[1])) && sections.count("ENER_FIT")) {
    e.clear();
    for (const std::string& l : sections.at("ENER_FIT"))
      if (parse_numbers(l, e) && e.size() >= 2) break;
  }
  // Without a usable gain from either section the energy fields of the header are left alone.
  if (e.size() >= 2 && usable_gain(e[1]) && std::isfinite(e[0])) {
    const double e2 = e.size() >= 3 && std::isfinite(e[2]) ? e[2] : 0.0;
    out.header.set_energy_offset(static_cast<float>(e[0]));
    out.header.set_energy_gain(static_cast<float>(e[1]));
    out.header.set_energy_e2(static_cast<float>(e2));
    out.header.set_energy_unit(unit);
    // The order is 2 only with a quadratic term that is not 0; a third coefficient of 0 still
    // counts as linear.
    out.header.set_calibration_order(e2 != 0.0 ? 2 : 0);
  }
  // Width: FWHM in channels over the channel.
  if (const auto shape = sections.find("SHAPE_CAL"); shape != sections.end()) {
    std::vector<double> w;
    std::string ignored;
    // The constant term must be positive for the width to be taken at all; a later term that is
    // not finite is replaced by 0.
    if (coefficients(shape->second, w, ignored) && !w.empty() && std::isfinite(w[0]) && w[0] > 0.0) {
      for (std::size_t k = 0; k < 3 && k < w.size(); ++k) part.width[k] = std::isfinite(w[k]) ? w[k] : 0.0;
      part.has_width = true;
    }
  }
  // Regions of interest: "count", then "start end" lines.
  if (const auto roi = sections.find("ROI"); roi != sections.end()) {
    bool counted = false;
    for (const std::string& l : roi->second) {
      std::vector<double> v;
      if (!parse_numbers(l, v) || v.empty()) continue;
      // The first line with numbers is taken as the count and skipped; its value does not limit
      // how many regions follow.
      if (!counted) {
        counted = true;
        continue;
      }
      // The upper bound is the size of the buffer, not the channel count of this file. It also
      // makes both ends fit into 16 bits.
      if (v.size() >= 2 && v[0] >= 0 && v[1] >= v[0] && v[1] < model::max_channels)
        out.stored_regions.push_back({static_cast<std::uint16_t>(v[0]), static_cast<std::uint16_t>(v[1])});
    }
  }
  // Must stay after the sections above, since they fill in the title, remark and width that are
  // written here.
  out.format_header = part.bytes();
  return ReadStatus::read;
}

}  // namespace spectrum
