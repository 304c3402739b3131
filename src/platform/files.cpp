/*
 * Provides file output that replaces a target in one step, temporary files, and streams that write
 * to a file or a printer port. open_output_stream tells the two apart by name; text streams
 * convert line ends in OutputStream::write, and printer data goes on to send_to_printer, which
 * retries and consults the error hook. The hook and the count of open printer streams are shared
 * by all streams, and a printer stream gives its place back when closed or destroyed.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/paths.h"

namespace platform {

// Compares device and inode, so two names linked to one file count as the same; a name that cannot
// be examined gives false.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {
PrinterErrorHook g_printer_hook;
int g_open_printer_streams = 0;
constexpr int max_failures_per_character = 5;
constexpr std::size_t printer_format_buffer = 2000;

// Status code that a failed write of errno `e` stands for.
int printer_status_of_errno(int e) {
  switch (e) {
    case ENODEV:
    case ENXIO:
    case ENOENT:
      return printer_not_connected;
    case EIO:
    case EAGAIN:
    case ETIMEDOUT:
      return printer_off_line;
    case ENOSPC:
      return printer_out_of_paper;
    default:
      return printer_unknown_error;
  }
}
}  // namespace

// Takes the first free name from tmp00001 to tmp04999 and leaves an empty, closed file behind,
// which is the caller's to fill or delete.
std::optional<std::string> make_numbered_temp_file(const std::string& dir, const std::string& ext) {
  const std::string base = append_slash(dir.empty() ? std::string(".") : dir);
  for (int n = 1; n <= 4999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "tmp%05d", n);
    const std::string path = base + name + ext;
    // O_EXCL makes "does not exist" and "create it" one step.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    // Only a taken name is worth another number; a missing directory or denied access would fail
    // for the next one too.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> make_system_temp_file(const std::string& dir) {
  std::string pattern = append_slash(dir.empty() ? std::string(".") : dir) + "kvXXXXXX";
  // mkstemp overwrites the X characters in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const int fd = mkstemp(buf.data());
  if (fd < 0) return std::nullopt;
  close(fd);
  return std::string(buf.data());
}

namespace {

bool write_all(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  for (std::size_t done = 0; done < size;) {
    // write may take just part of the data, and the loop goes on from there. A call interrupted by
    // a signal is repeated, and a result of 0 counts as failure so that the loop ends.
    const ssize_t n = ::write(fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes into the existing object at `path` (FIFO, device): no temporary file.
bool write_through(const std::string& path, const void* data, std::size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  bool ok = write_all(fd, data, size);
  if (close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

bool write_file_safely(const std::string& path, const void* data, std::size_t size) {
  // A link is followed to what it names, so that the link itself stays.
  std::string target = path;
  struct stat st{};
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return write_through(path, data, size);  // dangling: creates the target
    target = resolved;
    std::free(resolved);
  }
  const bool exists = stat(target.c_str(), &st) == 0;
  // Renaming a new file over a device or FIFO would replace the object instead of writing into it.
  if (exists && !S_ISREG(st.st_mode)) return write_through(target, data, size);

  // A new file beside the target (same file system, so the rename is atomic).
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = target + ".part-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = write_all(fd, data, size);
  // st still describes the old target, whose permission bits the new file takes over.
  if (ok && exists) ok = fchmod(fd, st.st_mode & 07777) == 0;
  // The data is forced out before the rename; otherwise a crash could leave the final name on
  // incomplete content.
  if (ok) ok = fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (ok) ok = std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

void set_printer_error_hook(PrinterErrorHook hook) { g_printer_hook = std::move(hook); }

// A non-empty environment variable wins over the devices; otherwise port 1 tries /dev/usb/lp0,
// then /dev/lp0. The result is empty when neither exists.
std::string printer_port_target(int port) {
  if (port < 1 || port > printer_port_count) return "";
  const std::string var = "KORVALIN_LPT" + std::to_string(port);
  if (const char* v = std::getenv(var.c_str()); v != nullptr && *v != '\0') return v;
  for (const std::string& dev : {"/dev/usb/lp" + std::to_string(port - 1), "/dev/lp" + std::to_string(port - 1)}) {
    struct stat st{};
    if (stat(dev.c_str(), &st) == 0) return dev;
  }
  return "";
}

// Accepts "LPT1" and "lpt3:" (giving 3) in either case; 0 means an ordinary file name.
int printer_port_of(const std::string& name) {
  if (name.size() < 4 || name.size() > 5) return 0;
  if (std::toupper(static_cast<unsigned char>(name[0])) != 'L' ||
      std::toupper(static_cast<unsigned char>(name[1])) != 'P' ||
      std::toupper(static_cast<unsigned char>(name[2])) != 'T')
    return 0;
  if (name[3] < '1' || name[3] > '9') return 0;
  if (name.size() == 5 && name[4] != ':') return 0;
  return name[3] - '0';
}

std::string to_crlf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A CR LF pair is consumed as one line end, so "a\r\nb\n" gives two line ends, not three.
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::unique_ptr<OutputStream> open_output_stream(const std::string& name, const std::string& mode, int* status) {
  const bool binary = mode.find('b') != std::string::npos;
  std::string c_mode;
  for (char ch : mode)
    if (ch != 't' && ch != 'b') c_mode += ch;
  c_mode += 'b';  // line ends are converted here, never by the C library

  const int port = printer_port_of(name);
  if (port != 0) {
    const bool mode_ok = !mode.empty() && (mode[0] == 'w' || mode[0] == 'a' ||
                                           (mode[0] == 'r' && mode.find('+') != std::string::npos));
    const std::string target = printer_port_target(port);
    if (target.empty() || !mode_ok || g_open_printer_streams >= max_open_printer_streams) {
      if (status != nullptr) *status = target.empty() ? printer_no_port : printer_unknown_error;
      return nullptr;
    }
    std::FILE* f = std::fopen(target.c_str(), mode[0] == 'r' ? "r+b" : (mode[0] == 'a' ? "ab" : "wb"));
    if (f == nullptr) {
      if (status != nullptr) *status = printer_status_of_errno(errno);
      return nullptr;
    }
    // send_to_printer writes to the descriptor directly, so the FILE must hold no buffered data.
    std::setvbuf(f, nullptr, _IONBF, 0);
    ++g_open_printer_streams;
    if (status != nullptr) *status = printer_ready;
    return std::unique_ptr<OutputStream>(new OutputStream(f, port, !binary));
  }

  std::FILE* f = std::fopen(name.c_str(), c_mode.c_str());
  if (f == nullptr) return nullptr;
  return std::unique_ptr<OutputStream>(new OutputStream(f, 0, !binary));
}

OutputStream::~OutputStream() { close(); }

bool OutputStream::close() {
  // Lets close run twice: the destructor calls it again, and the count must drop once per stream.
  if (file_ == nullptr) return true;
  const bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  if (port_ != 0) --g_open_printer_streams;
  return ok;
}

long OutputStream::position() const {
  if (port_ != 0 || file_ == nullptr) return 0;
  return std::ftell(file_);
}

std::size_t OutputStream::write(const std::string& text) {
  if (file_ == nullptr) return 0;
  std::string data;
  if (text_) {
    // The CR of a CR LF pair may end one write and its LF begin the next.
    data.reserve(text.size() + text.size() / 16);
    // A CR already wrote a full line end, so an LF right after it is dropped, even in the next
    // write: "a\r" then "\nb" gives one line end.
    for (char c : text) {
      if (c == '\r') {
        data += "\r\n";
        pending_cr_ = true;
      } else if (c == '\n') {
        if (!pending_cr_) data += "\r\n";
        pending_cr_ = false;
      } else {
        data += c;
        pending_cr_ = false;
      }
    }
  } else {
    data = text;
  }
  // Success reports the caller's length, not the converted one; an incomplete write reports 0,
  // though part may have gone out.
  if (port_ != 0) return send_to_printer(data) == data.size() ? text.size() : 0;
  if (std::fwrite(data.data(), 1, data.size(), file_) != data.size()) return 0;
  return text.size();
}

std::size_t OutputStream::send_to_printer(const std::string& data) {
  std::size_t sent = 0;
  int failures = 0;
  const int fd = fileno(file_);
  while (sent < data.size()) {
    const ssize_t n = ::write(fd, data.data() + sent, data.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      failures = 0;
      continue;
    }
    const int status = printer_status_of_errno(n < 0 ? errno : EIO);
    // Five failures in a row are retried at once; the sixth asks the hook, where 1 starts a new
    // round and any other answer, or no hook, ends the transfer. Progress resets the count.
    if (++failures <= max_failures_per_character) continue;
    failures = 0;
    if (!g_printer_hook || g_printer_hook(port_, status) != 1) return sent;
  }
  return sent;
}

std::size_t OutputStream::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring call uses up its argument list, so it gets a copy and args serves the real
  // formatting.
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed < 0) {
    va_end(args);
    return 0;
  }
  std::size_t size = static_cast<std::size_t>(needed);
  // Printer output is cut to 1999 characters; files get the full length.
  if (port_ != 0) size = std::min(size, printer_format_buffer - 1);
  std::string text(size + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  text.resize(size);
  return write(text);
}

std::string TextProgressBar::bar_line(double fraction) {
  fraction = std::clamp(fraction, 0.0, 1.0);
  // A fraction of 0.5 gives 20 signs, 20 blanks and "50.0 %". The closing CR makes the next bar
  // overwrite this one.
  const int done = static_cast<int>(fraction * 40.0);
  std::string line(static_cast<std::size_t>(done), '#');
  line.append(static_cast<std::size_t>(40 - done), ' ');
  char pct[32];
  std::snprintf(pct, sizeof pct, "   %3.1lf %%", fraction * 100.0);
  return line + pct + "\r";
}

void TextProgressBar::show(double fraction) {
  if (!started_) {
    std::fputs("\r\nFile scanning...\r\n", out_);
    started_ = true;
  }
  std::fputs(bar_line(fraction).c_str(), out_);
  std::fflush(out_);
}

}  // namespace platform

