// A log book's bytes in memory, for fits whose log book is never read back from
// disk (studies on generated spectra, benchmarks): nothing is written to a file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fit/log_book.h"

namespace fit {

class MemoryLogFile final : public LogFile {
 public:
  std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }
  bool read_at(std::int64_t offset, std::uint8_t* data, std::size_t n) override {
    if (offset < 0 || static_cast<std::size_t>(offset) + n > bytes_.size()) return false;
    std::copy_n(bytes_.begin() + offset, n, data);
    return true;
  }
  bool write_at(std::int64_t offset, const std::uint8_t* data, std::size_t n) override {
    if (offset < 0) return false;
    if (bytes_.size() < static_cast<std::size_t>(offset) + n) bytes_.resize(static_cast<std::size_t>(offset) + n);
    std::copy_n(data, n, bytes_.begin() + offset);
    return true;
  }
  bool truncate(std::int64_t size) override {
    if (size < 0) return false;
    bytes_.resize(static_cast<std::size_t>(size));
    return true;
  }
  bool sync() override { return true; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace fit
