// Whole-file reading with a size limit, and writing a file so that it is either
// complete or untouched (written beside it under a temporary name, then renamed
// over it).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace spectrum {

enum class [[nodiscard]] FileReadStatus {
  read,         // `out` holds the whole file
  cannot_open,  // missing, unreadable or a directory; `out` unchanged
  too_large,    // larger than the limit; `out` unchanged
};

// Reads the file at `path` into `out` when it is at most `limit` bytes long.
FileReadStatus read_file_bytes(const std::string& path, std::vector<std::uint8_t>& out, std::size_t limit);

// Like read_file_bytes, but a file larger than `limit` is read up to the limit
// (for formats whose files never need more).
FileReadStatus read_file_prefix(const std::string& path, std::vector<std::uint8_t>& out, std::size_t limit);

// Writes `bytes` to `path` with platform::write_file_safely: a regular file is
// replaced through a temporary file beside it (left as it was on failure); a
// link keeps being a link; a FIFO or device is written through.
bool write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace spectrum
