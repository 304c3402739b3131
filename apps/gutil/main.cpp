// gutil IN OUT: converts a Genie (Canberra CAM) .CNF spectrum file for the
// Genie-PC reader. Writes the channel counts of IN as little-endian unsigned
// 32-bit integers from the start of OUT, nothing else. Exit status 0 on success,
// otherwise one of the GutilExit codes with a one-line message on stderr; a
// file cut short (fewer channels than its spectrum block states) and an OUT
// that is IN (also through a link) are refused.
//
// gutil IN OUT HEADER also writes what the file records beside the counts
// (times, start, calibration, title) to HEADER as "key: value" lines, which the
// Genie-PC reader takes for the spectrum's header; gutil --info IN prints them.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/files.h"
#include "spectrum/cnf_file.h"
#include "spectrum/converter.h"
#include "spectrum/file_bytes.h"

namespace {

constexpr std::size_t input_limit = 256u << 20;

int fail(int code, const std::string& text) {
  std::fprintf(stderr, "gutil: %s\n", text.c_str());
  return code;
}

int load(const char* path, spectrum::CnfSpectrum& cnf) {
  std::vector<std::uint8_t> bytes;
  if (spectrum::read_file_bytes(path, bytes, input_limit) != spectrum::FileReadStatus::read)
    return fail(spectrum::gutil_cannot_read, std::string("cannot read '") + path + "'");
  switch (spectrum::parse_cnf(bytes, cnf)) {
    case spectrum::CnfStatus::ok: return spectrum::gutil_ok;
    case spectrum::CnfStatus::not_cnf:
      return fail(spectrum::gutil_not_cnf, std::string("'") + path + "' is not a CNF file");
    case spectrum::CnfStatus::no_spectrum:
      return fail(spectrum::gutil_no_spectrum, std::string("'") + path + "' holds no spectrum block");
    case spectrum::CnfStatus::cut_short:
      return fail(spectrum::gutil_cut_short, std::string("'") + path + "' is cut short: it ends before the " +
                                                 std::to_string(cnf.channels_stated) + " channels it states");
  }
  return spectrum::gutil_not_cnf;
}

int print_info(const spectrum::CnfSpectrum& cnf) {
  std::fputs(spectrum::cnf_info_text(cnf).c_str(), stdout);
  return spectrum::gutil_ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--info") == 0) {
    spectrum::CnfSpectrum cnf;
    const int status = load(argv[2], cnf);
    return status == spectrum::gutil_ok ? print_info(cnf) : status;
  }
  if (argc != 3 && argc != 4)
    return fail(spectrum::gutil_usage, "usage: gutil IN.CNF OUT [HEADER]  |  gutil --info IN.CNF");

  // The output replaces its file: never the input, under whatever name.
  if (platform::same_file(argv[1], argv[2]))
    return fail(spectrum::gutil_same_file, std::string("'") + argv[2] + "' is the input file; not overwritten");
  spectrum::CnfSpectrum cnf;
  const int status = load(argv[1], cnf);
  if (status != spectrum::gutil_ok) return status;
  if (!spectrum::write_file_atomically(argv[2], spectrum::cnf_counts_bytes(cnf)))
    return fail(spectrum::gutil_cannot_write, std::string("cannot write '") + argv[2] + "'");
  if (argc == 4) {
    const std::string info = spectrum::cnf_info_text(cnf);
    if (!spectrum::write_file_atomically(argv[3], std::vector<std::uint8_t>(info.begin(), info.end())))
      return fail(spectrum::gutil_cannot_write, std::string("cannot write '") + argv[3] + "'");
  }
  return spectrum::gutil_ok;
}
