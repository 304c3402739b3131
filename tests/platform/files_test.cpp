/*
 * Checks the file layer: numbered temporary names, output streams to printer ports and disk files,
 * the text progress bar, path helpers and safe replacement of files. Nearly all tests work in a
 * temporary folder of their own and compare the raw bytes that arrive there. Printer ports are
 * redirected through environment variables, which must be set before a stream is opened and are
 * restored when the scope ends. The safe-write test also looks at what kind of entry a path is
 * before and after writing.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/paths.h"
#include "support/temp_dir.h"

namespace {

using testing_support::read_file;
using testing_support::TempDir;

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // A null value removes the variable for the scope. The old value is copied into a string because
  // the pointer from getenv may no longer hold after setenv.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  // Empty means the variable did not exist, in which case the destructor removes it instead of
  // setting it to an empty text.
  std::optional<std::string> old_;
};

TEST(TempFiles, NumberedNamesSkipExistingFiles) {
  TempDir dir;
  dir.write("tmp00001.BMP", "x");
  // Number 1 is taken, so 2 is given out. The file is created empty at once, which is why the next
  // call moves on to 3. Numbers are counted per extension, so .SWP starts again at 1.
  const auto first = platform::make_numbered_temp_file(dir.path().string(), ".BMP");
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, dir.file("tmp00002.BMP"));
  EXPECT_TRUE(platform::file_exists(*first));
  EXPECT_EQ(read_file(*first), "");
  EXPECT_EQ(*platform::make_numbered_temp_file(dir.path().string(), ".BMP"), dir.file("tmp00003.BMP"));
  EXPECT_EQ(*platform::make_numbered_temp_file(dir.path().string(), ".SWP"), dir.file("tmp00001.SWP"));
  EXPECT_FALSE(platform::make_numbered_temp_file(dir.file("missing"), ".BMP"));
  const auto sys = platform::make_system_temp_file(dir.path().string());
  ASSERT_TRUE(sys);
  EXPECT_EQ(platform::directory_of(*sys), dir.path().string());
}

TEST(TempFiles, AllNumbersTakenGivesNoName) {
  TempDir dir;
  // Occupies each number from 1 to 4999; after that the search ends without a name instead of
  // going on to 5000.
  for (int n = 1; n <= 4999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "tmp%05d.X", n);
    dir.write(name, "");
  }
  EXPECT_FALSE(platform::make_numbered_temp_file(dir.path().string(), ".X"));
}

TEST(PrinterStreams, TextToLpt1ArrivesWithCrLf) {
  TempDir dir;
  const std::string target = dir.file("lpt1.out");
  ScopedEnv env("KORVALIN_LPT1", target.c_str());
  int status = -1;
  auto out = platform::open_output_stream("LPT1", "wt", &status);
  ASSERT_TRUE(out);
  EXPECT_EQ(status, platform::printer_ready);
  EXPECT_TRUE(out->is_printer());
  // The result counts the characters passed in, 15, and not the carriage returns added on the way
  // out.
  EXPECT_EQ(out->write("one\ntwo\r\nthree\r"), 15u);
  // The stream remembers that the last write ended in CR, so this LF completes the pair and gets
  // no second CR.
  EXPECT_EQ(out->write("\nfour\f"), 6u);  // LF right after a CR of the previous write
  EXPECT_GT(out->printf("%s=%d\n", "n", 5), 0u);
  // A printer stream reports position 0 whatever was sent, unlike the disk file tested further
  // down.
  EXPECT_EQ(out->position(), 0);
  EXPECT_TRUE(out->close());
  EXPECT_EQ(read_file(target), "one\r\ntwo\r\nthree\r\nfour\fn=5\r\n");

  // Binary mode sends bytes unchanged.
  auto bin = platform::open_output_stream("lpt1:", "wb");
  ASSERT_TRUE(bin);
  bin->write("a\nb");
  bin->close();
  EXPECT_EQ(read_file(target), "a\nb");
}

TEST(PrinterStreams, AbsentPortsAndBadModesFail) {
  ScopedEnv env("KORVALIN_LPT3", nullptr);
  if (!platform::printer_port_target(3).empty()) GTEST_SKIP() << "this machine has a third printer port";
  int status = -1;
  EXPECT_FALSE(platform::open_output_stream("LPT3", "w", &status));
  EXPECT_EQ(status, platform::printer_no_port);
  // LPT5 is recognised as a port name although it cannot be opened, whereas LPT1.TXT below is an
  // ordinary file name and gives 0.
  EXPECT_EQ(platform::printer_port_of("LPT5"), 5);
  EXPECT_FALSE(platform::open_output_stream("LPT5", "w", &status));
  EXPECT_EQ(status, platform::printer_no_port);
  EXPECT_EQ(platform::printer_port_of("LPT1.TXT"), 0);

  TempDir dir;
  // setenv copies the value, so the temporary path string may end with this statement.
  ScopedEnv env1("KORVALIN_LPT1", dir.write("p", "").c_str());
  EXPECT_FALSE(platform::open_output_stream("LPT1", "r"));
  // The returned stream is destroyed at the end of the statement and so does not count towards the
  // four opened next.
  EXPECT_TRUE(platform::open_output_stream("LPT1", "r+"));
  // At most four printer streams at once.
  std::vector<std::unique_ptr<platform::OutputStream>> open;
  for (int i = 0; i < 4; ++i) open.push_back(platform::open_output_stream("LPT1", "a"));
  for (const auto& s : open) EXPECT_TRUE(s);
  EXPECT_FALSE(platform::open_output_stream("LPT1", "a"));
  // Destroying a stream frees its place, so a new one can be opened again.
  open.pop_back();
  EXPECT_TRUE(platform::open_output_stream("LPT1", "a"));
}

TEST(PrinterStreams, FailingPortAsksTheHookAndStopsOnCancel) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScopedEnv env("KORVALIN_LPT2", "/dev/full");
  std::vector<std::pair<int, int>> calls;
  // The first call lowers this to 1 and returns 1 for retry; the second lowers it to 0 and returns
  // 0 for cancel. That makes exactly two calls.
  int answers = 2;  // retry once, then cancel
  platform::set_printer_error_hook([&](int port, int status) {
    calls.emplace_back(port, status);
    return --answers > 0 ? 1 : 0;
  });
  auto out = platform::open_output_stream("LPT2", "w");
  ASSERT_TRUE(out);
  EXPECT_EQ(out->write("text\n"), 0u);
  // The hook refers to local variables of this test and must be gone before they are.
  platform::set_printer_error_hook(nullptr);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].first, 2);
  EXPECT_EQ(calls[0].second, platform::printer_out_of_paper);  // a full device
}

TEST(OutputFiles, TextModeWritesCrLfAndBinaryModeDoesNot) {
  TempDir dir;
  auto t = platform::open_output_stream(dir.file("t.txt"), "w");
  ASSERT_TRUE(t);
  t->write("a\nb\r\n");
  // Counts bytes as they land in the file: the lone LF grows to two bytes and the existing CR LF
  // stays as it is, 1 + 2 + 1 + 2 = 6.
  EXPECT_EQ(t->position(), 6);
  t->close();
  EXPECT_EQ(read_file(dir.file("t.txt")), "a\r\nb\r\n");
  auto b = platform::open_output_stream(dir.file("b.bin"), "wb");
  b->write("a\nb");
  b->close();
  EXPECT_EQ(read_file(dir.file("b.bin")), "a\nb");
  EXPECT_FALSE(platform::open_output_stream(dir.file("no/dir/x"), "w"));
}

TEST(ProgressBar, FortyCharactersAndPercentage) {
  // 0.5 * 40 = 20 marks. The closing CR without LF lets the next bar overwrite this one; values
  // below zero are shown as zero.
  EXPECT_EQ(platform::TextProgressBar::bar_line(0.5), std::string(20, '#') + std::string(20, ' ') + "   50.0 %\r");
  EXPECT_EQ(platform::TextProgressBar::bar_line(1.0), std::string(40, '#') + "   100.0 %\r");
  EXPECT_EQ(platform::TextProgressBar::bar_line(-1.0), std::string(40, ' ') + "   0.0 %\r");
  TempDir dir;
  std::FILE* f = std::fopen(dir.file("bar").c_str(), "w");
  platform::TextProgressBar bar(f);
  bar.show(0.25);
  bar.show(0.5);
  std::fclose(f);
  const std::string text = read_file(dir.file("bar"));
  EXPECT_EQ(text.find("\r\nFile scanning...\r\n"), 0u);
  // The heading itself starts at index 2, so a search from 5 would find only a second one: two
  // show() calls print it once.
  EXPECT_EQ(text.find("File scanning", 5), std::string::npos);
}

TEST(Paths, CompletionAndExtensions) {
  // A bare name gets folder and extension, and a trailing ".*" counts as no extension. An
  // extension already present is kept, "." and ".." are resolved, and an absolute name ignores the
  // folder. The other wildcard names come back unchanged.
  const struct {
    const char* name;
    const char* dir;
    const char* ext;
    const char* expected;
  } cases[] = {
      {"spec", "/data/run", ".chn", "/data/run/spec.chn"},
      {"spec.*", "/data/run", ".chn", "/data/run/spec.chn"},
      {"spec.mca", "/data/run", ".chn", "/data/run/spec.mca"},
      {"../x/spec", "/data/run", ".chn", "/data/x/spec.chn"},
      {"/abs/./a.log", "/data", ".chn", "/abs/a.log"},
      {"*.chn", "/data", ".log", "*.chn"},
      {"a?.c", "/data", ".log", "a?.c"},
      {"*.*", "/data", ".log", "*.*"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::complete_path(c.name, c.dir, c.ext), c.expected) << c.name;
  // Only a dot in the last path component starts an extension; the one in the folder a.b is left
  // alone.
  EXPECT_EQ(platform::replace_extension("/d/a.b/name.log", ".BAK"), "/d/a.b/name.BAK");
  EXPECT_EQ(platform::replace_extension("/d/a.b/name", ".nur"), "/d/a.b/name.nur");
  EXPECT_EQ(platform::append_slash("/d"), "/d/");
  EXPECT_EQ(platform::append_slash("/"), "/");
  EXPECT_EQ(platform::directory_of("/x.chn"), "/");
  // Masks ignore case, "*.*" also matches a name without a dot, and "?" stands for one character,
  // so a12.log does not fit a?.log.
  EXPECT_TRUE(platform::matches_mask("CO60.CHN", "*.chn"));
  EXPECT_TRUE(platform::matches_mask("readme", "*.*"));
  EXPECT_TRUE(platform::matches_mask("a1.log", "a?.LOG"));
  EXPECT_FALSE(platform::matches_mask("a12.log", "a?.log"));
}

}  // namespace

namespace write_safely {

struct Kind {
  bool link = false, fifo = false, character_device = false, regular = false;
};

// Uses lstat so that a link is reported as a link and not as what it points to. All flags stay
// false if nothing is there.
Kind kind_of(const std::string& path) {
  struct stat st{};
  Kind k;
  if (lstat(path.c_str(), &st) != 0) return k;
  k.link = S_ISLNK(st.st_mode);
  k.fifo = S_ISFIFO(st.st_mode);
  k.character_device = S_ISCHR(st.st_mode);
  k.regular = S_ISREG(st.st_mode);
  return k;
}

// False on a file system mounted without devices, where a node cannot be opened.
bool opens_for_writing(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool write(const std::string& path, const std::string& text) {
  return platform::write_file_safely(path, text.data(), text.size());
}

// Only a regular file is replaced through a temporary file and a rename: a link
// stays a link with its target rewritten, a FIFO or device is written through.
TEST(SafeWrites, OnlyARegularFileIsReplacedTheRestIsWrittenThrough) {
  TempDir dir;
  // A regular file keeps its permission bits; no temporary file stays behind.
  const std::string plain = dir.write("plain.sho", "old");
  // An unusual mode for a newly created file, so finding it afterwards shows that the bits were
  // carried over to the replacement.
  ASSERT_EQ(chmod(plain.c_str(), 0600), 0);
  EXPECT_TRUE(write(plain, "new"));
  EXPECT_EQ(read_file(plain), "new");
  struct stat st{};
  ASSERT_EQ(stat(plain.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A link to a file: the link stays, its target holds the text.
  const std::string target = dir.write("target.set", "old");
  const std::string link = dir.file("link.set");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_TRUE(write(link, "through the link"));
  EXPECT_TRUE(kind_of(link).link);
  EXPECT_EQ(read_file(target), "through the link");

  // A dangling link creates its target.
  const std::string dangling = dir.file("dangling.pkl");
  ASSERT_EQ(symlink(dir.file("made.pkl").c_str(), dangling.c_str()), 0);
  EXPECT_TRUE(write(dangling, "made"));
  EXPECT_TRUE(kind_of(dangling).link);
  EXPECT_EQ(read_file(dir.file("made.pkl")), "made");

  // A FIFO is written into, and stays a FIFO.
  const std::string fifo = dir.file("pipe.csv");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO for writing waits until someone opens it for reading, so the reader needs its
  // own thread. It must be joined before received is looked at.
  std::thread reader([&] { received = read_file(fifo); });
  EXPECT_TRUE(write(fifo, "to the reader"));
  reader.join();
  EXPECT_EQ(received, "to the reader");
  EXPECT_TRUE(kind_of(fifo).fifo);

  // Devices, made in the test folder (never the system's own, which a writer
  // that renames would replace): a null device takes the text, a full one
  // refuses it; both stay devices, also when reached through a link. Making
  // device nodes needs root; without, that part is left out.
  const std::string null_device = dir.file("null.sho"), full_device = dir.file("full.sho");
  const bool devices = mknod(null_device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                       mknod(full_device.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0 &&
                       opens_for_writing(null_device);
  // Counts plain.sho, target.set, link.set, dangling.pkl and pipe.csv; made.pkl is added in the
  // final comparison.
  int made = 5;
  if (devices) {
    EXPECT_TRUE(write(null_device, "gone"));
    EXPECT_TRUE(kind_of(null_device).character_device);
    // The full device can be opened, so the failure has to come from the write itself.
    EXPECT_FALSE(write(full_device, "no room"));
    EXPECT_TRUE(kind_of(full_device).character_device);
    const std::string device_link = dir.file("full-link.sho");
    ASSERT_EQ(symlink(full_device.c_str(), device_link.c_str()), 0);
    EXPECT_FALSE(write(device_link, "no room"));
    EXPECT_TRUE(kind_of(device_link).link);
    EXPECT_TRUE(kind_of(full_device).character_device);
    // The five from before plus two device nodes and the link to one of them. With made.pkl that
    // makes 9 entries, and a temporary file left behind would make it more.
    made = 8;
  }

  // Nothing but the files made above is left in the folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, made + 1);  // with made.pkl
}

}  // namespace write_safely
