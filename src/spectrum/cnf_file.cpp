/*
 * Reads a CNF spectrum file held in memory and turns the result into plain count bytes and a text
 * of "key: value" lines, which can be read back. parse_cnf lets find_blocks locate the blocks,
 * takes the counts from the first spectrum block and then goes through the list for times,
 * calibration, mode and title. File positions are checked against the file size before data there
 * is read, since offsets come from the file itself. cnf_info_text and parse_cnf_info must agree on
 * keys, number order and the word "none".
 */
#include "spectrum/cnf_file.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>

#include "platform/byte_order.h"
#include "platform/text_lines.h"
#include "spectrum/read_common.h"
#include "model/spectrum.h"

namespace spectrum {

namespace {

constexpr std::size_t file_header_size = 0x800;
constexpr std::size_t directory_at = 0x70, entry_size = 0x30, block_header_size = 0x30;
constexpr std::size_t block_alignment = 0x200;
constexpr std::uint32_t acquisition_id = 0x00012000, sample_id = 0x00012001, spectrum_id = 0x00012005;

// 100 ns ticks from 17 Nov 1858 (the Modified Julian Date epoch) to 1 Jan 1970.
constexpr long long epoch_difference_s = 3506716800LL;
constexpr double ticks_per_second = 1.0e7;

struct Block {
  std::uint32_t id;
  std::size_t at;  // file offset of the block header
};

// True when a whole header fits at this position, the id has the form 0x000120xx and the word at
// 0x10 equals the header size. Callers rely on this to read other header fields without a further
// check.
bool is_block_header(Bytes file, std::size_t at) {
  if (!has(file, at, block_header_size)) return false;
  const std::uint32_t id = platform::u32le(file.data(), at);
  return (id & 0xFFFFFF00u) == 0x00012000u && platform::u16le(file.data(), at + 0x10) == block_header_size;
}

std::vector<Block> find_blocks(Bytes file) {
  std::vector<Block> blocks;
  // There is room for 40 entries: 0x70 + 40 * 0x30 is 0x7F0, and one more would pass 0x800.
  for (std::size_t e = directory_at; e + entry_size <= file_header_size && has(file, e, entry_size); e += entry_size) {
    const std::uint32_t id = platform::u32le(file.data(), e);
    // An empty entry does not end the directory; later ones are still examined.
    if (id == 0) continue;
    const std::size_t at = platform::u32le(file.data(), e + 0x0A);
    // The id must be the same in the entry and in the header it points to, so an entry with a
    // wrong offset is dropped.
    if (is_block_header(file, at) && platform::u32le(file.data(), at) == id) blocks.push_back({id, at});
  }
  const bool has_spectrum =
      std::any_of(blocks.begin(), blocks.end(), [](const Block& b) { return b.id == spectrum_id; });
  if (!has_spectrum) {
    // Search the file itself, as newer writers may put blocks the directory misses.
    blocks.clear();
    // Tries 0x800, 0xA00, 0xC00 and so on. The directory's finds were dropped first, as the search
    // would list them a second time.
    for (std::size_t at = file_header_size; has(file, at, block_header_size); at += block_alignment)
      if (is_block_header(file, at)) blocks.push_back({platform::u32le(file.data(), at), at});
  }
  return blocks;
}

// Gives 0 past the end of the file, which read_acquisition takes as no calibration. The VAX format
// puts the word with sign and exponent first: 1.0 is the word 0x4080 followed by 0.
float pdp_real(Bytes file, std::size_t at) {
  if (!has(file, at, 4)) return 0.0f;
  return vax_f_to_float(platform::u16le(file.data(), at), platform::u16le(file.data(), at + 2));
}

// A duration stored as the complement of its 100 ns ticks; false when not set.
bool duration(Bytes file, std::size_t at, double& seconds) {
  if (!has(file, at, 8)) return false;
  const std::uint64_t raw = platform::u64le(file.data(), at);
  // For one second the file holds 0xFFFFFFFFFF67697F, whose complement is 10000000 ticks.
  const std::uint64_t ticks = ~raw;
  // The limit of 2^62 lets through just those raw values whose top two bits are both set. All bits
  // set passes as 0 seconds, so the caller tests for a positive live time itself.
  if (raw == 0 || (raw >> 56) == 0x80 || ticks >= (1ULL << 62)) return false;
  seconds = static_cast<double>(ticks) / ticks_per_second;
  return true;
}

// Cuts leading blanks; a field of nothing but blanks gives an empty string.
std::string trimmed_text(Bytes file, std::size_t at, std::size_t width) {
  std::string s = printable(fixed_text(file, at, width));
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string{} : s.substr(first);
}

// Called once for each acquisition block. The two flags belong to parse_cnf and carry over between
// calls, so the first block with usable times and the first with a usable calibration win, and
// these may be different blocks.
void read_acquisition(Bytes file, std::size_t at, CnfSpectrum& out, bool& times_found, bool& energy_found) {
  const std::uint8_t* p = file.data();
  const std::size_t data = at + block_header_size;
  const std::uint16_t flag = platform::u16le(p, at + 0x04);
  std::size_t calibration_offset = platform::u16le(p, at + 0x22);
  // With these flag values the stated offset is not used, and the calibration is looked for at the
  // start of the data area.
  if (flag == 0x0700 || flag == 0x0300) calibration_offset = 0;
  const std::size_t time_offset = platform::u16le(p, at + 0x24);

  if (out.mode.empty()) out.mode = trimmed_text(file, data + 0x80, 4);

  // Times: the first block that records a live time.
  if (!times_found) {
    // Three fields of 8 bytes follow each other here: start at +1, real time at +9, live time at
    // +0x11.
    const std::size_t t = data + time_offset;
    double live = 0.0, real = 0.0;
    const bool has_live = duration(file, t + 0x11, live);
    const bool has_real = duration(file, t + 0x09, real);
    if (has_live && live > 0.0) {
      // Set just for a positive live time, so a block with a real time alone leaves the search
      // open for a later one.
      times_found = true;
      out.has_times = true;
      out.live_time = live;
      out.real_time = has_real ? real : 0.0;
      const std::uint64_t stamp = has(file, t + 1, 8) ? platform::u64le(p, t + 1) : 0;
      // The stamp counts 100 ns ticks from the 1858 epoch: 35067168600000000 ticks are 3506716860
      // s, which gives 60, one minute into 1970.
      const long long unix_s = static_cast<long long>(stamp / 10000000ULL) - epoch_difference_s;
      // 0 stands for no start time, so a date up to the start of 1970 is treated as missing.
      out.start = stamp != 0 && unix_s > 0 ? unix_s : 0;
    }
  }

  // Energy calibration: the first block with a non-zero gain; some writers put
  // the calibration group at the start of the data area.
  if (!energy_found) {
    for (std::size_t offset : {calibration_offset, std::size_t{0}}) {
      const std::size_t c = data + offset;
      // The gain is the second of the four energy coefficients, at 0x44 + 4. When it is zero the
      // next offset is tried.
      if (pdp_real(file, c + 0x48) == 0.0f) continue;
      energy_found = true;
      out.has_energy = true;
      for (std::size_t k = 0; k < 4; ++k) {
        out.energy[k] = pdp_real(file, c + 0x44 + 4 * k);
        out.shape[k] = pdp_real(file, c + 0xDC + 4 * k);
      }
      out.energy_unit = trimmed_text(file, c + 0x5C, 4);
      break;
    }
  }
}

}  // namespace

// The result is reset first, so no data of an earlier file survives a failure. After cut_short the
// stated channel count is set but the counts are empty.
CnfStatus parse_cnf(Bytes file, CnfSpectrum& out) {
  out = CnfSpectrum{};
  if (file.size() < file_header_size + block_header_size) return CnfStatus::not_cnf;
  const std::vector<Block> blocks = find_blocks(file);
  if (blocks.empty()) return CnfStatus::not_cnf;

  const auto spectrum_block =
      std::find_if(blocks.begin(), blocks.end(), [](const Block& b) { return b.id == spectrum_id; });
  if (spectrum_block == blocks.end()) return CnfStatus::no_spectrum;

  // Counts: [0x2A] channels from the data area + [0x28].
  const std::uint8_t* p = file.data();
  const std::size_t at = spectrum_block->at;
  out.channels_stated = platform::u16le(p, at + 0x2A);
  const std::size_t first = at + block_header_size + platform::u16le(p, at + 0x28);
  // Counts whole 4-byte channels; the comparison keeps the unsigned subtraction from wrapping when
  // the data would start past the end.
  const std::size_t available = first < file.size() ? (file.size() - first) / 4 : 0;
  if (out.channels_stated == 0) return CnfStatus::no_spectrum;
  // Measured against the stated number, not the reduced one below: a file with more than
  // max_channels must still be complete.
  if (available < static_cast<std::size_t>(out.channels_stated)) return CnfStatus::cut_short;
  // Channels beyond max_channels are left out, while channels_stated keeps the number from the
  // file.
  const std::size_t n = std::min(static_cast<std::size_t>(out.channels_stated),
                                 static_cast<std::size_t>(model::max_channels));
  out.counts.resize(n);
  for (std::size_t c = 0; c < n; ++c) out.counts[c] = platform::u32le(p, first + 4 * c);

  bool times_found = false, energy_found = false;
  bool title_found = false;
  for (const Block& b : blocks) {
    if (b.id == acquisition_id) read_acquisition(file, b.at, out, times_found, energy_found);
    if (b.id == sample_id && !title_found) {
      out.title = trimmed_text(file, b.at + block_header_size, 64);
      // The first sample block settles the title, even if its text is empty.
      title_found = true;
    }
  }
  return CnfStatus::ok;
}

std::vector<std::uint8_t> cnf_counts_bytes(const CnfSpectrum& cnf) {
  std::vector<std::uint8_t> out(4 * cnf.counts.size());
  for (std::size_t c = 0; c < cnf.counts.size(); ++c) platform::put_u32le(out.data(), 4 * c, cnf.counts[c]);
  return out;
}

namespace {


// Reads n numbers separated by blanks and ignores what follows, such as the unit after the energy
// coefficients. On failure some of out may already be changed, which is why callers pass local
// variables.
bool parse_reals(const std::string& value, double* out, int n) {
  std::istringstream in(value);
  for (int k = 0; k < n; ++k)
    if (!(in >> out[k])) return false;
  return true;
}

}  // namespace

std::string cnf_info_text(const CnfSpectrum& cnf) {
  // Writes the number of channels kept, which can be smaller than channels_stated.
  std::string text = platform::formatted("channels: %d\n", static_cast<int>(cnf.counts.size()));
  if (cnf.has_times)
    text += platform::formatted("live_time: %.3f\nreal_time: %.3f\n", cnf.live_time, cnf.real_time);
  else
    text += "live_time: none\nreal_time: none\n";
  if (cnf.start != 0) {
    const std::time_t t = static_cast<std::time_t>(cnf.start);
    std::tm utc{};
    // Broken down as UTC, to match timegm in parse_cnf_info, so the time zone of the machine does
    // not shift the start time.
    gmtime_r(&t, &utc);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &utc);
    text += platform::formatted("start: %s\n", when);
  } else {
    text += "start: none\n";
  }
  if (cnf.has_energy)
    text += platform::formatted("energy: %.9g %.9g %.9g %.9g %s\n", cnf.energy[0], cnf.energy[1], cnf.energy[2], cnf.energy[3],
                    cnf.energy_unit.c_str());
  else
    text += "energy: none\n";
  text += platform::formatted("shape: %.9g %.9g %.9g %.9g\n", cnf.shape[0], cnf.shape[1], cnf.shape[2], cnf.shape[3]);
  // Title and mode may hold any bytes but line ends.
  std::string title = cnf.title, mode = cnf.mode;
  // A line end inside the title would start a new line, which parse_cnf_info could take for
  // another key.
  for (std::string* t : {&title, &mode}) std::replace_if(t->begin(), t->end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  text += "title: " + title + "\nmode: " + mode + "\n";
  return text;
}

// Does not clear out: fields without a line, or with "none", keep what they held, and counts is
// not touched. Unknown keys are skipped. After false, lines before the bad one have already been
// stored.
bool parse_cnf_info(const std::string& text, CnfSpectrum& out) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) {
      if (line.size() >= 1 && line.back() == ':') line += " ";  // "title:" with an empty value
      else continue;
    }
    const std::string key = line.substr(0, line.find(':'));
    // Skips the colon and the blank: in "live_time: 12.5" the colon is at 9 and the value starts
    // at 11.
    const std::string value = line.substr(std::min(line.size(), line.find(':') + 2));
    if (key == "channels") {
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 10);
      if (end == value.c_str() || n < 0) return false;
      // The limit of 2^30 keeps a huge number within an int.
      out.channels_stated = static_cast<int>(std::min<long>(n, 1L << 30));
    } else if (key == "live_time" || key == "real_time") {
      if (value == "none") continue;
      double v = 0.0;
      // Written as a negated comparison so that a NaN would be refused along with negative times.
      if (!parse_reals(value, &v, 1) || !(v >= 0.0)) return false;
      (key == "live_time" ? out.live_time : out.real_time) = v;
      out.has_times = true;
    } else if (key == "start") {
      if (value == "none") continue;
      std::tm t{};
      if (std::sscanf(value.c_str(), "%d-%d-%dT%d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
                      &t.tm_sec) != 6)
        return false;
      // A tm counts years from 1900 and months from 0, so 2021-03 becomes 121 and 2.
      t.tm_year -= 1900;
      t.tm_mon -= 1;
      out.start = static_cast<long long>(timegm(&t));
    } else if (key == "energy") {
      if (value == "none") continue;
      double a[4];
      if (!parse_reals(value, a, 4)) return false;
      std::copy(a, a + 4, out.energy.begin());
      // Goes through the value again as words: four numbers are passed over and the fifth word is
      // the unit.
      std::istringstream rest(value);
      std::string skip;
      for (int k = 0; k < 4; ++k) rest >> skip;
      rest >> out.energy_unit;
      out.has_energy = true;
    } else if (key == "shape") {
      double b[4];
      if (!parse_reals(value, b, 4)) return false;
      std::copy(b, b + 4, out.shape.begin());
    } else if (key == "title") {
      out.title = value;
    } else if (key == "mode") {
      out.mode = value;
    }
  }
  // True means that no known key had a bad value, not that a particular key was present.
  return true;
}

}  // namespace spectrum
