#include "spectrum/read_genie.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/files.h"
#include "platform/paths.h"
#include "spectrum/converter.h"
#include "spectrum/file_bytes.h"

namespace spectrum {

ReadStatus parse_genie_output(Bytes converted, ParsedSpectrum& out) {
  if (converted.size() < 4) return ReadStatus::not_readable;  // no channel at all
  out.format_header.clear();
  set_channels(out, static_cast<long long>(converted.size() / 4));
  read_u32_counts(converted, 0, out.channels, out);
  std::fill_n(out.counts.begin(), genie_cleared_channels, 0u);
  out.header.set_segment(0);
  out.header.set_tag_number(1);
  out.header.set_title("Genie-PC spectrum");
  out.header.set_calibration_order(0);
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
  // 2-3. Run the converter and wait for it.
  const platform::ProcessResult run = platform::run_process({converter, path, temporary});
  if (!run.started || run.signal != 0 || run.exit_code != gutil_ok) {
    std::remove(temporary.c_str());
    message = converter_failure_text(run, converter);
    return ReadStatus::converter_failed;
  }
  // 4-6. Its output.
  std::vector<std::uint8_t> converted;
  const FileReadStatus got = read_file_bytes(temporary, converted, 4 * static_cast<std::size_t>(model::max_channels));
  std::remove(temporary.c_str());
  if (got == FileReadStatus::cannot_open) return ReadStatus::cannot_open;
  return parse_genie_output(converted, out);
}

std::string default_converter_path() {
  const std::string dir = platform::program_directory(nullptr);
  const std::string found = platform::find_program_file(dir, "gutil");
  return found.empty() ? platform::append_slash(dir) + "gutil" : found;
}

}  // namespace spectrum
