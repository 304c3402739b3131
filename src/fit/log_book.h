// The fit log book: a binary file of region blocks (FitRegion + its PeakResults,
// log_records.h), appended one per fit and never rewritten except for the two
// version links at 548 and 552 of a record. A refit is linked to the version it
// supersedes; exactly one version of a region is active (its link at 552 is
// positive). While the book is open it keeps the region index (active versions,
// ordered by channel) and enters the peaks of active versions into the PeakList.
//
// Every operation orders its writes so that an interruption at any byte (process
// killed, disk full) never loses a region that was active before: a new block is
// complete on disk before any link points to it, a version is made active before
// the one it replaces is made inactive, and opening the file repairs whatever an
// interrupted operation left half done (repair rules in log_book.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fit/log_records.h"
#include "model/peak_list.h"

namespace fit {

// Random-access bytes under a log book (a file, or memory in tests).
class LogFile {
 public:
  virtual ~LogFile() = default;
  virtual std::int64_t size() = 0;  // bytes, -1 when it cannot be told
  // Reads exactly n bytes at offset; false on a short read or an error.
  virtual bool read_at(std::int64_t offset, std::uint8_t* data, std::size_t n) = 0;
  // Writes n bytes at offset and hands them to the system; false when not all went.
  virtual bool write_at(std::int64_t offset, const std::uint8_t* data, std::size_t n) = 0;
  virtual bool truncate(std::int64_t size) = 0;
  // Waits until everything written is on the device.
  virtual bool sync() = 0;
};

// Opens (creating it) the file at `path` for reading and writing; with
// `replace_existing` an existing file of that name is deleted first. Null on failure.
std::unique_ptr<LogFile> open_log_file(const std::string& path, bool replace_existing);

enum class [[nodiscard]] LogStatus {
  ok,
  not_open,        // no log book is open; nothing done
  cannot_open,     // the file could not be created or opened; nothing changed
  not_a_log,       // the file holds something other than region blocks; not opened, not changed
  io_error,        // a read or write failed; the book was re-read from the file (closed if that failed too)
  too_large,       // the block would end beyond the 2 GiB that 32-bit links address; nothing written
  no_such_region,  // the index or offset names no region; nothing done
  no_version,      // there is no older (newer) version to show; nothing done
  bad_block,       // the block's channels or peak count are out of range; nothing written
  no_spectrum,     // no spectrum is loaded (every channel holds at most 1 count); not opened
};

// Message for a failed status ("" for ok), naming the file where it helps.
std::string log_status_message(LogStatus status, const std::string& path);

// One active region version, as the region index keeps it.
struct RegionIndexEntry {
  std::int32_t offset = 0;          // file offset of the FitRegion record
  int il = 0, ir = 0;               // first and last channel
  std::int32_t previous = no_link;  // the record's value at 548
  std::int32_t next = no_link;      // the record's value at 552 (positive: active)
  double tolerance = 0.0;           // F = 3.33022*W, twice the FWHM, channels
  char mark = ' ';                  // '*' when chi2r exceeds the chi-square limit
};

enum class VersionStep { older, newer };  // "<<" and ">>"

// The read-out beside a region: "<<REFITS" when there is an older version,
// "  REFITS" when only a newer one exists; ">>" when there is a newer one.
struct RefitsMarks {
  const char* left = "";
  const char* right = "";
};
RefitsMarks refits_marks(std::int32_t previous, std::int32_t next);

// What the last open found and mended.
struct OpenSummary {
  int blocks = 0;                    // complete region blocks in the file
  int repaired_records = 0;          // records whose links were rewritten
  std::int64_t discarded_bytes = 0;  // incomplete block cut from the end
};

class LogBook {
 public:
  LogBook() = default;
  LogBook(const LogBook&) = delete;
  LogBook& operator=(const LogBook&) = delete;

  // Opens the file, scans and repairs it, builds the region index and enters the
  // peaks of the active versions into `peaks` (its fitted entries are replaced).
  // `dual_half_channels` is the channel count of one half with the dual option,
  // 0 without. A book already open stays open when this fails.
  LogStatus open(const std::string& path, bool replace_existing, int dual_half_channels, model::PeakList& peaks);
  LogStatus open(std::unique_ptr<LogFile> file, const std::string& path, int dual_half_channels,
                 model::PeakList& peaks);

  // Closes the file, deleting it when asked; empties the region index and `peaks`.
  LogStatus close(bool delete_file, model::PeakList& peaks);

  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  const OpenSummary& open_summary() const { return summary_; }

  // Active versions ordered by channel (first half before second half).
  const std::vector<RegionIndexEntry>& regions() const { return index_; }
  // Index of the active version at `offset`, or -1.
  int find_region(std::int32_t offset) const;

  // Appends the block; a region it covers (the closest active one within the
  // tolerance) is superseded: the new version follows it in its chain. The new
  // version's peaks enter `peaks`. `offset` receives where the block went.
  LogStatus append_region(const RegionBlock& block, model::PeakList& peaks, std::int32_t* offset = nullptr);
  // The two halves of a dual-option fit, stored as a pair (first half first).
  LogStatus append_region_pair(const RegionBlock& first, const RegionBlock& second, model::PeakList& peaks,
                               std::int32_t* first_offset = nullptr, std::int32_t* second_offset = nullptr);

  // Reads the block at `offset` (any version, active or not).
  LogStatus read_region(std::int32_t offset, RegionBlock& out);

  // Makes the older or newer version of region `index` the active one; `active`
  // receives its offset. With the dual option step the first half, then the second.
  LogStatus show_version(int index, VersionStep step, model::PeakList& peaks, std::int32_t* active = nullptr);

  // Deletes the active version of region `index`: its newer version, else its
  // older one, becomes active (`reactivated`, no_link when neither exists). The
  // record stays in the file, marked deleted. With the dual option delete the
  // first half, then the second.
  LogStatus delete_region(int index, model::PeakList& peaks, std::int32_t* reactivated = nullptr);

  // With the dual option: region `index` of the first half and its second half
  // (IL and IR plus the half length), the first half first. An interruption
  // between the two leaves a pair whose second half the open brings into step.
  LogStatus show_version_pair(int index, VersionStep step, model::PeakList& peaks);
  LogStatus delete_region_pair(int index, model::PeakList& peaks);

  // Links of any complete record (for the read-out of inactive versions); false
  // when `offset` is not a record.
  bool links_of(std::int32_t offset, std::int32_t& previous, std::int32_t& next) const;

  // One complete record as the book knows it (public for the repair code).
  struct Record {
    std::int32_t offset = 0;
    int il = 0, ir = 0;
    int peak_count = 0;
    std::int32_t previous = no_link;
    std::int32_t next = no_link;
    double width = 0.0;  // W, channels
    double chi2r = 0.0;
    double chi2_limit = 0.0;
    std::vector<model::PeakEntry> peaks;  // entries this version gives the PeakList
  };

 private:
  Record* record_at(std::int32_t offset);
  int find_match(int il, int ir) const;
  std::int32_t partner_of(int index) const;
  bool write_link(Record& r, std::size_t at, std::int32_t value);
  LogStatus append_blocks(const RegionBlock* blocks, int count, model::PeakList& peaks, std::int32_t* offsets);
  LogStatus recover(model::PeakList& peaks);
  void rebuild_index();
  void enter_peaks(const Record& r, model::PeakList& peaks) const;

  std::unique_ptr<LogFile> file_;
  std::string path_;
  int dual_half_ = 0;
  std::int64_t end_ = 0;          // end of the last complete block
  std::vector<Record> records_;  // every complete block, by offset
  std::vector<RegionIndexEntry> index_;
  OpenSummary summary_;
};

}  // namespace fit
