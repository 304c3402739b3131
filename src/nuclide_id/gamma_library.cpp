/*
 * Reads one sublibrary out of the bytes of a binary library, keeps its nuclide table in memory and
 * moves its gamma lines into a temporary slot file. load_library drives the sequence: unload, read
 * the file, parse into a local GammaLibrary that replaces the caller's on success, then restrict
 * to an energy range if asked. The slot file is first appended to in order and must be reopened
 * for update before a slot can be read or rewritten. Queries find a nuclide by its code and
 * compute the slot's place from the nuclide's offset, so offsets, line counts and slot size must
 * agree.
 */
#include "nuclide_id/gamma_library.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/byte_order.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/report_message.h"

namespace nuclide_id {

namespace {

// The function-local static is built at the first call, so a hook can be installed at any time,
// even during static initialisation.
StatusHook& status_hook() {
  static StatusHook hook;
  return hook;
}

void error(const std::string& text) { platform::report_message(platform::message_error, text); }

// Stage codes of a structural line that is missing or wrong.
enum Stage : int {
  stage_version = 1,
  stage_sublibrary_start = 2,
  stage_candidates = 3,
  stage_comment_eof = 5,
  stage_begin_nuclides = 6,
  stage_end_nuclides = 7,
  stage_gammas_eof = 8,
  stage_begin_gammas = 9,
  stage_begin_comment = 12,
  stage_gamma_lines = 13,
  stage_end_gammas = 19,
  stage_sublibrary_end = 22,
};

// The middle number is fixed at 1. A bad "Candidates:" line while reading for method 20 gives
// "(3,1,20)".
void stage_error(int stage, int method) {
  char text[96];
  std::snprintf(text, sizeof text, "I/O error or invalid library! (%d,%d,%d)", stage, 1, method);
  error(text);
}

constexpr std::size_t line_buffer = 255;  // text lines: at most 254 characters a read

// A read cursor over the library bytes with the text-line rules of the format.
class Cursor {
 public:
  // Keeps a reference to the bytes, so they must outlive the cursor.
  explicit Cursor(const std::vector<std::uint8_t>& bytes) : b_(bytes) {}

  bool at_end() const { return pos_ >= b_.size(); }
  std::size_t position() const { return pos_; }

  // One line as a 255-byte line buffer takes it: up to and including the LF, at
  // most 254 characters. False at the end of the data.
  bool read_line(std::string& line) {
    line.clear();
    if (at_end()) return false;
    // A longer line comes back in pieces, each read going on where the last one stopped: 300
    // characters arrive as 254 and then 46. Without an LF at its end, a line was cut here or by
    // the end of the data.
    while (!at_end() && line.size() < line_buffer - 1) {
      const char c = static_cast<char>(b_[pos_++]);
      line += c;
      if (c == '\n') break;
    }
    return true;
  }

  // White space and comment lines (first character ";", up to and including its
  // LF) are skipped; stops before the first other character.
  void skip() {
    while (!at_end()) {
      const unsigned char c = b_[pos_];
      if (std::isspace(c)) {
        ++pos_;
      } else if (c == ';') {
        while (!at_end() && b_[pos_] != '\n') ++pos_;
        // Steps over the LF, unless the comment line was ended by the end of the data.
        if (!at_end()) ++pos_;
      } else {
        break;
      }
    }
  }

  // Scans `word`, one character that must be `last`, then consumes white space.
  bool scan_word(const char* word, char last) {
    const std::size_t n = std::strlen(word);
    // The length test covers the word and its last character, so neither comparison reads past the
    // data. On a mismatch the cursor has not moved.
    if (pos_ + n + 1 > b_.size() || std::memcmp(b_.data() + pos_, word, n) != 0) return false;
    if (static_cast<char>(b_[pos_ + n]) != last) return false;
    pos_ += n + 1;
    while (!at_end() && std::isspace(b_[pos_])) ++pos_;
    return true;
  }

  bool take(std::size_t n, const std::uint8_t*& data) {
    // No method moves pos_ past the end, so the unsigned subtraction does not wrap. A failed take
    // leaves both the cursor and `data` unchanged; a successful one hands out a pointer into the
    // library bytes, not a copy.
    if (b_.size() - pos_ < n || pos_ > b_.size()) return false;
    data = b_.data() + pos_;
    pos_ += n;
    return true;
  }

 private:
  const std::vector<std::uint8_t>& b_;
  std::size_t pos_ = 0;
};

// n must be the length of the prefix. What follows the prefix, such as CR LF, is not looked at.
bool has_prefix(const std::string& line, const char* prefix, std::size_t n) {
  return line.size() >= n && std::memcmp(line.data(), prefix, n) == 0;
}

// The cast matters because isspace is undefined for negative char values. CR and LF count as white
// space and go too.
std::string trim_right(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

// Takes off one LF and then one CR, in that order; blanks before them stay.
std::string strip_line_end(std::string s) {
  if (!s.empty() && s.back() == '\n') s.pop_back();
  if (!s.empty() && s.back() == '\r') s.pop_back();
  return s;
}

// Positions of the first and last nuclide of every Z.
void build_z_index(GammaLibrary& lib) {
  lib.z_index.fill({});
  std::array<int, max_z> last{};
  std::array<bool, max_z> seen{};
  for (int i = 0; i < lib.nuclide_count; ++i) {
    const int z = code_z(lib.nuclides[static_cast<std::size_t>(i)].record.code);
    // A nuclide with a Z outside the table gets no entry, so find_nuclide does not find it, while
    // the linear find_nuclide_checked still can.
    if (z < 1 || z > max_z) continue;
    const std::size_t k = static_cast<std::size_t>(z - 1);
    if (!seen[k]) lib.z_index[k].first = i;
    seen[k] = true;
    // Overwritten at each nuclide of this Z, so it ends at the last one. Positions 4, 5 and 6 give
    // first 4 and count 6 - 4 + 1 = 3.
    last[k] = i;
  }
  for (std::size_t k = 0; k < lib.z_index.size(); ++k)
    if (seen[k]) lib.z_index[k].count = last[k] - lib.z_index[k].first + 1;
}

}  // namespace

void set_status_hook(StatusHook hook) { status_hook() = std::move(hook); }
void show_library_status(const std::string& text) {
  // Without an installed hook the text is dropped; calling an empty std::function would throw.
  if (status_hook()) status_hook()(text);
}

void internal_error(const char* word) { error(std::string("Internal error '") + word + "'"); }

// --- LineStore ----------------------------------------------------------------

void encode_slot(const LineSlot& s, std::uint8_t* out) {
  // The record takes bytes 0 to 20, the flag 21 and 22, the rank 23 and 24. Clearing the slot
  // first gives the 7 bytes after them their zeros.
  std::memset(out, 0, slot_size);
  encode_gamma(s.line, out);
  platform::put_u16le(out, 21, s.out_of_range);
  platform::put_u16le(out, 23, s.rank);
}

LineSlot decode_slot(const std::uint8_t* in) {
  LineSlot s;
  s.line = decode_gamma(in);
  s.out_of_range = platform::u16le(in, 21);
  s.rank = platform::u16le(in, 23);
  return s;
}

LineStore::~LineStore() { release(); }
LineStore::LineStore(LineStore&& other) noexcept : file_(other.file_), path_(std::move(other.path_)) {
  // The source must lose both handle and path, or its destructor would close and delete the file
  // that now belongs to this store.
  other.file_ = nullptr;
  other.path_.clear();
}
LineStore& LineStore::operator=(LineStore&& other) noexcept {
  if (this != &other) {
    // Closes and deletes the file held so far; otherwise its handle and name would be lost in the
    // assignments below.
    release();
    file_ = other.file_;
    path_ = std::move(other.path_);
    other.file_ = nullptr;
    other.path_.clear();
  }
  return *this;
}

bool LineStore::create(const std::string& dir) {
  release();
  std::optional<std::string> name = platform::make_system_temp_file(dir.empty() ? std::string("/tmp") : dir);
  if (!name) return false;
  path_ = *name;
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) {
    // After a failed open the name is removed and forgotten, so the store is back in its empty
    // state.
    std::remove(path_.c_str());
    path_.clear();
    return false;
  }
  return true;
}

bool LineStore::append(const LineSlot& slot) {
  std::uint8_t bytes[slot_size];
  encode_slot(slot, bytes);
  return file_ && std::fwrite(bytes, 1, slot_size, file_) == slot_size;
}

bool LineStore::reopen_for_update() {
  if (!file_) return false;
  // fwrite may only have filled the stream's buffer, so a failed write, as on a full disk, can
  // first show when fclose flushes it.
  const bool closed = std::fclose(file_) == 0;
  // "r+b" keeps the slots already written, where "wb" would empty the file. On failure path_ stays
  // set, so release still deletes the file.
  file_ = closed ? std::fopen(path_.c_str(), "r+b") : nullptr;
  return file_ != nullptr;
}

bool LineStore::read(std::uint32_t offset, LineSlot& slot) {
  std::uint8_t bytes[slot_size];
  // The seek also meets the C rule that an update stream needs repositioning between writing and
  // reading. `slot` changes only after a full 32-byte read.
  if (!file_ || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
  if (std::fread(bytes, 1, slot_size, file_) != slot_size) return false;
  slot = decode_slot(bytes);
  return true;
}

bool LineStore::write(std::uint32_t offset, const LineSlot& slot) {
  std::uint8_t bytes[slot_size];
  encode_slot(slot, bytes);
  if (!file_ || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
  // Flushing at once makes a disk error show up at the slot that caused it.
  return std::fwrite(bytes, 1, slot_size, file_) == slot_size && std::fflush(file_) == 0;
}

// Handle and path are both reset, so a second call, or a call on a store never created, does
// nothing.
void LineStore::release() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!path_.empty()) std::remove(path_.c_str());
  path_.clear();
}

// --- reading ------------------------------------------------------------------

bool read_sublibrary(const std::vector<std::uint8_t>& bytes, int method, const std::string& temp_dir,
                     GammaLibrary& out) {
  // Everything below fills a local library. An early return destroys it along with its temporary
  // file and leaves `out` untouched.
  const bool pgaa = method == method_pgaa;
  Cursor in(bytes);
  std::string line;

  // 1. Version line.
  unsigned major = 0, minor = 0;
  // Both version numbers are scanned as hexadecimal, so a minor number written "10" is 16.
  if (!in.read_line(line) || std::sscanf(line.c_str(), "Binary Korvalin Library - Version %x.%x", &major, &minor) != 2) {
    stage_error(stage_version, method);
    return false;
  }
  if (major != static_cast<unsigned>(library_version_major) || minor != static_cast<unsigned>(library_version_minor)) {
    error("Invalid library version or damaged library!");
    return false;
  }

  // 2. Sublibrary start: the NAA sublibrary comes first; PGAA may follow it.
  GammaLibrary lib;
  in.skip();
  if (!pgaa) {
    if (!in.read_line(line) || !has_prefix(line, "BEGIN SUBLIBRARY: NAA", 21)) {
      stage_error(stage_sublibrary_start, method);
      return false;
    }
  } else {
    // The search runs through whatever comes before, binary records included, in reads of at most
    // 254 bytes. The marker must stand at the start of a read, which the LF ending the line before
    // it ensures.
    bool found = false;
    while (in.read_line(line)) {
      if (has_prefix(line, "BEGIN SUBLIBRARY: PGAA", 22)) {
        found = true;
        break;
      }
    }
    if (!found) {
      stage_error(stage_sublibrary_start, method);
      return false;
    }
  }

  // 3, 4. Counts.
  unsigned long candidates = 0, gammas = 0;
  in.skip();
  // The scan result is tested before the value. The limit of 65535 also lets the count fit the int
  // it is stored in.
  if (!in.read_line(line) || std::sscanf(line.c_str(), "Candidates:%lu", &candidates) != 1 || candidates > 0xFFFF) {
    stage_error(stage_candidates, method);
    return false;
  }
  in.skip();
  // unsigned long can be 64 bits wide, while the line count is kept in 32 bits; larger values are
  // refused instead of being cut.
  if (!in.read_line(line) || std::sscanf(line.c_str(), "Gamma lines:%lu", &gammas) != 1 || gammas > 0xFFFFFFFFul) {
    stage_error(stage_gamma_lines, method);
    return false;
  }

  // 5, 6. Comment block; no skipping inside it.
  in.skip();
  if (!in.read_line(line) || !has_prefix(line, "BEGIN COMMENT", 13)) {
    stage_error(stage_begin_comment, method);
    return false;
  }
  for (;;) {
    if (!in.read_line(line)) {
      stage_error(stage_comment_eof, method);
      return false;
    }
    // The whole line must match, CR LF included. A line that merely begins with these words is
    // kept as comment text.
    if (line == "END COMMENT\r\n") break;
    // NAA comments lose their trailing white space; PGAA keeps its blanks but
    // not the line end, which a list box could not show.
    lib.comments.push_back(pgaa ? strip_line_end(line) : trim_right(line));
  }

  // 7. BEGIN NUCLIDES and the white space after it.
  in.skip();
  if (!in.scan_word("BEGIN NUCLIDE", 'S')) {
    stage_error(stage_begin_nuclides, method);
    return false;
  }
  lib.nuclide_count = static_cast<int>(candidates);
  lib.line_count = static_cast<std::uint32_t>(gammas);
  // Sized from the stated count before a record is read; if the data hold fewer records, take
  // fails in the loop below.
  lib.nuclides.resize(candidates);

  // The LineStore in the temporary directory.
  if (!lib.store.create(temp_dir)) {
    error("Temporary file I/O error for library!");
    return false;
  }

  // 8. Nuclide records.
  for (LibraryNuclide& n : lib.nuclides) {
    const std::uint8_t* rec = nullptr;
    if (!in.take(nuclide_record_size, rec)) {
      error("I/O error during read library!");
      return false;
    }
    n.record = decode_nuclide(rec);
  }

  // 9, 10.
  in.skip();
  if (!in.scan_word("END OF NUCLIDE", 'S')) {
    stage_error(stage_end_nuclides, method);
    return false;
  }
  in.skip();
  if (!in.read_line(line)) {
    stage_error(stage_gammas_eof, method);
    return false;
  }
  // Matching the line with its CR LF leaves the cursor on the first record byte. Nothing may be
  // skipped after it, since record bytes can have the values of blanks or semicolons.
  if (line != "BEGIN GAMMAS\r\n") {
    stage_error(stage_begin_gammas, method);
    return false;
  }

  // 11. Gamma records into zeroed slots, with the running maximum intensity of
  // the current nuclide; a line whose code no remaining nuclide has is damage.
  std::size_t current = 0;
  double running_max = 0.0;
  for (std::uint32_t i = 0; i < lib.line_count; ++i) {
    const std::uint8_t* rec = nullptr;
    if (!in.take(gamma_record_size, rec)) {
      error("I/O error during read library!");
      return false;
    }
    // Flag and rank stay 0 until restrict_library runs, so in an unrestricted library rank 0 does
    // not mean out of range.
    LineSlot slot;
    slot.line = decode_gamma(rec);
    // Reached only with an empty nuclide table, because the advance below returns as soon as
    // `current` passes the end.
    if (current >= lib.nuclides.size()) {
      error("Invalid library version or damaged library!");
      return false;
    }
    if (slot.line.code != lib.nuclides[current].record.code) {
      // A change of code closes the current nuclide. Intensities 3, 8 and 5 followed by another
      // code store 8, and the maximum starts again from 0.
      lib.nuclides[current].max_intensity = running_max;
      running_max = 0.0;
      ++current;
      if (current >= lib.nuclides.size()) {
        error("Invalid library version or damaged library!");
        return false;
      }
    }
    if (slot.line.intensity > running_max) running_max = slot.line.intensity;
    if (!lib.store.append(slot)) {
      error("I/O error during read library!");
      return false;
    }
  }
  // The last nuclide has no change of code after it, so its maximum is stored here. The test
  // covers a library without nuclides.
  if (current < lib.nuclides.size()) lib.nuclides[current].max_intensity = running_max;
  // The store was open for writing only; fetch_line and restrict_library need it open for update.
  if (!lib.store.reopen_for_update()) {
    error("Temporary file I/O error for library!");
    return false;
  }

  // 12, 13.
  in.skip();
  if (!in.read_line(line) || !has_prefix(line, "END OF GAMMAS", 13)) {
    stage_error(stage_end_gammas, method);
    return false;
  }
  in.skip();
  if (!in.read_line(line) || !(pgaa ? has_prefix(line, "END OF SUBLIBRARY: PGAA", 23)
                                    : has_prefix(line, "END OF SUBLIBRARY: NAA", 22))) {
    stage_error(stage_sublibrary_end, method);
    return false;
  }

  // Offsets follow the line counts of the records, whatever the gamma block held.
  std::uint32_t offset = 0;
  for (LibraryNuclide& n : lib.nuclides) {
    n.store_offset = offset;
    // Line counts 3, 2 and 4 give the offsets 0, 96 and 160. A negative count takes no room.
    offset += static_cast<std::uint32_t>(std::max<int>(0, n.record.line_count)) * slot_size;
  }
  // Selection comes before count_selected below, so selected_at_load equals the number of
  // nuclides.
  select_all(lib);
  build_z_index(lib);
  lib.q_order.assign(lib.nuclides.size(), 0);
  lib.selected_at_load = count_selected(lib);
  // For NAA the caller's own method code is kept, so load_library reads again when asked for a
  // different NAA method.
  lib.kind = pgaa ? method_pgaa : method;

  // The replaced library's temporary file is deleted here, after the last step that can fail. The
  // move then hands over the new store, leaving the local one with no file to delete.
  unload_library(out);
  out = std::move(lib);
  return true;
}

bool read_sublibrary_file(const std::string& path, int method, const std::string& temp_dir, GammaLibrary& lib) {
  // Binary mode keeps CR LF pairs as they are, which the exact line comparisons of the parser
  // depend on.
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error("Cannot open Binary Korvalin Library!");
    return false;
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) {
    error("Cannot open Binary Korvalin Library!");
    return false;
  }
  return read_sublibrary(bytes, method, temp_dir, lib);
}

bool load_library(GammaLibrary& lib, const std::string& path, int method, const std::string& temp_dir,
                  bool restrict, double lower, double upper) {
  // A sublibrary already loaded for this method stays as it is, with its current energy range;
  // path and limits of this call are then not used.
  if (lib.loaded() && lib.kind == method) return true;
  // The old library goes before the new one is read, so after a failed load `lib` is empty, unlike
  // after a failed read_sublibrary.
  unload_library(lib);
  if (method >= method_fiss || method < 0) return false;  // no sublibrary for these kinds
  show_library_status(method < method_pgaa ? "Reading Standard NAA Library..." : "Reading Standard PGAA Library...");
  const bool ok = read_sublibrary_file(path, method, temp_dir, lib);
  // Cleared before the result is tested, so the reading text does not stay up after a failure.
  show_library_status("");
  if (!ok) return false;
  if (restrict) restrict_library(lib, lower, upper);
  return true;
}

// Pointers obtained from find_nuclide are invalid after this, since the table is emptied.
// Resetting kind is what makes loaded() false.
void unload_library(GammaLibrary& lib) {
  lib.store.release();
  lib.nuclides.clear();
  lib.nuclides.shrink_to_fit();
  lib.comments.clear();
  lib.z_index.fill({});
  lib.q_order.clear();
  lib.nuclide_count = 0;
  lib.line_count = 0;
  lib.lines_in_range = 0;
  lib.lower = lib.upper = 0.0;
  lib.selected_at_load = 0;
  lib.kind = method_none;
}

// --- restriction and queries -------------------------------------------------

void restrict_library(GammaLibrary& lib, double lower, double upper) {
  // Written as a negation so that a NaN limit is refused as well.
  if (!(upper > lower)) return;
  lib.lower = lower;
  lib.upper = upper;
  show_library_status("Restricting gammas...");
  lib.lines_in_range = 0;
  for (LibraryNuclide& n : lib.nuclides) {
    // Counts and maximum are rebuilt from nothing each time. With limits 100 and 1000, energies
    // 50, 200 and 900 get the ranks 0, 1 and 2 and a count of 2.
    n.in_range_lines = 0;
    double running_max = 0.0;
    for (int j = 0; j < n.record.line_count; ++j) {
      const std::uint32_t at = n.store_offset + static_cast<std::uint32_t>(j) * slot_size;
      LineSlot slot;
      if (!lib.store.read(at, slot)) break;
      const double e = slot.line.energy;
      if (e < lower || e > upper) {
        // Lines are marked, not removed, and both branches set flag and rank, so a later call can
        // widen the range again.
        slot.out_of_range = 1;
        slot.rank = 0;
      } else {
        ++lib.lines_in_range;
        ++n.in_range_lines;
        slot.out_of_range = 0;
        slot.rank = static_cast<std::uint16_t>(n.in_range_lines);
        if (slot.line.intensity > running_max) running_max = slot.line.intensity;
      }
      if (!lib.store.write(at, slot)) break;
    }
    // Stays 0 for a nuclide without a line in the range.
    n.max_intensity = running_max;
  }
  show_library_status("");
}

const LibraryNuclide* find_nuclide(const GammaLibrary& lib, NuclideCode code) {
  const int z = code_z(code);
  if (z < 1 || z > max_z) return nullptr;
  const ZIndexEntry& e = lib.z_index[static_cast<std::size_t>(z - 1)];
  // The span can hold other nuclides if the table is not in code order, so each code is compared.
  // The second bound keeps the index inside the table.
  for (int i = e.first; i < e.first + e.count && i < static_cast<int>(lib.nuclides.size()); ++i)
    if (lib.nuclides[static_cast<std::size_t>(i)].record.code == code) return &lib.nuclides[static_cast<std::size_t>(i)];
  return nullptr;
}

LibraryNuclide* find_nuclide(GammaLibrary& lib, NuclideCode code) {
  // Casting const away is valid here because the library passed in is not const.
  return const_cast<LibraryNuclide*>(find_nuclide(static_cast<const GammaLibrary&>(lib), code));
}

// Meant for codes that must be present: a missing one brings up a message, where find_nuclide just
// returns null.
LibraryNuclide* find_nuclide_checked(GammaLibrary& lib, NuclideCode code) {
  for (LibraryNuclide& n : lib.nuclides)
    if (n.record.code == code) return &n;
  internal_error("iurytww");
  return nullptr;
}

const LineSlot* fetch_line(GammaLibrary& lib, NuclideCode code, int number) {
  const LibraryNuclide* n = find_nuclide(lib, code);
  if (!n) return nullptr;
  // Line numbers start at 1. An unknown code returned null above without a message, while a bad
  // number is reported.
  if (number < 1) {
    internal_error("iouhascx");
    return nullptr;
  }
  if (number > n->record.line_count) {
    internal_error(";ljascws");
    return nullptr;
  }
  const std::uint32_t at = n->store_offset + static_cast<std::uint32_t>(number - 1) * slot_size;
  if (!lib.store.read(at, lib.fetched)) {
    error("I/O error during read temporary file of gamma library!");
    // This empties the nuclide table too, so after a null result a caller must not go on using
    // nuclide pointers it held; loaded() tells whether this happened.
    unload_library(lib);
    return nullptr;
  }
  return &lib.fetched;
}

int count_selected(const GammaLibrary& lib) {
  // Tests the selected bit alone, so a selected nuclide that is also excluded counts.
  return static_cast<int>(std::count_if(lib.nuclides.begin(), lib.nuclides.end(),
                                        [](const LibraryNuclide& n) { return n.selected(); }));
}

void select_all(GammaLibrary& lib) {
  for (LibraryNuclide& n : lib.nuclides) {
    // The mask clears 0x01, 0x04 and 0x08 and leaves higher bits alone: flags 0x0D become 0x0F and
    // then 0x02.
    n.flags = static_cast<std::uint8_t>((n.flags | nuclide_selected) & ~(nuclide_work_b | nuclide_excluded | nuclide_work_a));
    n.q = -1.0;
  }
}

std::vector<std::string> library_info_lines(const GammaLibrary& lib, const std::string& base_name) {
  // Each minimum starts high and each maximum at 0, so the first nuclide replaces them. With an
  // empty table max_a stays 0, which selects the text without masses below.
  int min_a = 300, max_a = 0, min_z = max_z, max_z_seen = 0;
  for (const LibraryNuclide& n : lib.nuclides) {
    const int a = code_mass(n.record.code), z = code_z(n.record.code);
    min_a = std::min(min_a, a);
    max_a = std::max(max_a, a);
    min_z = std::min(min_z, z);
    max_z_seen = std::max(max_z_seen, z);
  }
  std::vector<std::string> out;
  char text[160];
  // snprintf cuts the text at 159 characters, so a long base name cannot overrun the buffer.
  std::snprintf(text, sizeof text, "'%s' %s Library", base_name.c_str(), method_name(lib.kind));
  out.push_back(text);
  const std::string zlo = element_symbol(min_z), zhi = element_symbol(max_z_seen);
  // A single nuclide with mass 0 makes min_a 0 and drops the mass range from the text.
  if (min_a != 0 && max_a != 0)
    std::snprintf(text, sizeof text, " % 3d nuclides (Z=%s-%s, A=%d-%d)", lib.nuclide_count, zlo.c_str(), zhi.c_str(),
                  min_a, max_a);
  else
    std::snprintf(text, sizeof text, " % 3d nuclides (Z=%s-%s)", lib.nuclide_count, zlo.c_str(), zhi.c_str());
  out.push_back(text);
  std::snprintf(text, sizeof text, "%5" PRIu32 " gamma lines", lib.line_count);
  out.push_back(text);
  return out;
}

std::vector<std::string> library_comment_pieces(const GammaLibrary& lib) {
  std::vector<std::string> out;
  // Each comment is copied, so dropping the "*" leaves the library's own text unchanged.
  for (std::string c : lib.comments) {
    if (!c.empty() && c[0] == '*') c.erase(0, 1);
    // An empty comment needs its own entry, since the cutting loop would add nothing and the blank
    // line would vanish. A lone "*" ends up here as well.
    if (c.empty()) {
      out.push_back("");
      continue;
    }
    // 95 characters give pieces of 40, 40 and 15; substr shortens the last one by itself.
    for (std::size_t i = 0; i < c.size(); i += 40) out.push_back(c.substr(i, 40));
  }
  return out;
}

}  // namespace nuclide_id
