/*
 * Gets the counts out of a CNF file by running an outside program and reading what it leaves in
 * two temporary files. read_genie owns these files: it makes both before the run, reads both after
 * it, and removes what it made on each way out. parse_genie_output then turns the bytes into a
 * spectrum without touching any file. Only the counts are essential: when the second file is
 * missing, empty or cannot be parsed, the spectrum keeps its plain header.
 */
#include "spectrum/read_genie.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <optional>

#include "platform/files.h"
#include "platform/paths.h"
#include "spectrum/converter.h"
#include "spectrum/file_bytes.h"

namespace spectrum {

namespace {

// Adding 0.5 before floor rounds to the nearest hundredth: 1.239 s gives 124.
std::int32_t hundredths(double seconds) { return int32_from_real(std::floor(seconds * 100.0 + 0.5)); }

// The recorded wall-clock start (seconds of that calendar time read as UTC) as
// the header keeps it: seconds since 1970 of that local time.
std::int32_t local_start(long long recorded) {
  // 0 stands for no recorded start. Otherwise the calendar fields are taken out as UTC and put
  // back as local time: 43200 reads as 12:00, which in a zone one hour ahead of UTC is 39600.
  if (recorded == 0) return 0;
  const std::time_t t = static_cast<std::time_t>(recorded);
  std::tm c{};
  if (gmtime_r(&t, &c) == nullptr) return 0;
  return local_seconds(c.tm_year + 1900, c.tm_mon + 1, c.tm_mday, c.tm_hour, c.tm_min, c.tm_sec);
}

}  // namespace

ReadStatus parse_genie_output(Bytes converted, const CnfSpectrum* info, ParsedSpectrum& out) {
  if (converted.size() < 4) return ReadStatus::not_readable;  // no channel at all
  out.format_header.clear();
  set_channels(out, static_cast<long long>(converted.size() / 4));
  read_u32_counts(converted, 0, out.channels, out);
  // Must follow read_u32_counts, which would otherwise fill these channels again.
  std::fill_n(out.counts.begin(), genie_cleared_channels, 0u);
  out.header.set_segment(0);
  out.header.set_tag_number(1);
  out.header.set_title("Genie-PC spectrum");
  out.header.set_calibration_order(0);
  if (info == nullptr) return ReadStatus::read;

  // Cut to the part's size so that the copy below stays inside its 80 bytes; a title of the full
  // 80 has no zero byte after it.
  const std::string title = printable(info->title).substr(0, genie_part_size);
  out.format_header.assign(genie_part_size, 0);
  std::copy(title.begin(), title.end(), out.format_header.begin());
  if (!title.empty()) out.header.set_title(title.substr(0, 26));
  if (info->has_times) {
    out.header.set_live_time_cs(hundredths(info->live_time));
    out.header.set_true_time_cs(hundredths(info->real_time));
  }
  out.header.set_start_time(local_start(info->start));
  const std::array<double, 4>& a = info->energy;
  if (info->has_energy && a[1] != 0.0) {
    // With A0 = 1, A1 = 0.5, A2 = 0.001 and A3 = 0 this gives E0 = 1.501, E1 = 0.502 and E2 =
    // 0.001, so channel 0 gets E(1) = 1.501.
    const double e2 = a[2] + 3.0 * a[3];
    out.header.set_energy_offset(static_cast<float>(a[0] + a[1] + a[2] + a[3]));
    out.header.set_energy_gain(static_cast<float>(a[1] + 2.0 * a[2] + 3.0 * a[3]));
    out.header.set_energy_e2(static_cast<float>(e2));
    out.header.set_energy_unit(info->energy_unit.empty() ? "keV" : info->energy_unit);
    out.header.set_calibration_order(e2 != 0.0 ? 2 : 0);
  }
  return ReadStatus::read;
}

ReadStatus read_genie(const std::string& path, const std::string& converter, const std::string& temp_directory,
                      ParsedSpectrum& out, std::string& message) {
  // 1. A unique temporary file.
  const std::string dir = temp_directory.empty() ? platform::temp_directory_from_environment() : temp_directory;
  const std::optional<std::string> made = platform::make_numbered_temp_file(dir, ".TMP");
  if (!made) {
    message = "Cannot create a temporary file in '" + dir + "'!";
    return ReadStatus::converter_failed;
  }
  const std::string temporary = *made;
  const std::optional<std::string> made_header = platform::make_numbered_temp_file(dir, ".TMP");
  if (!made_header) {
    std::remove(temporary.c_str());
    message = "Cannot create a temporary file in '" + dir + "'!";
    return ReadStatus::converter_failed;
  }
  const std::string header_file = *made_header;
  // 2-3. Run the converter and wait for it.
  const platform::ProcessResult run = platform::run_process({converter, path, temporary, header_file});
  // Whatever a failed run has written is thrown away, even if it holds counts.
  if (!run.started || run.signal != 0 || run.exit_code != gutil_ok) {
    std::remove(temporary.c_str());
    std::remove(header_file.c_str());
    message = converter_failure_text(run, converter);
    return ReadStatus::converter_failed;
  }
  // 4-6. Its output: the counts, and the header when the converter wrote one.
  std::vector<std::uint8_t> converted, header_bytes;
  const FileReadStatus got = read_file_bytes(temporary, converted, 4 * static_cast<std::size_t>(model::max_channels));
  const FileReadStatus got_header = read_file_bytes(header_file, header_bytes, 64 * 1024);
  std::remove(temporary.c_str());
  std::remove(header_file.c_str());
  if (got == FileReadStatus::cannot_open) return ReadStatus::cannot_open;
  CnfSpectrum info;
  // The info is passed on only if its parse succeeded, so that half-filled values do not reach the
  // header.
  const bool has_info = got_header == FileReadStatus::read && !header_bytes.empty() &&
                        parse_cnf_info(std::string(header_bytes.begin(), header_bytes.end()), info);
  return parse_genie_output(converted, has_info ? &info : nullptr, out);
}

std::string default_converter_path() {
  const std::string dir = platform::program_directory(nullptr);
  const std::string found = platform::find_program_file(dir, "gutil");
  return found.empty() ? platform::append_slash(dir) + "gutil" : found;
}

}  // namespace spectrum
