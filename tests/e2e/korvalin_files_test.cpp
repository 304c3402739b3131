// The File and Roi commands in the real korvalin program, scripted on the
// headless display: what they read is seen in the files they write.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using testing_support::read_file;
using testing_support::TempDir;

std::string korvalin() { return testing_support::built_program("korvalin"); }

// Runs korvalin with the script in its environment and no real display. The directory serves as
// working directory and as TEMP too, which keeps what the program writes there inside the test's
// own folder. Extra arguments follow the program name.
testing_support::ProgramResult run_script(const TempDir& dir, const std::string& script,
                                          const std::vector<std::string>& args = {}) {
  std::vector<std::string> argv{korvalin()};
  argv.insert(argv.end(), args.begin(), args.end());
  return testing_support::run_program(
      argv, dir.path().string(),
      {"KORVALIN_DISPLAY=headless", "KORVALIN_SCRIPT=" + dir.write("script.txt", script), "TEMP=" + dir.path().string()});
}

TEST(KorvalinFiles, OpenARealChnThenWriteItAsAsciiAndSaveItsRegions) {
  if (access(korvalin().c_str(), X_OK) != 0) GTEST_SKIP() << "korvalin is not built";
  const std::string chn = testing_support::shared_data("spectra/iaea1995/CALIB.CHN");
  KORVALIN_REQUIRE_SHARED_DATA(chn);
  TempDir dir;
  const auto r = run_script(dir, "key alt+f o\n"
                                 "text " + chn + "\n"
                                 "key tab down down enter\n"  // kind Ortec, then OK
                                 "key alt+f w i\n"            // File/Write/ASCII
                                 "text " + dir.file("calib.asc") + "\n"
                                 "key enter\n"
                                 "key alt+r s\n"              // Roi/Save
                                 "text " + dir.file("calib.roi") + "\n"
                                 "key enter\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string asc = read_file(dir.file("calib.asc"));
  // The first line is the channel count; asserted, since the line count below makes sense only
  // with it.
  ASSERT_EQ(asc.substr(0, 6), "8192\r\n") << "the CHN file's 8192 channels";
  std::size_t lines = 0;
  for (char c : asc) lines += c == '\n';
  // One line for the channel count and one for each of the 8192 channels.
  EXPECT_EQ(lines, 8193u);
  const std::string roi = read_file(dir.file("calib.roi"));
  // Asserted before the first byte is read, so that an empty file cannot be indexed.
  ASSERT_EQ(roi.size(), 36u) << "no regions: the header alone";
  EXPECT_EQ(roi[0], 3);
}

TEST(KorvalinFiles, ACommandLineLibraryOpensTheSelectionWindow) {
  if (access(korvalin().c_str(), X_OK) != 0) GTEST_SKIP() << "korvalin is not built";
  TempDir dir;
  // Two TRELM records of 68-byte headers and a few compressed bytes: 2, 2, 1 and 3, 3.
  std::vector<std::uint8_t> lib(2 * 72 + 4, 0);
  const std::vector<std::vector<std::uint8_t>> data{{0x09, 0x00, 0x07, 0x00}, {0x0D, 0x00, 0x00, 0x00}};
  // The number of channels in each record after decompression, not of stored bytes: both records
  // store four.
  const std::uint16_t sizes[] = {3, 2};
  for (std::size_t k = 0; k < 2; ++k) {
    // A record takes 72 bytes, 68 of header and 4 of data, so the second starts at 72. The buffer
    // of 148 bytes leaves four zero bytes behind it.
    const std::size_t at = 72 * k;
    // The record's length is stored halved: 36 for 72 bytes.
    platform::put_u16le(lib.data(), at + 2, 72 / 2);
    platform::put_u16le(lib.data(), at + 4, static_cast<std::uint16_t>(101 + k));
    platform::put_u16le(lib.data(), at + 64, sizes[k]);
    for (std::size_t i = 0; i < 4; ++i) lib[at + 68 + i] = data[k][i];
  }
  // The base name matters: the program derives the proposed output name LIB.asc from it.
  const std::string path = dir.write_bytes("LIB.SPL", lib);
  const auto r = run_script(dir,
                            "key down enter\n"  // the second record
                            "key alt+f w i\n"
                            "key enter\n",      // the proposed name, LIB.asc beside the library
                            {"/TRELM", path});
  EXPECT_EQ(r.status, 0) << r.err;
  // The channel count 2, then the two channels of the second record. Had the key press not moved
  // the selection, the first record's three channels would be here.
  EXPECT_EQ(read_file(dir.file("LIB.asc")), "2\r\n3\r\n3\r\n");
}

}  // namespace
