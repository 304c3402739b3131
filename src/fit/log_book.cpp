#include "fit/log_book.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <filesystem>

#include "platform/byte_order.h"
#include "model/spectrum.h"

namespace fit {

namespace {

using Record = LogBook::Record;

constexpr double tolerance_factor = 3.33022;  // 2 * 1.66511: twice the FWHM per unit of W
constexpr int max_peaks_per_record = 40;      // n <= 40 free parameters, at least two per peak
constexpr int max_free_parameters = 40;
constexpr std::int64_t max_log_size = INT32_MAX;  // links are 32-bit offsets

// --- links ----------------------------------------------------------------
// The value at 552 holds the next version's offset, positive while the record is
// active and negated while it is not; 0x7FFFFFFF (active) and 0x80000001
// (inactive) stand for "no next version".

bool is_active(std::int32_t next) { return next > 0; }

std::int32_t target_of(std::int32_t next) {
  if (next == no_link || next == deleted_mark || next == 0 || next == INT32_MIN) return no_link;
  return next < 0 ? -next : next;
}

std::int32_t next_value(std::int32_t target, bool active) {
  if (target == no_link) return active ? no_link : deleted_mark;
  return active ? target : -target;
}

// --- scanning --------------------------------------------------------------

// The fields of a record's first `n` bytes that can be judged look like a region:
// 0 <= IL <= IR < 16384, at most 40 peaks, 0..40 free parameters.
bool plausible_prefix(const std::uint8_t* b, std::size_t n) {
  using namespace platform;
  if (n >= 4) {
    const int il = i16le(b, 0), ir = i16le(b, 2);
    if (il < 0 || ir < il || ir >= model::max_channels) return false;
  }
  if (n >= 8 && u16le(b, 6) > max_peaks_per_record) return false;
  if (n >= 10) {
    const int free = i16le(b, 8);
    if (free < 0 || free > max_free_parameters) return false;
  }
  return true;
}

Record record_of(std::int32_t offset, const RegionBlock& block) {
  Record r;
  r.offset = offset;
  r.il = block.region.il;
  r.ir = block.region.ir;
  r.peak_count = static_cast<int>(block.peaks.size());
  r.previous = block.region.previous;
  r.next = block.region.next;
  r.width = block.region.width;
  r.chi2r = block.region.chi2r;
  r.chi2_limit = block.region.chi2_limit;
  for (const PeakResult& p : block.peaks) {
    if (p.area < 0.0f) continue;  // a peak the reports skip never enters the list
    model::PeakEntry e;
    e.log_offset = offset;
    e.position = p.position;
    e.sigma = p.sigma_position;
    e.area = p.area;
    e.area_sigma = p.sigma_area;
    r.peaks.push_back(e);
  }
  return r;
}

struct Loaded {
  std::vector<Record> records;
  std::vector<std::pair<std::size_t, std::size_t>> pairs;  // dual option: (first half, second half)
  std::int64_t end = 0;                                    // end of the last complete block
  std::int64_t size = 0;                                   // file size as found
};

LogStatus scan(LogFile& file, int dual_half, Loaded& out) {
  out.size = file.size();
  if (out.size < 0) return LogStatus::io_error;
  if (out.size > max_log_size) return LogStatus::not_a_log;
  std::vector<std::uint8_t> header(fit_region_size);
  std::int64_t pos = 0;
  while (pos < out.size) {
    const std::int64_t remaining = out.size - pos;
    if (remaining < static_cast<std::int64_t>(fit_region_size)) {
      // A block cut short: its bytes must still look like the start of a region.
      if (!file.read_at(pos, header.data(), static_cast<std::size_t>(remaining))) return LogStatus::io_error;
      if (!plausible_prefix(header.data(), static_cast<std::size_t>(remaining))) return LogStatus::not_a_log;
      break;
    }
    if (!file.read_at(pos, header.data(), fit_region_size)) return LogStatus::io_error;
    if (!plausible_prefix(header.data(), fit_region_size)) return LogStatus::not_a_log;
    RegionBlock block;
    block.region = decode_fit_region(header.data());
    const std::size_t size = region_block_size(block.region.peak_count);
    if (remaining < static_cast<std::int64_t>(size)) break;  // its peaks are cut short
    std::vector<std::uint8_t> peaks(size - fit_region_size);
    if (!peaks.empty() && !file.read_at(pos + static_cast<std::int64_t>(fit_region_size), peaks.data(), peaks.size()))
      return LogStatus::io_error;
    for (std::size_t k = 0; k < block.region.peak_count; ++k)
      block.peaks.push_back(decode_peak_result(peaks.data() + k * peak_result_size));
    out.records.push_back(record_of(static_cast<std::int32_t>(pos), block));
    pos += static_cast<std::int64_t>(size);
  }
  out.end = pos;

  // With the dual option a first-half record may be followed by its second half:
  // the next record when its IL and IR are the first's plus the half length.
  if (dual_half > 0) {
    for (std::size_t i = 0; i + 1 < out.records.size(); ++i) {
      const Record& a = out.records[i];
      const Record& b = out.records[i + 1];
      if (a.il < dual_half && b.il == a.il + dual_half && b.ir == a.ir + dual_half) {
        out.pairs.emplace_back(i, i + 1);
        ++i;
      }
    }
  }
  return LogStatus::ok;
}

// --- repair ----------------------------------------------------------------
// An interrupted operation leaves one of a few patterns, all mended here so that
// each chain of versions is consistent and has exactly one active version:
//  1. Dual option: the second record of a pair takes the active mark of the
//     first (an append writes both halves inactive and activates the first as
//     its commit, so this brings the second along).
//  2. Links that name no record (or the record itself) are dropped, and so is a
//     back link of the first block. Chain order is not file order: a refit of
//     an older version lies after its newer one.
//  3. Uncommitted insertion: an active record that no record points at, whose
//     older version still points where the new one points, was appended and
//     activated but not yet linked; the insertion is completed. (The older
//     version may already be inactive: the pair rule makes it so when its first
//     half was linked.)
//  4. Back links follow the forward links; a record named by two forward links
//     keeps the one its back link confirms (else the newest in the file), the
//     other loses it. A new block that never became active is left unlinked and
//     so ends as a deleted record.
//  5. A chain with two active versions keeps the newest active one; a chain of
//     several versions with none active makes its newest active. A chain that
//     holds second halves keeps the marks of rule 1 instead and, should it have
//     two active versions (a damaged file), is cut between them.
// The rules are applied again until nothing changes, so that opening a repaired
// file changes nothing.
// Writes that activate come before writes that deactivate, so an interrupted
// repair leaves nothing worse than it found. Links are rewritten with aligned
// 4-byte writes, which a device completes or not.

class Repair {
 public:
  Repair(std::vector<Record>& records, const std::vector<std::pair<std::size_t, std::size_t>>& pairs)
      : r_(records), pairs_(pairs) {}

  // Rounds until nothing changes. After the first round links are only ever
  // removed, so this ends; the cap only guards against a fault of this code.
  void run() {
    std::vector<bool> second_half(r_.size(), false);
    for (auto [first, second] : pairs_) second_half[second] = true;
    for (int round = 0; round < max_rounds; ++round) {
      const std::vector<Record> before = r_;
      follow_first_halves();
      drop_stray_links();
      complete_insertions();
      follow_forward_links();
      const std::vector<std::vector<std::size_t>> chains = build_chains();
      auto has_second = [&](const std::vector<std::size_t>& chain) {
        return std::any_of(chain.begin(), chain.end(), [&](std::size_t k) { return second_half[k]; });
      };
      for (const auto& chain : chains)
        if (!has_second(chain)) settle(chain);
      follow_first_halves();
      for (const auto& chain : chains)
        if (has_second(chain)) separate_actives(chain);
      if (std::equal(before.begin(), before.end(), r_.begin(), [](const Record& a, const Record& b) {
            return a.previous == b.previous && a.next == b.next;
          }))
        break;
    }
  }

 private:
  int find(std::int32_t offset) const {
    auto it = std::lower_bound(r_.begin(), r_.end(), offset,
                               [](const Record& a, std::int32_t o) { return a.offset < o; });
    return it != r_.end() && it->offset == offset ? static_cast<int>(it - r_.begin()) : -1;
  }

  // The first block of the file can have no older version: a forward link to
  // offset 0 would read as "inactive, no next version".
  void drop_stray_links() {
    for (Record& a : r_) {
      if (a.previous != no_link && (a.offset == 0 || a.previous == a.offset || find(a.previous) < 0))
        a.previous = no_link;
      const bool active = is_active(a.next);
      std::int32_t t = target_of(a.next);
      if (t != no_link && (t == a.offset || find(t) < 0)) t = no_link;
      a.next = next_value(t, active);
    }
  }

  void complete_insertions() {
    std::vector<int> named(r_.size(), 0);  // how many forward links name each record
    for (const Record& a : r_)
      if (target_of(a.next) != no_link) ++named[static_cast<std::size_t>(find(target_of(a.next)))];
    for (std::size_t i = 0; i < r_.size(); ++i) {
      Record& n = r_[i];
      if (!is_active(n.next) || n.previous == no_link || named[i] != 0) continue;
      const auto oi = static_cast<std::size_t>(find(n.previous));
      Record& o = r_[oi];
      if (target_of(o.next) == n.offset) continue;
      if (target_of(o.next) != target_of(n.next)) continue;
      const std::int32_t x = target_of(n.next);
      o.next = -n.offset;
      ++named[i];
      if (x != no_link) {
        --named[static_cast<std::size_t>(find(x))];
        r_[static_cast<std::size_t>(find(x))].previous = n.offset;
      }
    }
  }

  void follow_forward_links() {
    std::vector<std::vector<std::size_t>> claims(r_.size());
    for (std::size_t i = 0; i < r_.size(); ++i) {
      const std::int32_t t = target_of(r_[i].next);
      if (t != no_link) claims[static_cast<std::size_t>(find(t))].push_back(i);
    }
    for (std::size_t b = 0; b < r_.size(); ++b) {
      const auto& cl = claims[b];
      if (cl.empty()) {
        r_[b].previous = no_link;
        continue;
      }
      std::size_t winner = cl.back();  // claims were gathered in file order: the newest
      for (std::size_t c : cl)
        if (r_[c].offset == r_[b].previous) winner = c;
      r_[b].previous = r_[winner].offset;
      for (std::size_t c : cl)
        if (c != winner) r_[c].next = next_value(no_link, is_active(r_[c].next));
    }
  }

  // Once back links follow forward links every record lies on one path or one
  // cycle. A cycle (only a damaged file has one) is opened before its record
  // that lies first in the file.
  std::vector<std::vector<std::size_t>> build_chains() {
    std::vector<std::vector<std::size_t>> chains;
    std::vector<bool> seen(r_.size(), false);
    auto walk = [&](std::size_t head) {
      std::vector<std::size_t> chain{head};
      seen[head] = true;
      for (std::int32_t t = target_of(r_[head].next); t != no_link;) {
        const auto k = static_cast<std::size_t>(find(t));
        chain.push_back(k);
        seen[k] = true;
        t = target_of(r_[k].next);
      }
      chains.push_back(std::move(chain));
    };
    for (std::size_t i = 0; i < r_.size(); ++i)
      if (r_[i].previous == no_link) walk(i);
    for (std::size_t i = 0; i < r_.size(); ++i) {
      if (seen[i]) continue;
      Record& last = r_[static_cast<std::size_t>(find(r_[i].previous))];
      last.next = next_value(no_link, is_active(last.next));
      r_[i].previous = no_link;
      walk(i);
    }
    return chains;
  }

  void settle(const std::vector<std::size_t>& chain) {
    if (chain.size() < 2) return;  // a single record is active or deleted; both are whole
    int actives = 0;
    std::size_t newest_active = 0;
    for (std::size_t k : chain)
      if (is_active(r_[k].next)) {
        ++actives;
        newest_active = k;
      }
    if (actives == 1) return;
    if (actives == 0) {
      r_[chain.back()].next = no_link;
      return;
    }
    for (std::size_t k : chain)
      if (k != newest_active && is_active(r_[k].next)) r_[k].next = -target_of(r_[k].next);
  }

  void follow_first_halves() {
    for (auto [first, second] : pairs_) {
      const bool active = is_active(r_[first].next);
      if (is_active(r_[second].next) != active) r_[second].next = next_value(target_of(r_[second].next), active);
    }
  }

  // A chain holding second halves takes its active marks from the pairs; should
  // it then hold two active versions (only a damaged file does), it is cut
  // between them rather than a mark being changed against its pair.
  void separate_actives(const std::vector<std::size_t>& chain) {
    bool active_seen = false;
    for (std::size_t n = 0; n < chain.size(); ++n) {
      Record& r = r_[chain[n]];
      if (!is_active(r.next)) continue;
      if (active_seen) {
        Record& before = r_[chain[n - 1]];
        before.next = next_value(no_link, is_active(before.next));
        r.previous = no_link;
      }
      active_seen = true;
    }
  }

  static constexpr int max_rounds = 16;
  std::vector<Record>& r_;
  const std::vector<std::pair<std::size_t, std::size_t>>& pairs_;
};

struct LinkWrite {
  std::int64_t at;
  std::int32_t value;
};

// Writes that bring the file's links to the repaired ones: activations first.
std::vector<LinkWrite> repair_writes(const std::vector<Record>& before, const std::vector<Record>& after) {
  std::vector<LinkWrite> first, last;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const Record& a = before[i];
    const Record& b = after[i];
    if (a.previous != b.previous) first.push_back({b.offset + static_cast<std::int64_t>(previous_link_at), b.previous});
    if (a.next != b.next) {
      LinkWrite w{b.offset + static_cast<std::int64_t>(next_link_at), b.next};
      (is_active(a.next) && !is_active(b.next) ? last : first).push_back(w);
    }
  }
  first.insert(first.end(), last.begin(), last.end());
  return first;
}

int changed_records(const std::vector<Record>& before, const std::vector<Record>& after) {
  int n = 0;
  for (std::size_t i = 0; i < after.size(); ++i)
    if (before[i].previous != after[i].previous || before[i].next != after[i].next) ++n;
  return n;
}

// Scans, cuts an incomplete last block, repairs the links on disk.
LogStatus load(LogFile& file, int dual_half, Loaded& out, OpenSummary& summary) {
  if (LogStatus s = scan(file, dual_half, out); s != LogStatus::ok) return s;
  const std::vector<Record> before = out.records;
  Repair(out.records, out.pairs).run();
  summary = OpenSummary{};
  summary.blocks = static_cast<int>(out.records.size());
  summary.repaired_records = changed_records(before, out.records);
  summary.discarded_bytes = out.size - out.end;
  if (out.end < out.size && (!file.truncate(out.end) || !file.sync())) return LogStatus::io_error;
  std::uint8_t bytes[4];
  for (const LinkWrite& w : repair_writes(before, out.records)) {
    platform::put_i32le(bytes, 0, w.value);
    if (!file.write_at(w.at, bytes, 4) || !file.sync()) return LogStatus::io_error;
  }
  return LogStatus::ok;
}

}  // namespace

std::string log_status_message(LogStatus status, const std::string& path) {
  switch (status) {
    case LogStatus::ok: return "";
    case LogStatus::not_open: return "No log file is open!";
    case LogStatus::cannot_open: return "Cannot open log file '" + path + "'!";
    case LogStatus::not_a_log: return "'" + path + "' is not a log file!";
    case LogStatus::io_error: return "Sorry, I/O error on log file!";
    case LogStatus::too_large: return "Log file is full!";
    case LogStatus::no_such_region: return "No more regions!";
    case LogStatus::no_version: return "No other version of this region!";
    case LogStatus::bad_block: return "Region cannot be stored in the log file!";
    case LogStatus::no_spectrum: return "No spectrum loaded";
  }
  return "";
}

RefitsMarks refits_marks(std::int32_t previous, std::int32_t next) {
  RefitsMarks m;
  const bool has_previous = previous != no_link;
  const bool has_next = target_of(next) != no_link;
  if (has_previous)
    m.left = "<<REFITS";
  else if (has_next)
    m.left = "  REFITS";
  if (has_next) m.right = ">>";
  return m;
}

LogStatus LogBook::open(const std::string& path, bool replace_existing, int dual_half_channels,
                        model::PeakList& peaks) {
  std::unique_ptr<LogFile> file = open_log_file(path, replace_existing);
  if (!file) return LogStatus::cannot_open;
  return open(std::move(file), path, dual_half_channels, peaks);
}

LogStatus LogBook::open(std::unique_ptr<LogFile> file, const std::string& path, int dual_half_channels,
                        model::PeakList& peaks) {
  Loaded loaded;
  OpenSummary summary;
  if (LogStatus s = load(*file, dual_half_channels, loaded, summary); s != LogStatus::ok) return s;
  file_ = std::move(file);
  path_ = path;
  dual_half_ = dual_half_channels;
  end_ = loaded.end;
  records_ = std::move(loaded.records);
  summary_ = summary;
  rebuild_index();
  peaks.remove_fitted();
  for (const RegionIndexEntry& e : index_) enter_peaks(*record_at(e.offset), peaks);
  return LogStatus::ok;
}

LogStatus LogBook::close(bool delete_file, model::PeakList& peaks) {
  if (!file_) return LogStatus::not_open;
  const bool synced = file_->sync();
  file_.reset();
  records_.clear();
  index_.clear();
  peaks.clear();
  end_ = 0;
  if (delete_file) {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    if (ec) return LogStatus::io_error;
  }
  return synced ? LogStatus::ok : LogStatus::io_error;
}

int LogBook::find_region(std::int32_t offset) const {
  for (std::size_t i = 0; i < index_.size(); ++i)
    if (index_[i].offset == offset) return static_cast<int>(i);
  return -1;
}

bool LogBook::links_of(std::int32_t offset, std::int32_t& previous, std::int32_t& next) const {
  auto it = std::lower_bound(records_.begin(), records_.end(), offset,
                             [](const Record& a, std::int32_t o) { return a.offset < o; });
  if (it == records_.end() || it->offset != offset) return false;
  previous = it->previous;
  next = it->next;
  return true;
}

LogBook::Record* LogBook::record_at(std::int32_t offset) {
  auto it = std::lower_bound(records_.begin(), records_.end(), offset,
                             [](const Record& a, std::int32_t o) { return a.offset < o; });
  return it != records_.end() && it->offset == offset ? &*it : nullptr;
}

void LogBook::rebuild_index() {
  index_.clear();
  for (const Record& r : records_) {
    if (!is_active(r.next)) continue;
    RegionIndexEntry e;
    e.offset = r.offset;
    e.il = r.il;
    e.ir = r.ir;
    e.previous = r.previous;
    e.next = r.next;
    e.tolerance = tolerance_factor * r.width;
    e.mark = r.chi2r > r.chi2_limit ? '*' : ' ';
    index_.push_back(e);
  }
  std::stable_sort(index_.begin(), index_.end(), [](const RegionIndexEntry& a, const RegionIndexEntry& b) {
    return a.il != b.il ? a.il < b.il : a.ir < b.ir;
  });
}

void LogBook::enter_peaks(const Record& r, model::PeakList& peaks) const {
  for (const model::PeakEntry& e : r.peaks) peaks.insert(e);
}

// The active region that a new region IL..IR covers: E matches when
// IL < E.IL + F(E) and IR > E.IR - F(E); the closest match by |dIL| + |dIR|
// (below 1000) is taken.
int LogBook::find_match(int il, int ir) const {
  int best = -1;
  int best_distance = 1000;
  for (std::size_t i = 0; i < index_.size(); ++i) {
    const RegionIndexEntry& e = index_[i];
    if (!(il < e.il + e.tolerance && ir > e.ir - e.tolerance)) continue;
    const int distance = std::abs(il - e.il) + std::abs(ir - e.ir);
    if (distance < best_distance) {
      best = static_cast<int>(i);
      best_distance = distance;
    }
  }
  return best;
}

bool LogBook::write_link(Record& r, std::size_t at, std::int32_t value) {
  std::uint8_t bytes[4];
  platform::put_i32le(bytes, 0, value);
  if (!file_->write_at(r.offset + static_cast<std::int64_t>(at), bytes, 4) || !file_->sync()) return false;
  (at == previous_link_at ? r.previous : r.next) = value;
  return true;
}

LogStatus LogBook::recover(model::PeakList& peaks) {
  Loaded loaded;
  OpenSummary summary;
  if (load(*file_, dual_half_, loaded, summary) != LogStatus::ok) {
    // The file cannot be brought back in step with memory: give the book up
    // rather than work on an index that differs from the file.
    file_.reset();
    records_.clear();
    index_.clear();
    peaks.remove_fitted();
    return LogStatus::io_error;
  }
  end_ = loaded.end;
  records_ = std::move(loaded.records);
  rebuild_index();
  peaks.remove_fitted();
  for (const RegionIndexEntry& e : index_) enter_peaks(*record_at(e.offset), peaks);
  return LogStatus::io_error;
}

LogStatus LogBook::append_region(const RegionBlock& block, model::PeakList& peaks, std::int32_t* offset) {
  std::int32_t offsets[1] = {no_link};
  const LogStatus s = append_blocks(&block, 1, peaks, offsets);
  if (offset) *offset = offsets[0];
  return s;
}

LogStatus LogBook::append_region_pair(const RegionBlock& first, const RegionBlock& second, model::PeakList& peaks,
                                      std::int32_t* first_offset, std::int32_t* second_offset) {
  const RegionBlock blocks[2] = {first, second};
  std::int32_t offsets[2] = {no_link, no_link};
  const LogStatus s = append_blocks(blocks, 2, peaks, offsets);
  if (first_offset) *first_offset = offsets[0];
  if (second_offset) *second_offset = offsets[1];
  return s;
}

// Order of the writes (o the superseded version, x the version after it):
//   1. the blocks (one, or the two halves of a pair), complete and inactive, each
//      already holding its links (previous = o, next = x);
//   2. the commit: each new block made active, the first half first;
//   3. each o pointed at its successor (which makes it inactive), x pointed back.
// Stopped in 1 the blocks are never linked and end as deleted records; stopped
// after 2 the open completes step 3.
LogStatus LogBook::append_blocks(const RegionBlock* blocks, int count, model::PeakList& peaks, std::int32_t* offsets) {
  if (!file_) return LogStatus::not_open;
  std::vector<std::uint8_t> bytes;
  int matches[2] = {-1, -1};
  std::int32_t successor[2] = {no_link, no_link};
  std::vector<Record> added;
  std::int64_t at = end_;
  for (int i = 0; i < count; ++i) {
    matches[i] = find_match(blocks[i].region.il, blocks[i].region.ir);
    if (i == 1 && matches[1] == matches[0]) matches[1] = -1;
    RegionBlock b = blocks[i];
    b.region.previous = no_link;
    if (matches[i] >= 0) {
      const RegionIndexEntry& o = index_[static_cast<std::size_t>(matches[i])];
      b.region.previous = o.offset;
      successor[i] = target_of(o.next);
    }
    b.region.next = next_value(successor[i], false);
    if (b.peaks.size() > static_cast<std::size_t>(max_peaks_per_record) || b.region.il < 0 ||
        b.region.ir < b.region.il || b.region.ir >= model::max_channels)
      return LogStatus::bad_block;
    const std::vector<std::uint8_t> encoded = encode_region_block(b);
    if (at + static_cast<std::int64_t>(encoded.size()) > max_log_size) return LogStatus::too_large;
    added.push_back(record_of(static_cast<std::int32_t>(at), b));
    offsets[i] = static_cast<std::int32_t>(at);
    at += static_cast<std::int64_t>(encoded.size());
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }

  // 1. The blocks.
  const std::int64_t file_size = file_->size();
  const bool written = file_->write_at(end_, bytes.data(), bytes.size()) &&
                       (file_size <= at || file_->truncate(at)) && file_->sync();
  if (!written) {
    (void)file_->truncate(end_);  // nothing points at the bytes; cut them again where possible
    for (int i = 0; i < count; ++i) offsets[i] = no_link;
    return LogStatus::io_error;
  }
  end_ = at;
  for (Record& r : added) records_.push_back(std::move(r));

  // 2. The commit.
  for (int i = 0; i < count; ++i)
    if (!write_link(*record_at(offsets[i]), next_link_at, next_value(successor[i], true))) return recover(peaks);

  // 3. The superseded versions and the versions after them.
  std::int32_t superseded[2] = {no_link, no_link};
  for (int i = 0; i < count; ++i) {
    if (matches[i] < 0) continue;
    Record& o = *record_at(index_[static_cast<std::size_t>(matches[i])].offset);
    superseded[i] = o.offset;
    if (!write_link(o, next_link_at, -offsets[i])) return recover(peaks);
    if (successor[i] != no_link && !write_link(*record_at(successor[i]), previous_link_at, offsets[i]))
      return recover(peaks);
  }
  for (int i = 0; i < count; ++i)
    if (superseded[i] != no_link) peaks.remove_log_offset(superseded[i]);
  for (int i = 0; i < count; ++i) enter_peaks(*record_at(offsets[i]), peaks);
  rebuild_index();
  return LogStatus::ok;
}

LogStatus LogBook::read_region(std::int32_t offset, RegionBlock& out) {
  if (!file_) return LogStatus::not_open;
  const Record* r = record_at(offset);
  if (!r) return LogStatus::no_such_region;
  std::vector<std::uint8_t> bytes(region_block_size(static_cast<std::size_t>(r->peak_count)));
  if (!file_->read_at(offset, bytes.data(), bytes.size())) return LogStatus::io_error;
  RegionBlock block;
  block.region = decode_fit_region(bytes.data());
  for (int k = 0; k < r->peak_count; ++k)
    block.peaks.push_back(decode_peak_result(bytes.data() + fit_region_size + static_cast<std::size_t>(k) * peak_result_size));
  out = std::move(block);
  return LogStatus::ok;
}

// The version shown becomes active before the current one becomes inactive: an
// interruption between the two writes leaves two active versions, which the
// next open settles, and never none.
LogStatus LogBook::show_version(int index, VersionStep step, model::PeakList& peaks, std::int32_t* active) {
  if (!file_) return LogStatus::not_open;
  if (index < 0 || index >= static_cast<int>(index_.size())) return LogStatus::no_such_region;
  Record& current = *record_at(index_[static_cast<std::size_t>(index)].offset);
  const std::int32_t t = step == VersionStep::newer ? target_of(current.next) : current.previous;
  if (t == no_link) return LogStatus::no_version;
  Record& shown = *record_at(t);
  if (!write_link(shown, next_link_at, next_value(target_of(shown.next), true))) return recover(peaks);
  if (!write_link(current, next_link_at, next_value(target_of(current.next), false))) return recover(peaks);
  peaks.remove_log_offset(current.offset);
  enter_peaks(shown, peaks);
  rebuild_index();
  if (active) *active = t;
  return LogStatus::ok;
}

// Order of the writes (d the deleted version, p its older and x its newer one):
//   with x:    x active, d -> -x, x.prev = p, p -> -x, d.prev = none, d deleted
//   p only:    p active, d deleted, p -> none, d.prev = none
//   neither:   d deleted
// Every prefix of these is a state the open repairs without losing a region.
LogStatus LogBook::delete_region(int index, model::PeakList& peaks, std::int32_t* reactivated) {
  if (!file_) return LogStatus::not_open;
  if (index < 0 || index >= static_cast<int>(index_.size())) return LogStatus::no_such_region;
  Record& d = *record_at(index_[static_cast<std::size_t>(index)].offset);
  const std::int32_t p = d.previous;
  const std::int32_t x = target_of(d.next);
  Record* pr = p != no_link ? record_at(p) : nullptr;
  Record* xr = x != no_link ? record_at(x) : nullptr;
  if (xr) {
    if (!write_link(*xr, next_link_at, next_value(target_of(xr->next), true))) return recover(peaks);
    if (!write_link(d, next_link_at, -x)) return recover(peaks);
    if (pr && !write_link(*xr, previous_link_at, p)) return recover(peaks);
    if (pr && !write_link(*pr, next_link_at, -x)) return recover(peaks);
  } else if (pr) {
    if (!write_link(*pr, next_link_at, d.offset)) return recover(peaks);
    if (!write_link(d, next_link_at, deleted_mark)) return recover(peaks);
    if (!write_link(*pr, next_link_at, no_link)) return recover(peaks);
  }
  if (d.previous != no_link && !write_link(d, previous_link_at, no_link)) return recover(peaks);
  if (d.next != deleted_mark && !write_link(d, next_link_at, deleted_mark)) return recover(peaks);
  if (xr && !pr && xr->previous != no_link && !write_link(*xr, previous_link_at, no_link)) return recover(peaks);
  peaks.remove_log_offset(d.offset);
  const Record* now_active = xr ? xr : pr;
  if (now_active) enter_peaks(*now_active, peaks);
  rebuild_index();
  if (reactivated) *reactivated = now_active ? now_active->offset : no_link;
  return LogStatus::ok;
}

std::int32_t LogBook::partner_of(int index) const {
  if (dual_half_ <= 0 || index < 0 || index >= static_cast<int>(index_.size())) return no_link;
  const RegionIndexEntry& first = index_[static_cast<std::size_t>(index)];
  for (const RegionIndexEntry& e : index_)
    if (e.il == first.il + dual_half_ && e.ir == first.ir + dual_half_) return e.offset;
  return no_link;
}

LogStatus LogBook::show_version_pair(int index, VersionStep step, model::PeakList& peaks) {
  const std::int32_t second = partner_of(index);
  if (LogStatus s = show_version(index, step, peaks); s != LogStatus::ok) return s;
  if (second == no_link) return LogStatus::ok;
  return show_version(find_region(second), step, peaks);
}

LogStatus LogBook::delete_region_pair(int index, model::PeakList& peaks) {
  const std::int32_t second = partner_of(index);
  if (LogStatus s = delete_region(index, peaks); s != LogStatus::ok) return s;
  if (second == no_link) return LogStatus::ok;
  return delete_region(find_region(second), peaks);
}

}  // namespace fit
