/*
 * Takes a file from its path to a filled model::Spectrum in two stages: a reader chosen by type
 * fills a separate ParsedSpectrum, and only a successful result is committed to the spectrum.
 * read_spectrum sends the CNF type through a converter, while parse_spectrum decodes it
 * in-process; the other types use the same dispatch either way. The ROI file is loaded between the
 * two stages, except for Silena files, where the commit loads it. Messages come from
 * read_spectrum, not from the dispatch.
 */
#include "spectrum/read_spectrum.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "platform/paths.h"
#include "platform/report_message.h"
#include "spectrum/cnf_file.h"
#include "spectrum/file_bytes.h"
#include "spectrum/guess_type.h"
#include "spectrum/header_text.h"
#include "spectrum/read_accuspec.h"
#include "spectrum/read_ascii.h"
#include "spectrum/read_chn.h"
#include "spectrum/read_csv.h"
#include "spectrum/read_genie.h"
#include "spectrum/read_multiadc.h"
#include "spectrum/read_n42.h"
#include "spectrum/read_nucleus.h"
#include "spectrum/read_s100.h"
#include "spectrum/read_sampo.h"
#include "spectrum/read_silena.h"
#include "spectrum/read_spe_text.h"
#include "spectrum/read_trelm.h"
#include "spectrum/roi_file.h"

namespace spectrum {

namespace {

// No spectrum file needs more: the largest fixed layouts are about 66 KB, text
// spectra a few hundred KB; libraries of many spectra stay far below this.
constexpr std::size_t file_limit = 64u << 20;

// Only probes the path and closes it again, so that a CNF file that cannot be opened gives
// cannot_open before the converter is started.
bool can_open(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Record selection of the library formats: the chooser, or the fixed index.
bool choose(const ReadOptions& options, const std::vector<std::string>& lines, int& record) {
  // Without a chooser the index is passed on as it is, not compared with the number of lines.
  if (!options.choose_record) {
    record = options.record;
    return true;
  }
  const std::optional<int> chosen = options.choose_record(lines);
  // No choice means Cancel; `record` keeps its value and the callers return cancelled without
  // parsing.
  if (!chosen) return false;
  record = *chosen;
  return true;
}

// Loads the automatic ROI file into the table, silently when there is none.
void load_companion_rois(model::Spectrum& s) {
  (void)load_roi_file(roi_file_path_for(s.path, s.display_name), s.rois);
}

}  // namespace

// For "ABC.SPE" the name sought is "ABC.roi", which also finds "ABC.ROI". When neither exists the
// result is still a full path, built from the directory and the name with the extension in lower
// case, so a returned path does not prove that the file exists.
std::string roi_file_path_for(const std::string& spectrum_path, const std::string& display_name) {
  const std::string dir = platform::directory_of(spectrum_path);
  const std::string name = platform::replace_extension(display_name, ".roi");
  const std::string found = platform::find_file_any_case(dir, name);
  return found.empty() ? platform::append_slash(dir) + name : found;
}

namespace {
// Declared ahead so that parse_spectrum can call it; the definition follows in the same unnamed
// namespace.
ReadStatus parse_type(int type, Bytes file, const std::string& display_name, const ReadOptions& options,
                      ParsedSpectrum& out);
}  // namespace

ReadStatus parse_spectrum(int type, Bytes file, const std::string& display_name, const ReadOptions& options,
                          ParsedSpectrum& out) {
  // The status is held back so that the stated count can be raised first, which happens whatever
  // the status is. A reader that cut a larger file down to the buffer keeps its higher figure, and
  // read_spectrum bases its warning on that.
  const ReadStatus status = parse_type(type, file, display_name, options, out);
  // Readers that state no count beyond what they read.
  if (out.channels_stated < out.channels) out.channels_stated = out.channels;
  return status;
}

namespace {

// Formats that hold several records or need parameters ask for them before the actual parse, so
// Cancel leaves `out` untouched. The record lines are built from the file even when no chooser is
// set.
ReadStatus parse_type(int type, Bytes file, const std::string& display_name, const ReadOptions& options,
                      ParsedSpectrum& out) {
  switch (type) {
    case model::type_s100: return parse_s100(file, display_name, out);
    case model::type_accuspec: return parse_accuspec(file, display_name, out);
    case model::type_ortec: return parse_chn(file, ChnVariant::ortec, display_name, out);
    case model::type_seiko: return parse_chn(file, ChnVariant::seiko, display_name, out);
    case model::type_sampo90: return parse_sampo(file, display_name, out);
    case model::type_nucleus: return parse_nucleus(file, display_name, out);
    case model::type_silena: return parse_silena(file, display_name, out);
    case model::type_ascii: return parse_ascii(file, display_name, out);
    case model::type_geniepc: {
      // The converter's work, done here: the counts as 32-bit values.
      CnfSpectrum cnf;
      if (parse_cnf(file, cnf) != CnfStatus::ok) return ReadStatus::not_readable;
      // The counts are handed over as bytes, in the form the converter's output is parsed from,
      // together with the decoded CNF data.
      return parse_genie_output(cnf_counts_bytes(cnf), &cnf, out);
    }
    case model::type_trelm: {
      int record = 0;
      if (!choose(options, trelm_record_lines(file), record)) return ReadStatus::cancelled;
      return parse_trelm(file, record, display_name, out);
    }
    case model::type_multiadc: {
      int record = 0;
      if (!choose(options, multiadc_record_lines(file), record)) return ReadStatus::cancelled;
      return parse_multiadc(file, record, display_name, out);
    }
    case model::type_spe_text: return parse_spe_text(file, display_name, out);
    case model::type_csv: return parse_csv(file, display_name, out);
    case model::type_n42: {
      int record = 0;
      if (!choose(options, n42_record_lines(file), record)) return ReadStatus::cancelled;
      return parse_n42(file, record, display_name, out);
    }
    case model::type_m2d: {
      // The dialog starts from the file's own parameters and edits them in place; without a dialog
      // they go to the parser unchanged.
      M2dParameters parameters = m2d_parameters(file);
      if (options.m2d_dialog && !options.m2d_dialog(parameters)) return ReadStatus::cancelled;
      return parse_m2d(file, parameters, display_name, out);
    }
    default: return ReadStatus::unknown_type;
  }
}

}  // namespace

// Consumes `parsed`, so a caller that still needs its counts of channels must copy them first. The
// path and display name of `s` must already be set, because the Silena branch derives the ROI file
// from them.
void commit_spectrum(model::Spectrum& s, int type, ParsedSpectrum&& parsed, const ReadOptions& options) {
  s.counts = std::move(parsed.counts);
  // The buffer always gets its full length, whatever the reader left, so an index below
  // max_channels is valid even beyond s.channels.
  s.counts.resize(model::max_channels, 0);
  // With the dual option a file of 4096 channels gives 2048; the counts themselves are all kept.
  s.channels = s.dual ? parsed.channels / 2 : parsed.channels;
  s.header = parsed.header;
  s.format_header = std::move(parsed.format_header);
  s.has_header = true;
  s.type = type;

  if (type == model::type_silena) {
    // The ROI file, else the regions stored in the file.
    roi_clear(s.rois);
    // The table was just cleared, so a used first entry after this load means that the ROI file
    // supplied regions. The regions stored in the spectrum file are then left out, not merged.
    if (options.read_roi_file) load_companion_rois(s);
    if (!s.rois.entries[0].used())
      for (const model::RoiEntry& r : parsed.stored_regions) (void)roi_insert(s.rois, r.start, r.end);
  } else if (!parsed.stored_regions.empty() && !s.rois.entries[0].used()) {
    // A text SPE's regions, unless the ROI file gave some.
    for (const model::RoiEntry& r : parsed.stored_regions) (void)roi_insert(s.rois, r.start, r.end);
  }

  // The title is taken from the header page of `s`, so it has to follow the assignment of header,
  // format part and type above.
  s.title = header_page(s, false).title;
  // The hand-over needs an energy target and no active evaluation; a width target alone does not
  // trigger it.
  if (!options.evaluation_active && options.energy != nullptr) hand_over_calibration(s, *options.energy, options.width);
}

ReadStatus read_spectrum(model::Spectrum& s, int type, const ReadOptions& options, ReadReport* report) {
  // Rejects a bad type before the file is touched.
  if (type < 0 || type >= model::spectrum_type_count) return ReadStatus::unknown_type;
  const std::string name = platform::file_name_of(s.path);

  // 1. Open the file and parse it; failing that, nothing changes.
  ParsedSpectrum parsed = ParsedSpectrum::fresh();
  ReadStatus status;
  // CNF files are read by the converter from the path, so their bytes are not loaded here.
  if (type == model::type_geniepc) {
    if (!can_open(s.path)) return ReadStatus::cannot_open;
    std::string message;
    status = read_genie(s.path, options.converter.empty() ? default_converter_path() : options.converter,
                        options.temp_directory, parsed, message);
    if (status == ReadStatus::converter_failed) platform::report_message(platform::message_error, message);
  } else {
    std::vector<std::uint8_t> file;
    // Any failure to read the bytes is reported to the caller as cannot_open.
    if (read_file_prefix(s.path, file, file_limit) != FileReadStatus::read) return ReadStatus::cannot_open;
    status = parse_spectrum(type, file, name, options, parsed);
    if (status == ReadStatus::invalid_encoding)
      platform::report_message(platform::message_error, "Invalid channel encoding mode!");
    if (status == ReadStatus::invalid_m2d_type) platform::report_message(platform::message_error, "Invalid spectrum type!");
    if (status == ReadStatus::malformed)
      platform::report_message(platform::message_error, "File '" + name + "' holds no " + type_name(type) +
                                                            " spectrum!\n(" + parsed.problem + ")");
  }
  if (status == ReadStatus::not_readable)
    platform::report_message(platform::message_error, "File '" + name + "' holds no " + type_name(type) + " spectrum!");
  // Until this point only the path of `s` has been used, which is what keeps the old spectrum
  // intact on failure. Cancel, an unknown type and a file that cannot be opened return without a
  // message from this function.
  if (status != ReadStatus::read) return status;

  if (report != nullptr) {
    report->channels_read = parsed.channels;
    report->channels_provided = parsed.channels_provided;
    report->short_file = parsed.short_file;
  }
  // Copied now because the commit below moves `parsed` away, while the warnings at the end still
  // need the figures. They are the counts before the dual option halves them.
  const int channels = parsed.channels, provided = parsed.channels_provided;
  const bool short_file = parsed.short_file;
  const long long stated = parsed.channels_stated;

  // 2. Display name; ROI table and the ROI file that goes with the spectrum.
  s.display_name = name;
  // Cleared even when no ROI file is to be read, so that regions of the previous spectrum do not
  // carry over. Loading comes before the commit, which adds a text file's own regions only if the
  // table is still empty; Silena is left out because its commit clears and loads the table itself.
  roi_clear(s.rois);
  if (options.read_roi_file && type != model::type_silena) load_companion_rois(s);

  // 3. Channel count, header block, title, calibrations.
  commit_spectrum(s, type, std::move(parsed), options);

  // 4. What the file lacked.
  if (stated > model::max_channels)
    platform::report_message(platform::message_warning, "File '" + name + "' states " + std::to_string(stated) +
                                                            " channels; only the first " +
                                                            std::to_string(model::max_channels) + " are read!");
  // With 8192 channels stated and 8000 held, the message names the last 192 of 8192. The milder
  // text after it is for a file that holds all its counts but is still marked short, so at most
  // one of the two appears.
  if (provided < channels)
    platform::report_message(platform::message_warning, "File '" + name + "' ends before its last " +
                                                            std::to_string(channels - provided) + " of " +
                                                            std::to_string(channels) + " channels; they read as 0!");
  else if (short_file)
    platform::report_message(platform::message_warning,
                             "File '" + name + "' is cut short; the header fields it lacks read as 0!");
  return ReadStatus::read;
}

}  // namespace spectrum
