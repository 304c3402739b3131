// The loaded sublibrary of a binary gamma library. Only the nuclide table stays
// in memory; the gamma lines live in the LineStore, a temporary file of 32-byte
// slots (the 21 file bytes, a 16-bit out-of-range flag, a 16-bit in-range rank
// and 7 zero bytes), fetched one at a time into a shared buffer. Energies keV.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "nuclide_id/library_format.h"

namespace nuclide_id {

constexpr std::size_t slot_size = 32;

// Flags of a LibraryNuclide.
enum NuclideFlag : std::uint8_t {
  nuclide_work_a = 0x01,    // working bit of the analysis
  nuclide_selected = 0x02,  // "To analyze" (cleared: "To skip")
  nuclide_work_b = 0x04,    // working bit
  nuclide_excluded = 0x08,  // dropped by half-life, only while an analysis or report runs
};

// One LineStore slot.
struct LineSlot {
  GammaRecord line;
  std::uint16_t out_of_range = 0;  // 1: outside the current energy range
  std::uint16_t rank = 0;          // 1-based among the nuclide's in-range lines, 0 out of range
};
void encode_slot(const LineSlot& s, std::uint8_t* out);  // 32 bytes
LineSlot decode_slot(const std::uint8_t* in);

struct LibraryNuclide {
  NuclideRecord record;
  std::uint32_t store_offset = 0;  // byte offset of the first slot: earlier line counts * 32
  std::uint8_t flags = 0;
  double q = -1.0;                 // qualifier; -1 before an analysis
  double max_intensity = 0.0;      // largest intensity among the in-range lines
  std::int16_t in_range_lines = 0;

  bool selected() const { return (flags & nuclide_selected) != 0; }
  bool excluded() const { return (flags & nuclide_excluded) != 0; }
};

// The temporary file of line slots; deleted when closed.
class LineStore {
 public:
  LineStore() = default;
  ~LineStore();
  LineStore(LineStore&& other) noexcept;
  LineStore& operator=(LineStore&& other) noexcept;
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;

  // A unique temporary file in `dir`, opened for binary writing.
  bool create(const std::string& dir);
  bool append(const LineSlot& slot);
  // Closes the written file and opens it again for update.
  bool reopen_for_update();
  bool read(std::uint32_t offset, LineSlot& slot);
  bool write(std::uint32_t offset, const LineSlot& slot);
  // Closes and deletes the file.
  void release();

  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
};

struct ZIndexEntry {
  int first = 0;  // table position of the first nuclide with this Z
  int count = 0;  // positions from the first to the last such nuclide, inclusive; 0 none
};

struct GammaLibrary {
  int kind = method_none;  // method code of the loaded sublibrary, -1 none
  int nuclide_count = 0;
  std::uint32_t line_count = 0;
  std::vector<LibraryNuclide> nuclides;  // ascending code order
  std::vector<std::string> comments;
  LineStore store;
  std::array<ZIndexEntry, max_z> z_index{};
  double lower = 0.0;  // current energy range (keV)
  double upper = 0.0;
  std::uint32_t lines_in_range = 0;
  std::vector<NuclideCode> q_order;  // report order of the Q list
  int selected_at_load = 0;
  LineSlot fetched;                  // the shared buffer of fetch_line

  bool loaded() const { return kind != method_none; }
};

// Status line texts ("Reading Standard NAA Library...", "Restricting gammas...");
// an empty text clears. The interactive program installs the status line.
using StatusHook = std::function<void(const std::string&)>;
void set_status_hook(StatusHook hook);
void show_library_status(const std::string& text);

// Reads the sublibrary for `method` (below 20: NAA, 20: PGAA) from the bytes of
// a library file into `lib`, creating its LineStore in `temp_dir`. Every failure
// is shown with its message and leaves `lib` as it was: it is replaced only by
// a completely read sublibrary.
bool read_sublibrary(const std::vector<std::uint8_t>& bytes, int method, const std::string& temp_dir,
                     GammaLibrary& lib);
// The same from a file; "Cannot open Binary Korvalin Library!" when it cannot be read.
bool read_sublibrary_file(const std::string& path, int method, const std::string& temp_dir, GammaLibrary& lib);

// Loads the sublibrary for `method` unless it is the one loaded: unloads, shows
// the reading status, reads, and on success restricts to [lower, upper] when
// `restrict` is set. Methods 30 and above have no sublibrary and fail.
bool load_library(GammaLibrary& lib, const std::string& path, int method, const std::string& temp_dir,
                  bool restrict, double lower, double upper);

// Closes and deletes the LineStore and empties the tables; kind -1.
void unload_library(GammaLibrary& lib);

// Marks every line inside [lower, upper] (inclusive) with its in-range rank and
// recomputes the in-range counts and maximum intensities. upper <= lower
// leaves everything as it is.
void restrict_library(GammaLibrary& lib, double lower, double upper);

// The nuclide with `code` through the ZIndex; null when absent.
LibraryNuclide* find_nuclide(GammaLibrary& lib, NuclideCode code);
const LibraryNuclide* find_nuclide(const GammaLibrary& lib, NuclideCode code);
// The same by a linear search; "Internal error 'iurytww'" when not found.
LibraryNuclide* find_nuclide_checked(GammaLibrary& lib, NuclideCode code);

// Line `number` (1..n) of the nuclide `code` in the shared buffer, valid until
// the next fetch; null for an unknown code or a bad number (with its internal
// error). A failed read unloads the library.
const LineSlot* fetch_line(GammaLibrary& lib, NuclideCode code, int number);

int count_selected(const GammaLibrary& lib);
// Marks every nuclide selected and clears the working and excluded bits.
void select_all(GammaLibrary& lib);

// The three text lines of the library information and its comment lines cut
// into pieces of 40 characters (a leading "*" dropped).
std::vector<std::string> library_info_lines(const GammaLibrary& lib, const std::string& base_name);
std::vector<std::string> library_comment_pieces(const GammaLibrary& lib);

// Shows "Internal error '<word>'" (short consistency code words).
void internal_error(const char* word);

}  // namespace nuclide_id
