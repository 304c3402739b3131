// Fuzz target: the log book opened over arbitrary bytes, with and without the
// dual option. Whatever it accepts must come out with consistent chains (links
// confirmed both ways, at most one active version per chain), an index of the
// active records only, and a repair that is final (opening again writes nothing).
// Then a refit, a version step and a delete run on it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fit/log_book.h"
#include "platform/byte_order.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Works on the caller's vector by reference, so the target can inspect what the log wrote even
// after the log has taken over the file object. The vector must outlive the log.
class MemoryFile final : public fit::LogFile {
 public:
  explicit MemoryFile(std::vector<std::uint8_t>& b) : b_(b) {}
  std::int64_t size() override { return static_cast<std::int64_t>(b_.size()); }
  bool read_at(std::int64_t at, std::uint8_t* d, std::size_t n) override {
    // A read that would pass the end fails as a whole and leaves the destination untouched.
    if (at < 0 || static_cast<std::size_t>(at) + n > b_.size()) return false;
    std::copy_n(b_.begin() + at, n, d);
    return true;
  }
  bool write_at(std::int64_t at, const std::uint8_t* d, std::size_t n) override {
    // Writing past the end grows the file first; a gap before the new data is filled with zeros.
    if (b_.size() < static_cast<std::size_t>(at) + n) b_.resize(static_cast<std::size_t>(at) + n);
    std::copy_n(d, n, b_.begin() + at);
    ++writes;
    return true;
  }
  bool truncate(std::int64_t s) override {
    b_.resize(static_cast<std::size_t>(s));
    ++writes;
    return true;
  }
  bool sync() override { return true; }
  // Counts writes and truncations, so a second open can prove that it changed nothing.
  int writes = 0;

 private:
  std::vector<std::uint8_t>& b_;
};

// The sign of a next link only marks whether the version is active: 300 and -300 both lead to
// offset 300. INT32_MIN is sorted out before the negation, which would overflow.
std::int32_t target(std::int32_t next) {
  if (next == fit::no_link || next == fit::deleted_mark || next == 0 || next == INT32_MIN) return fit::no_link;
  return next < 0 ? -next : next;
}

void check_chains(const std::vector<std::uint8_t>& b, const fit::LogBook& log) {
  struct R {
    std::int32_t offset, previous, next;
  };
  std::vector<R> recs;
  // Rebuilds the record list from the raw bytes instead of asking the log, so the two can be
  // compared. The 16-bit field at offset 6 of each block determines how far to step.
  for (std::size_t pos = 0; pos + fit::fit_region_size <= b.size();) {
    const std::size_t size = fit::region_block_size(platform::u16le(b.data(), pos + 6));
    check(pos + size <= b.size());  // an open log ends with a whole block
    recs.push_back({static_cast<std::int32_t>(pos), platform::i32le(b.data(), pos + fit::previous_link_at),
                    platform::i32le(b.data(), pos + fit::next_link_at)});
    pos += size;
  }
  auto find = [&](std::int32_t off) -> const R* {
    for (const R& r : recs)
      if (r.offset == off) return &r;
    return nullptr;
  };
  std::size_t active = 0;
  for (const R& a : recs) {
    if (a.next > 0) ++active;
    // A link counts only when the record at its far end points back, so both directions are
    // tested.
    if (target(a.next) != fit::no_link) check(find(target(a.next)) && find(target(a.next))->previous == a.offset);
    if (a.previous != fit::no_link) check(find(a.previous) && target(find(a.previous)->next) == a.offset);
    if (a.previous != fit::no_link) continue;
    int actives = 0;
    std::size_t members = 0;
    // Walks the chain from its first record. The step count is held against the number of records,
    // so a cycle aborts instead of looping forever.
    for (const R* r = &a; r; r = target(r->next) == fit::no_link ? nullptr : find(target(r->next))) {
      check(++members <= recs.size());
      actives += r->next > 0 ? 1 : 0;
    }
    check(actives <= 1);
  }
  check(log.regions().size() == active);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (int dual_half : {0, 2048}) {
    std::vector<std::uint8_t> bytes(data, data + size);
    model::PeakList peaks;
    fit::LogBook log;
    if (log.open(std::make_unique<MemoryFile>(bytes), "fuzz.log", dual_half, peaks) != fit::LogStatus::ok) {
      // The four-iterator form also compares lengths, so growing or shortening a refused file is
      // caught too.
      check(std::equal(bytes.begin(), bytes.end(), data, data + size));  // refused: untouched
      continue;
    }
    check_chains(bytes, log);
    for (const model::PeakEntry& e : peaks.entries()) check(log.find_region(e.log_offset) >= 0);
    {
      // The second open gets its own copy, since a write there would otherwise change the bytes
      // under the first log.
      std::vector<std::uint8_t> again = bytes;
      auto file = std::make_unique<MemoryFile>(again);
      // Keeps the write count reachable once the owning pointer has been moved into the second
      // log.
      MemoryFile* f = file.get();
      fit::LogBook second;
      model::PeakList p2;
      check(second.open(std::move(file), "fuzz.log", dual_half, p2) == fit::LogStatus::ok);
      check(f->writes == 0);
    }
    if (!log.regions().empty()) {
      const fit::RegionIndexEntry e = log.regions().front();
      fit::RegionBlock b;
      check(log.read_region(e.offset, b) == fit::LogStatus::ok);
      (void)log.append_region(b, peaks);
      (void)log.show_version(0, fit::VersionStep::older, peaks);
      (void)log.delete_region(0, peaks);
      // The results of the three operations are ignored: the chains must hold whether they succeed
      // or are refused.
      check_chains(bytes, log);
    }
  }
  return 0;
}
