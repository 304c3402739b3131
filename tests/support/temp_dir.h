// A fresh directory under the system temporary directory for one test, removed
// with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <vector>
#include <cstdint>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Path of `name` inside the directory.
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // Writes `content` to `name` (binary) and returns its path.
  std::string write(const std::string& name, const std::string& content) const;
  std::string write_bytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

 private:
  std::filesystem::path path_;
};

// Whole content of a file (binary); empty when it cannot be read.
std::string read_file(const std::string& path);

// Path of a file in the team's shared test data (../shared/data).
std::string shared_data(const std::string& relative);

}  // namespace testing_support

// Skips the running test when a shared data file is not on this machine.
#define KORVALIN_REQUIRE_SHARED_DATA(path)                                              \
  do {                                                                                 \
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "shared data not found: " << (path); \
  } while (0)
