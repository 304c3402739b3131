// Sampo90 and ASCII writers, and reading their files back.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fixture_bytes.h"
#include "spectrum/read_common.h"
#include "spectrum/read_spectrum.h"
#include "spectrum/write_ascii.h"
#include "spectrum/write_sampo.h"
#include "support/temp_dir.h"

namespace {

using spectrum::ReadStatus;

// Fills the counts up to max_channels whatever the channel number, so a test can look past
// s.channels. The counts run 0, 7919, 15838 and on, wrapping below 100000 (channel 13 gives
// 102947, stored as 2947), so neighbours differ and a reader that is off by one channel is
// noticed. They stay below 2^24, so single precision holds them exactly.
model::Spectrum spectrum_of(int channels) {
  model::Spectrum s;
  s.channels = channels;
  for (int c = 0; c < model::max_channels; ++c) s.counts[c] = static_cast<std::uint32_t>((c * 7919) % 100000);
  s.title = "Cs-137 point source";
  s.header = model::SpectrumHeader::for_reader();
  s.header.set_start_time(spectrum::local_seconds(2002, 9, 19, 14, 34, 26));
  s.header.set_live_time_cs(117100);
  s.header.set_true_time_cs(120050);
  return s;
}

TEST(SampoWriter, FourThousandChannelsReadBackTheSame) {
  testing_support::TempDir dir;
  const model::Spectrum s = spectrum_of(4096);
  const std::string path = dir.file("OUT.SPE");
  ASSERT_TRUE(spectrum::write_sampo_file(path, s, s.header));
  const std::string bytes = testing_support::read_file(path);
  // 780 bytes come before the counts, then 4 bytes for each channel: 4 * 4096 = 16384.
  ASSERT_EQ(bytes.size(), 780u + 16384u);

  const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // The title has 19 characters, so the zero that ends it is byte 19.
  EXPECT_EQ(std::string(bytes.data(), 19), "Cs-137 point source");
  EXPECT_EQ(b[19], 0);
  EXPECT_EQ(platform::u16le(b, 100), 4096);
  EXPECT_EQ(platform::u16le(b, 106), 95);
  // The start date is stored three times, 12 bytes apart, as 16-bit year, month and day.
  for (std::size_t at : {108u, 120u, 132u}) {
    EXPECT_EQ(platform::u16le(b, at), 2002);
    EXPECT_EQ(platform::u16le(b, at + 2), 9);
    EXPECT_EQ(platform::u16le(b, at + 4), 19);
  }
  // End = start + 1200 s (the true time in whole seconds).
  const std::uint16_t end[] = {2002, 9, 19, 14, 54, 26};
  // Six 16-bit fields from byte 144, year to second, which puts the minute at byte 152.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(platform::u16le(b, 144 + 2 * static_cast<std::size_t>(i)), end[i]);
  EXPECT_FLOAT_EQ(platform::f32le(b, 180), 1.0f);
  EXPECT_EQ(std::string(bytes.data() + 380, 8), "DEFAULT ");
  EXPECT_EQ(std::string(bytes.data() + 428, 16), "g       BLANK   ");
  // 444 + 336 = 780, so the blanks run right up to the first count.
  EXPECT_EQ(std::string(bytes.data() + 444, 336), std::string(336, ' '));

  // The second spectrum gets nothing but the path, so what it holds after the read has come from
  // the file.
  model::Spectrum back;
  back.path = path;
  ASSERT_EQ(spectrum::read_spectrum(back, model::type_sampo90), ReadStatus::read);
  EXPECT_EQ(back.channels, 4096);
  for (int c = 0; c < 4096; ++c) ASSERT_EQ(back.counts[c], s.counts[c]) << c;
  EXPECT_EQ(back.header.live_time_cs(), 117100);
  EXPECT_EQ(back.header.true_time_cs(), 120050);
  EXPECT_EQ(back.header.start_time(), s.header.start_time());
  EXPECT_EQ(back.title, "Cs-137 point source");
}

TEST(SampoWriter, TimesReadBackToTheHundredth) {
  // Times in hundredths that single precision cannot hold exactly (841.42 s is
  // stored as 841.419983 s): rounded back, not truncated.
  testing_support::TempDir dir;
  // The largest value, 86400.01 s, lies where single precision steps by 1/128 s. It is stored as
  // 86400.0078 s, or 8640000.78 hundredths: rounding gives 8640001, truncating 8640000. The true
  // time is 7 hundredths longer, so exchanged times fail too.
  for (const std::int32_t cs : {84142, 117101, 1, 359999, 8640001}) {
    SCOPED_TRACE(cs);
    model::Spectrum s = spectrum_of(16);
    s.header.set_live_time_cs(cs);
    s.header.set_true_time_cs(cs + 7);
    // The same name in each pass, so from the second pass on the writer has to replace an existing
    // file.
    const std::string path = dir.file("T.SPE");
    ASSERT_TRUE(spectrum::write_sampo_file(path, s, s.header));
    model::Spectrum back;
    back.path = path;
    ASSERT_EQ(spectrum::read_spectrum(back, model::type_sampo90), ReadStatus::read);
    EXPECT_EQ(back.header.live_time_cs(), cs);
    EXPECT_EQ(back.header.true_time_cs(), cs + 7);
  }
}

TEST(SampoWriter, ZeroTrueTimeReadsBackAsEndMinusStart) {
  testing_support::TempDir dir;
  model::Spectrum s = spectrum_of(16);
  s.header.set_true_time_cs(0);
  const std::string path = dir.file("Z.SPE");
  ASSERT_TRUE(spectrum::write_sampo_file(path, s, s.header));
  model::Spectrum back;
  back.path = path;
  ASSERT_EQ(spectrum::read_spectrum(back, model::type_sampo90), ReadStatus::read);
  EXPECT_EQ(back.header.true_time_cs(), 0);  // end = start, so the difference is 0

  // A file whose stored true time is 0 but whose end is later: the difference.
  std::string bytes = testing_support::read_file(path);
  auto* b = reinterpret_cast<std::uint8_t*>(bytes.data());
  // Only the end minute changes, 34 to 36, which needs no carry into the hour. The stored true
  // time stays 0, so the reader has to take 120 s = 12000 hundredths from the two dates.
  platform::put_i16le(b, 152, static_cast<std::int16_t>(platform::i16le(b, 152) + 2));  // two minutes later
  model::Spectrum later;
  later.path = dir.write("LATER.SPE", bytes);
  ASSERT_EQ(spectrum::read_spectrum(later, model::type_sampo90), ReadStatus::read);
  EXPECT_EQ(later.header.true_time_cs(), 12000);
}

TEST(Writers, DualOptionWritesTheSelectedHalf) {
  testing_support::TempDir dir;
  model::Spectrum s = spectrum_of(4096);
  // The first count tells the halves apart: counts[0] is 0, while counts[2048] is 2048 * 7919 %
  // 100000 = 18112. Both writers must start at the latter.
  model::set_dual_mode(s, 2);  // 2048 channels, uncorrected half
  const std::vector<std::uint8_t> sampo = spectrum::sampo_spectrum_bytes(s, s.header);
  ASSERT_EQ(sampo.size(), 780u + 4 * 2048);
  EXPECT_FLOAT_EQ(platform::f32le(sampo.data(), 780), static_cast<float>(s.counts[2048]));
  const std::string text = spectrum::ascii_spectrum_text(s, s.channels);
  EXPECT_EQ(text.substr(0, 6 + std::to_string(s.counts[2048]).size() + 2),
            "2048\r\n" + std::to_string(s.counts[2048]) + "\r\n");
}

TEST(AsciiWriter, FirstQuarterWrites1024CountsThatReadBack) {
  testing_support::TempDir dir;
  const model::Spectrum s = spectrum_of(4096);
  const std::string path = dir.file("Q.ASC");
  // The end channel passed here limits the output, not s.channels, which is still 4096.
  ASSERT_TRUE(spectrum::write_ascii_file(path, s, 1024));  // end channel of the first quarter
  const std::string text = testing_support::read_file(path);
  EXPECT_EQ(text.substr(0, 6), "1024\r\n");
  // One line for the channel number and one for each of the 1024 counts.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1025);
  model::Spectrum back;
  back.path = path;
  ASSERT_EQ(spectrum::read_spectrum(back, model::type_ascii), ReadStatus::read);
  EXPECT_EQ(back.channels, 1024);
  for (int c = 0; c < 1024; ++c) ASSERT_EQ(back.counts[c], s.counts[c]);
}

TEST(Writers, FailedWriteLeavesNoFileAndKeepsAnOldOne) {
  testing_support::TempDir dir;
  const model::Spectrum s = spectrum_of(8);
  EXPECT_FALSE(spectrum::write_sampo_file(dir.file("no/such/dir/A.SPE"), s, s.header));
  EXPECT_FALSE(spectrum::write_ascii_file(dir.file("no/such/dir/A.ASC"), s, 8));
  // Writing over a read-only directory fails and keeps the old file as it was.
  const std::string locked = dir.file("locked");
  std::filesystem::create_directory(locked);
  const std::string path = locked + "/OLD.ASC";
  { std::FILE* f = std::fopen(path.c_str(), "wb"); std::fputs("old", f); std::fclose(f); }
  // Mode 0555 stops entries being made or renamed in the directory, yet would still let OLD.ASC
  // itself be opened for writing. The failure expected below therefore needs a writer that makes a
  // new file first instead of overwriting in place.
  chmod(locked.c_str(), 0555);
  if (access(locked.c_str(), W_OK) != 0) {  // not when running as root
    EXPECT_FALSE(spectrum::write_ascii_file(path, s, 8));
    EXPECT_EQ(testing_support::read_file(path), "old");
  }
  // Without write permission the entries of the directory could not be removed afterwards.
  chmod(locked.c_str(), 0755);
  // One entry, OLD.ASC: the failed write has left no partial file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(locked), std::filesystem::directory_iterator()), 1);
}

}  // namespace
