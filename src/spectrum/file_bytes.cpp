/*
 * Loads a file into memory through one bounded read loop whose two public callers differ only in
 * what happens past the limit: refusal or a cut. Bytes gather in a local vector and reach the
 * caller only on success.
 */
#include "spectrum/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/files.h"

namespace spectrum {

namespace {

FileReadStatus read_limited(const std::string& path, std::vector<std::uint8_t>& out, std::size_t limit,
                            bool fail_when_larger) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileReadStatus::cannot_open;
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return FileReadStatus::cannot_open;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A signal can interrupt the read before any data arrives; that is no failure, so the read is
    // repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return FileReadStatus::cannot_open;
    }
    if (n == 0) break;
    // Cannot wrap below zero, since bytes never grows past limit. With a limit of 100000, a first
    // read of 65536 leaves room for 34464.
    const std::size_t room = limit - bytes.size();
    if (static_cast<std::size_t>(n) > room) {
      if (fail_when_larger) {
        close(fd);
        return FileReadStatus::too_large;
      }
      bytes.insert(bytes.end(), buffer, buffer + room);
      break;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  close(fd);
  out.swap(bytes);
  return FileReadStatus::read;
}

}  // namespace

FileReadStatus read_file_bytes(const std::string& path, std::vector<std::uint8_t>& out, std::size_t limit) {
  return read_limited(path, out, limit, true);
}

FileReadStatus read_file_prefix(const std::string& path, std::vector<std::uint8_t>& out, std::size_t limit) {
  return read_limited(path, out, limit, false);
}

bool write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  return platform::write_file_safely(path, bytes.data(), bytes.size());
}

}  // namespace spectrum
