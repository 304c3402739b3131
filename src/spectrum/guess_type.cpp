/*
 * Decides which spectrum format a file has by weighing its bytes, its size and its extension.
 * guess_spectrum_type tries signatures first, then the tests that suit the extension, then the
 * layouts strict enough to stand without one. Text files from several of these branches meet in
 * guess_text, which runs the text tests in a fixed order. The result carries a type or -1, with a
 * note when the choice is weak or failed. The layout tests read words at fixed offsets, so each
 * checks the size before it reads.
 */
#include "spectrum/guess_type.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/byte_order.h"
#include "spectrum/read_m2d.h"
#include "spectrum/read_n42.h"
#include "spectrum/read_spe_text.h"
#include "spectrum/text_format_part.h"

namespace spectrum {

namespace {

// A dot before the last slash belongs to a directory, so "run.1/data" has no extension and gives
// an empty string.
std::string lower_extension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Looks at no more than the first 4096 bytes. Bytes from 128 up pass, so accented text in any
// 8-bit encoding counts as text, and so does an empty file. 0x1A is let through because DOS
// programs may end a text file with it.
bool is_text(Bytes file) {
  const std::size_t n = std::min<std::size_t>(file.size(), 4096);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t c = file[i];
    if (c == 0 || (c < 32 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A)) return false;
  }
  return true;
}

// Each channel is a 4-byte count: 4096 channels after a 128-byte header make 16512 bytes.
std::size_t size_for(std::size_t header, std::size_t channels) { return header + 4 * channels; }

bool is_chn(Bytes f) { return f.size() >= 32 && platform::i16le(f.data(), 0) == -1; }
// Reads bytes 30 and 31, so call it only after is_chn has found at least 32 bytes.
std::size_t chn_channels(Bytes f) { return platform::u16le(f.data(), 30); }

bool is_s100(Bytes f) {
  if (f.size() < 128) return false;
  const std::size_t n = platform::u16le(f.data(), 126);
  return n > 0 && f.size() == size_for(128, n);
}

// The channel count is a product of two words, widened before the multiplication because two
// 16-bit values can overflow an int. With exact unset, data after the counts is accepted, which is
// a weak test and needs the extension to back it.
bool is_accuspec(Bytes f, bool exact) {
  if (f.size() < 1024) return false;
  const std::size_t n = static_cast<std::size_t>(platform::u16le(f.data(), 36)) * platform::u16le(f.data(), 38);
  if (n == 0 || n > static_cast<std::size_t>(model::max_channels)) return false;
  return exact ? f.size() == size_for(1024, n) : f.size() >= size_for(1024, n);
}

bool is_silena(Bytes f) {
  if (f.size() < 1670) return false;
  const std::size_t n = platform::u16le(f.data(), 2);
  return n > 0 && f.size() == size_for(1670, n);
}

// Text is refused first because .SPE is also the extension of a text format, and two characters at
// offset 100 could pass for a channel count.
bool is_sampo(Bytes f) {
  if (f.size() < 780 || is_text(f)) return false;
  const std::size_t n = platform::u16le(f.data(), 100);
  return n > 0 && n <= static_cast<std::size_t>(model::max_channels) && f.size() >= size_for(780, n);
}

bool is_nucleus(Bytes f) {
  if (f.size() < 512) return false;
  const std::size_t n = platform::u16le(f.data(), 266);
  return n > 0 && f.size() >= size_for(512, n);
}

// The mask drops the low byte of the block id, so 0x00012004 fits and 0x00012100 does not.
bool is_cnf(Bytes f) {
  if (f.size() < 0x830) return false;
  return (platform::u32le(f.data(), 0x70) & 0xFFFFFF00u) == 0x00012000u;
}

bool is_m2d_header(Bytes f) { return f.size() >= 3 && std::memcmp(f.data(), "M2D", 3) == 0; }

// Text whose first lines hold the same number (two or more) of comma- or
// semicolon-separated fields.
bool looks_like_csv(Bytes f) {
  if (!is_text(f)) return false;
  const std::vector<std::string> lines = text_file_lines(f.data(), std::min<std::size_t>(f.size(), 4096));
  std::size_t fields = 0, seen = 0;
  for (std::size_t k = 0; k < lines.size() && seen < 5; ++k) {
    // Blank lines neither count towards the five lines compared nor break the run of equal field
    // counts.
    if (lines[k].find_first_not_of(" \t") == std::string::npos) continue;
    const std::size_t n = 1 + static_cast<std::size_t>(std::count_if(lines[k].begin(), lines[k].end(),
                                                                      [](char c) { return c == ',' || c == ';'; }));
    if (n < 2 || (seen > 0 && n != fields)) return false;
    fields = n;
    ++seen;
  }
  return seen > 0;
}

// ASCII spectra: the first number, then at least that many more.
enum class AsciiFit { no, exact, more };
// Returns the first number through stated, which guess_text puts in its message. "3 10 20 30" is
// exact, a further number makes it more, and "3 10 20" is no.
AsciiFit ascii_fit(Bytes f, long long& stated) {
  if (!is_text(f)) return AsciiFit::no;
  TextScanner scan(f);
  if (!scan.read_i(stated) || stated <= 0) return AsciiFit::no;
  long long n = 0;
  // The count is tested before the next read, so nothing past the stated number is consumed and
  // at_end can tell exact from more.
  for (std::uint32_t v; n < stated && scan.read_lu(v);) ++n;
  if (n < stated) return AsciiFit::no;
  return scan.at_end() ? AsciiFit::exact : AsciiFit::more;
}

// The ASCII test comes first, and its "more" result ends the search without trying the other text
// formats. CSV comes last because equal field counts are the weakest evidence.
TypeGuess guess_text(Bytes f) {
  long long stated = 0;
  switch (ascii_fit(f, stated)) {
    case AsciiFit::exact: return {model::type_ascii, ""};
    case AsciiFit::more:
      // A bare list of counts whose first value is not a channel count (some
      // sets put the real time there): reading it as ASCII would take that value
      // as the number of channels.
      return {-1, "a text file whose first number (" + std::to_string(stated) +
                      ") is not its number of counts, so not an ASCII spectrum; --type ASCII reads it anyway"};
    case AsciiFit::no: break;
  }
  if (looks_like_spe_text(f)) return {model::type_spe_text, ""};
  if (looks_like_n42(f)) return {model::type_n42, ""};
  if (looks_like_csv(f)) return {model::type_csv, "guessed from its comma-separated columns"};
  return {-1, "a text file that is not an ASCII spectrum (the number of channels, then the counts)"};
}

}  // namespace

// M2D is answered before the range check, so its name does not depend on the table.
std::string type_name(int type) {
  if (type == model::type_m2d) return "M2D";
  if (type < 0 || type >= model::spectrum_type_count) return "?";
  return model::spectrum_types()[type].name;
}

// The lowered copy serves the M2D test alone; the table search gets the name as it was given.
int type_from_name(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "m2d") return model::type_m2d;
  return model::find_type_by_name(name);
}

TypeGuess guess_spectrum_type(const std::string& path, Bytes f) {
  // 1. Signatures that hold whatever the extension.
  if (is_chn(f)) {
    // With 4096 channels the counts end at byte 16416, so sizes from 16416 to 16927 are SEIKO and
    // 16928 upwards is ORTEC. A file too short for its counts goes to ORTEC as well.
    if (f.size() >= size_for(32, chn_channels(f)) && f.size() < size_for(32, chn_channels(f)) + 512)
      return {model::type_seiko, "a CHN file without the 512-byte trailer: taken as SEIKO"};
    return {model::type_ortec, ""};
  }
  if (is_m2d_header(f)) return {model::type_m2d, ""};

  // 2. The extension, checked against the layout.
  const std::string ext = lower_extension(path);
  if (ext == "chn") return {-1, "not a CHN file: its first 16-bit value is not -1"};
  if (ext == "mca") {
    // The exact S100 size is tried before the open-ended AccuSpec one, which could also accept an
    // S100 file whose words happen to multiply to a small count.
    if (is_s100(f)) return {model::type_s100, ""};
    if (is_accuspec(f, false)) return {model::type_accuspec, ""};
    return {model::type_s100, "the size does not fit the S100 or AccuSpec layout; read as S100"};
  }
  if (ext == "cnf") {
    if (is_cnf(f)) return {model::type_geniepc, ""};
    return {-1, "not a CNF file: no CAM block directory"};
  }
  if (ext == "spe") {
    if (is_sampo(f)) return {model::type_sampo90, ""};
    if (is_text(f)) return guess_text(f);
    return {-1, "the size does not fit the Sampo90 layout"};
  }
  if (ext == "n42" || ext == "xml") {
    if (looks_like_n42(f)) return {model::type_n42, ""};
    return {-1, "not an N42 document: no RadInstrumentData or N42InstrumentData element"};
  }
  if (ext == "csv") return is_text(f) ? TypeGuess{model::type_csv, ""} : TypeGuess{-1, "a binary file, not a CSV spectrum"};
  // The extension settles the type here; a size that does not fit adds a note but does not refuse
  // the file.
  if (ext == "spm") return {model::type_nucleus, is_nucleus(f) ? "" : "the size does not fit the Nucleus layout"};
  if (ext == "spl") return {model::type_trelm, ""};
  if (ext == "hpc") return {model::type_multiadc, ""};
  if (ext == "asc") return is_text(f) ? guess_text(f) : TypeGuess{-1, "a binary file, not an ASCII spectrum"};
  // Runs from strict to loose: exact size, minimum size, text, and then the raw array, which
  // accepts whatever is left. Moving a looser test up would hide those after it.
  if (ext == "dat") {
    if (is_silena(f)) return {model::type_silena, ""};
    if (is_accuspec(f, false)) return {model::type_accuspec, ""};
    if (is_text(f)) return guess_text(f);
    return {model::type_m2d, "a binary .DAT file that fits neither Silena nor AccuSpec: read as a raw M2D array"};
  }

  // 3. No known extension: the exact layouts, then text.
  if (is_s100(f)) return {model::type_s100, "guessed from the size (S100 layout)"};
  if (is_silena(f)) return {model::type_silena, "guessed from the size (Silena layout)"};
  // Without an extension the AccuSpec size must match exactly. Sampo90 and Nucleus, which have
  // just a minimum size, are not tried at all.
  if (is_accuspec(f, true)) return {model::type_accuspec, "guessed from the size (AccuSpec layout)"};
  if (is_cnf(f)) return {model::type_geniepc, ""};
  if (is_text(f)) return guess_text(f);
  return {-1, "the type cannot be told from the file; give it with --type"};
}

}  // namespace spectrum
