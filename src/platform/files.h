// Temporary files, and output streams that are either ordinary files or a
// parallel printer port. Printer port n ("LPT1".."LPT4") is the device or file
// named by KORVALIN_LPTn, else /dev/usb/lp<n-1> or /dev/lp<n-1> when it exists.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// First free name "<dir>/tmpNNNNN<ext>" for NNNNN = 1..4999, created empty.
// No name when creating fails or all 4999 exist.
std::optional<std::string> make_numbered_temp_file(const std::string& dir, const std::string& ext);

// A unique name in `dir` from the system's temporary-name service, created empty.
std::optional<std::string> make_system_temp_file(const std::string& dir);

// Writes `bytes` to `path`, complete or not at all where that can be had: a
// regular file (or a new name) is written beside itself under a temporary name,
// flushed and renamed into place, keeping the old file's permission bits; a
// symbolic link is followed and its target treated so, the link staying a link;
// anything else (a FIFO, a device such as /dev/null or a printer, a link to
// one) is opened and written through, since renaming would replace it with a
// regular file. False on any failure; a temporary file is then removed.
bool write_file_safely(const std::string& path, const void* data, std::size_t size);

// True when `a` and `b` name the same existing file (same device and inode),
// also through symbolic or hard links and different spellings of the path.
bool same_file(const std::string& a, const std::string& b);

// Printer status codes, as the shell's printer hook shows them.
enum PrinterStatus : int {
  printer_ready = 0,          // "Printer is ready"
  printer_off_line = 1,       // "Printer is OFF-LINE"
  printer_out_of_paper = 2,   // "Printer out of paper"
  printer_not_connected = 3,  // "Printer is not connected"
  printer_no_port = 4,        // "Specified parallel port not exists"
  printer_unknown_error = 5,  // "Unknown error on specified parallel port"
};

constexpr int printer_port_count = 4;
constexpr int max_open_printer_streams = 4;

// Called when a printer port fails: (port 1..4, status code) -> 1 to retry.
using PrinterErrorHook = std::function<int(int port, int status)>;
void set_printer_error_hook(PrinterErrorHook hook);

// Device or file that printer port `port` (1..4) writes to, or "" when the port is absent.
std::string printer_port_target(int port);

// Port number of a stream name "LPTn" (any case, optional ":"), or 0.
int printer_port_of(const std::string& name);

class OutputStream {
 public:
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  bool is_printer() const { return port_ != 0; }
  int port() const { return port_; }
  bool text_mode() const { return text_; }

  // Writes `text`; in text mode a bare LF or a bare CR becomes CR LF. Returns the
  // number of characters taken, 0 on failure (callers stop at the first 0).
  std::size_t write(const std::string& text);

  // printf-style write; a printer stream formats at most 2000 characters a call.
  std::size_t printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // File position; 0 for a printer stream.
  long position() const;

  // Flushes and closes; false when the last data could not be written.
  bool close();

 private:
  friend std::unique_ptr<OutputStream> open_output_stream(const std::string&, const std::string&, int*);
  OutputStream(std::FILE* f, int port, bool text) : file_(f), port_(port), text_(text) {}
  std::size_t send_to_printer(const std::string& data);

  std::FILE* file_;
  int port_;
  bool text_;
  bool pending_cr_ = false;  // last character written in text mode was a CR
};

// Opens `name` with a C mode ("w", "wt", "ab", "r+" ...). A name "LPTn" opens a
// printer stream: the mode must start with "w" or "a" (or "r" with "+"), and at
// most four printer streams are open at once. No 't' or 'b' means text mode.
// On failure returns null and, when given, sets *status (printer_no_port for an
// absent port).
std::unique_ptr<OutputStream> open_output_stream(const std::string& name, const std::string& mode,
                                                 int* status = nullptr);

// Text of LF or CR line ends turned into CR LF line ends.
std::string to_crlf(const std::string& text);

// The text-mode progress bar used while a file is scanned before graphics is up:
// "\r\nFile scanning...\r\n" once, then a 40-character bar and the percentage.
class TextProgressBar {
 public:
  explicit TextProgressBar(std::FILE* out = stderr) : out_(out) {}
  void show(double fraction);  // 0..1
  static std::string bar_line(double fraction);

 private:
  std::FILE* out_;
  bool started_ = false;
};

}  // namespace platform
