// Helpers of the log-book tests: an in-memory log file that can stop writing
// after a number of bytes (a killed process, a full disk), region blocks, and an
// independent decoding of the file's records.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fit/log_records.h"
#include "fit/log_book.h"
#include "platform/byte_order.h"

namespace log_test {

using Bytes = std::vector<std::uint8_t>;

// Bytes in memory. With a budget, writing stops after that many bytes: the write
// that crosses it leaves its first bytes and fails, and every later write or
// truncation fails, as when the process is killed there. A write of at most 4
// bytes (a link) is done whole or not at all, as a device does with an aligned
// 4-byte write.
class MemoryLogFile final : public fit::LogFile {
 public:
  explicit MemoryLogFile(std::shared_ptr<Bytes> bytes, long budget = -1) : bytes_(std::move(bytes)), budget_(budget) {}

  std::int64_t size() override { return static_cast<std::int64_t>(bytes_->size()); }
  bool read_at(std::int64_t offset, std::uint8_t* data, std::size_t n) override {
    if (offset < 0 || static_cast<std::size_t>(offset) + n > bytes_->size()) return false;
    std::copy_n(bytes_->begin() + offset, n, data);
    return true;
  }
  bool write_at(std::int64_t offset, const std::uint8_t* data, std::size_t n) override {
    std::size_t allowed = n;
    if (budget_ >= 0) allowed = std::min<std::size_t>(n, static_cast<std::size_t>(budget_));
    if (n <= 4 && allowed < n) allowed = 0;
    if (bytes_->size() < static_cast<std::size_t>(offset) + allowed) bytes_->resize(static_cast<std::size_t>(offset) + allowed);
    std::copy_n(data, allowed, bytes_->begin() + offset);
    written_ += static_cast<long>(allowed);
    if (budget_ >= 0) budget_ -= static_cast<long>(allowed);
    if (allowed < n) budget_ = 0;
    return allowed == n;
  }
  bool truncate(std::int64_t size) override {
    if (budget_ == 0) return false;
    bytes_->resize(static_cast<std::size_t>(size));
    return true;
  }
  bool sync() override { return true; }

  long written() const { return written_; }

 private:
  std::shared_ptr<Bytes> bytes_;
  long budget_;
  long written_ = 0;
};

// A region IL..IR with peaks at the given absolute positions (area 1000 each),
// width W in channels, chi2r and its limit.
inline fit::RegionBlock make_block(int il, int ir, std::vector<float> positions, double width = 2.0,
                                   double chi2r = 1.0, double limit = 2.0) {
  fit::RegionBlock b;
  b.region.il = static_cast<std::int16_t>(il);
  b.region.ir = static_cast<std::int16_t>(ir);
  b.region.width = width;
  b.region.chi2r = chi2r;
  b.region.chi2_limit = limit;
  b.region.channel_offset = il - 1;
  for (float p : positions) {
    fit::PeakResult r;
    r.position = p;
    r.sigma_position = 0.1f;
    r.fwhm = static_cast<float>(1.66511 * width);
    r.area = 1000.0f;
    r.sigma_area = 40.0f;
    r.relative_position = p - static_cast<float>(il) + 1.0f;
    b.peaks.push_back(r);
  }
  return b;
}

struct DiskRecord {
  std::int32_t offset;
  int il, ir;
  std::int32_t previous, next;
  bool active() const { return next > 0; }
};

// Complete records of a log image, decoded without the log book.
inline std::vector<DiskRecord> disk_records(const Bytes& bytes) {
  std::vector<DiskRecord> out;
  std::size_t pos = 0;
  while (pos + fit::fit_region_size <= bytes.size()) {
    const std::uint8_t* b = bytes.data() + pos;
    const std::size_t size = fit::region_block_size(platform::u16le(b, 6));
    if (pos + size > bytes.size()) break;
    out.push_back({static_cast<std::int32_t>(pos), platform::i16le(b, 0), platform::i16le(b, 2),
                   platform::i32le(b, fit::previous_link_at), platform::i32le(b, fit::next_link_at)});
    pos += size;
  }
  return out;
}

inline std::int32_t target(std::int32_t next) {
  if (next == fit::no_link || next == fit::deleted_mark) return fit::no_link;
  return next < 0 ? -next : next;
}

}  // namespace log_test
