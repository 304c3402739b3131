// The log book's file: a C stream opened for update, with every write handed to
// the system at once (so a killed process leaves the writes that returned) and
// sync() waiting for the device, which the log book calls between ordered writes.
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "fit/log_book.h"

namespace fit {

namespace {

class StreamLogFile final : public LogFile {
 public:
  explicit StreamLogFile(std::FILE* f) : f_(f) {}
  ~StreamLogFile() override { std::fclose(f_); }
  StreamLogFile(const StreamLogFile&) = delete;
  StreamLogFile& operator=(const StreamLogFile&) = delete;

  std::int64_t size() override {
    if (fseeko(f_, 0, SEEK_END) != 0) return -1;
    return static_cast<std::int64_t>(ftello(f_));
  }

  bool read_at(std::int64_t offset, std::uint8_t* data, std::size_t n) override {
    if (fseeko(f_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    return std::fread(data, 1, n, f_) == n;
  }

  bool write_at(std::int64_t offset, const std::uint8_t* data, std::size_t n) override {
    if (fseeko(f_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    const bool all = std::fwrite(data, 1, n, f_) == n;
    return std::fflush(f_) == 0 && all;
  }

  bool truncate(std::int64_t size) override {
    return std::fflush(f_) == 0 && ftruncate(fileno(f_), static_cast<off_t>(size)) == 0;
  }

  bool sync() override { return std::fflush(f_) == 0 && fsync(fileno(f_)) == 0; }

 private:
  std::FILE* f_;
};

}  // namespace

std::unique_ptr<LogFile> open_log_file(const std::string& path, bool replace_existing) {
  if (path.empty()) return nullptr;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return nullptr;
  if (replace_existing) {
    std::filesystem::remove(path, ec);
    if (ec) return nullptr;
  }
  // Created when missing (append), then reopened for reading and writing.
  std::FILE* create = std::fopen(path.c_str(), "ab");
  if (!create) return nullptr;
  std::fclose(create);
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (!f) return nullptr;
  return std::make_unique<StreamLogFile>(f);
}

}  // namespace fit
