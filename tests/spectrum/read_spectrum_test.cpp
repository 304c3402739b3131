// The common reading procedure around the format readers.
#include "spectrum/read_spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixture_bytes.h"
#include "platform/report_message.h"
#include "spectrum/header_text.h"
#include "spectrum/roi_file.h"
#include "support/temp_dir.h"

namespace {

using spectrum::ReadStatus;
using Strings = std::vector<std::string>;

// Builds an S100 file: a 128-byte header with the channel count at offset 126, then one 32-bit
// count per channel from byte 128 on. The stated and the present number are separate so that a
// file can promise more than it holds: s100(8, 4, 100) states 8 channels but carries only the
// counts 100 to 103.
fixture::FileBytes s100(std::size_t stated, std::size_t present, std::uint32_t first_value = 1) {
  fixture::FileBytes f(128);
  f.i16(0, 2).u16(126, static_cast<std::uint16_t>(stated)).f32(72, 1.0f);
  for (std::size_t c = 0; c < present; ++c) f.u32(128 + 4 * c, first_value + static_cast<std::uint32_t>(c));
  return f;
}

TEST(ReadSpectrum, AFailedReadChangesNothing) {
  // A file that cannot be opened, and one that is of no type (plain text with no
  // number in it): the store keeps its spectrum, its name and its regions.
  testing_support::TempDir dir;
  const std::string text = dir.write("NOTES.TXT", "nothing but words\r\n");
  // The missing path must give cannot_open for each type, the text file not_readable, so a reader
  // that accepted either would show up under its type number in the trace.
  for (const std::string& path : {std::string("/nonexistent/dir/GONE.CHN"), text}) {
    for (int type = 0; type < model::spectrum_type_count; ++type) {
      if (type == model::type_geniepc && path == text) continue;  // the outside converter's case
      SCOPED_TRACE(path + " as type " + std::to_string(type));
      // The store is filled with recognisable values before the read, because a reader that writes
      // into it before it has accepted the file would otherwise go unnoticed.
      model::Spectrum s;
      s.counts[3] = 33;
      s.channels = 1000;
      s.title = "old";
      s.display_name = "OLD.MCA";
      ASSERT_TRUE(model::roi_insert(s.rois, 10, 20));
      s.path = path;
      platform::MessageRecorder messages;
      const ReadStatus status = spectrum::read_spectrum(s, type);
      EXPECT_EQ(status, path == text ? ReadStatus::not_readable : ReadStatus::cannot_open);
      EXPECT_EQ(s.counts[3], 33u);
      EXPECT_EQ(s.channels, 1000);
      EXPECT_EQ(s.title, "old");
      EXPECT_FALSE(s.has_header);
      EXPECT_EQ(s.display_name, "OLD.MCA");
      EXPECT_EQ(s.rois.used_count(), 1);
      // Only a file that is there is reported; one that cannot be opened was
      // reported by whoever named it.
      EXPECT_EQ(messages.texts().size(), path == text ? 1u : 0u);
    }
  }
  // The loop above ends at spectrum_type_count - 1, so the count itself is the first number that
  // is no type.
  model::Spectrum s;
  EXPECT_EQ(spectrum::read_spectrum(s, model::spectrum_type_count), ReadStatus::unknown_type);
}

TEST(ReadSpectrum, DualOptionHalvesTheChannelCount) {
  testing_support::TempDir dir;
  model::Spectrum s;
  // The dual option is a property of the store, so it is set before the read, and the read has to
  // respect it.
  model::reset_spectrum(s, true, model::type_s100);
  s.path = dir.write_bytes("DUAL.MCA", s100(4096, 4096, 0).b);  // channel c holds c
  spectrum::ReadReport report;
  ASSERT_EQ(spectrum::read_spectrum(s, model::type_s100, {}, &report), ReadStatus::read);
  EXPECT_EQ(report.channels_read, 4096);
  // The report keeps the 4096 channels of the file while the store works with one half, 4096 / 2 =
  // 2048.
  EXPECT_EQ(s.channels, 2048);
  EXPECT_EQ(model::channel_count(s, 5), 5u);  // corrected half
  s.selected_half = 0;
  EXPECT_EQ(model::channel_count(s, 5), 2053u);  // uncorrected half: the file's second half
  // The page's statistics follow the selected half as well: the second half holds 2048 to 4095, so
  // its minimum is 2048 and not 0.
  EXPECT_EQ(spectrum::header_page(s).lines.back().text, "MIN:       2048");
}

TEST(ReadSpectrum, ChannelLimitAndShortFiles) {
  // A short file is read, the channels it lacks are 0 (not the previous
  // spectrum's counts) and the user is told; more than 16,384 channels are read
  // up to the limit, with a warning.
  testing_support::TempDir dir;
  // The numbers stated and present shape the file; channels is what the store must end with, and
  // provided is how many of those came from the file. An empty message list means that nothing may
  // be reported.
  struct Case {
    const char* name;
    std::size_t stated, present;
    int channels, provided;
    bool short_file;
    Strings messages;
  };
  const Case cases[] = {
      {"more than 16,384 channels: read up to the limit", 20000, 20000, 16384, 16384, false,
       {"File 'S.MCA' states 20000 channels; only the first 16384 are read!"}},
      {"file ends early: the rest reads as 0", 8, 4, 8, 4, true,
       {"File 'S.MCA' ends before its last 4 of 8 channels; they read as 0!"}},
      {"complete", 8, 8, 8, 8, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Spectrum s;
    // Every channel starts at 9, so one that the read neither fills nor clears is found by the
    // check for zeroes below.
    std::fill(s.counts.begin(), s.counts.end(), 9u);
    // Counts start at 100 rather than 0, so a channel that was read cannot be mistaken for one
    // that was cleared.
    s.path = dir.write_bytes("S.MCA", s100(c.stated, c.present, 100).b);
    spectrum::ReadReport report;
    platform::MessageRecorder messages;
    ASSERT_EQ(spectrum::read_spectrum(s, model::type_s100, {}, &report), ReadStatus::read);
    EXPECT_EQ(s.channels, c.channels);
    EXPECT_EQ(report.channels_provided, c.provided);
    EXPECT_EQ(report.short_file, c.short_file);
    EXPECT_EQ(messages.texts(), c.messages);
    for (const auto& m : messages.messages()) EXPECT_EQ(m.kind, platform::message_warning);
    EXPECT_EQ(s.counts[0], 100u);
    // Looks at everything behind the provided channels, not just up to the stated number: with 4
    // of 8 counts present it starts at channel 4 and runs to the end of the buffer.
    EXPECT_TRUE(std::all_of(s.counts.begin() + c.provided, s.counts.end(), [](std::uint32_t v) { return v == 0; }));
  }
}

TEST(ReadSpectrum, FilesShorterThanTheirHeaderAreRefused) {
  testing_support::TempDir dir;
  // Two bytes break off inside the header, while 128 bytes are a whole header that states 8
  // channels with no count behind it. Both are refused, unlike a file that holds at least some of
  // its counts, which is read as a short one.
  for (const std::size_t size : {std::size_t{2}, std::size_t{128}}) {
    SCOPED_TRACE(size);
    fixture::FileBytes f = s100(8, 0);
    f.b.resize(size);
    model::Spectrum s;
    // A channel count that the file does not state, so that a refused read which still took over
    // the header would be seen.
    s.channels = 5;
    s.path = dir.write_bytes("TINY.MCA", f.b);
    platform::MessageRecorder messages;
    EXPECT_EQ(spectrum::read_spectrum(s, model::type_s100), ReadStatus::not_readable);
    EXPECT_EQ(messages.texts(), Strings{"File 'TINY.MCA' holds no S100 spectrum!"});
    EXPECT_EQ(s.channels, 5);
  }
}

TEST(ReadSpectrum, RoiFileOfTheSpectrumIsReadWhenTheOptionIsOn) {
  testing_support::TempDir dir;
  model::RoiTable t;
  model::roi_clear(t);
  ASSERT_TRUE(model::roi_insert(t, 30, 40));
  // A null roi_name means that no ROI file is written for the case.
  struct Case {
    const char* name;
    const char* roi_name;
    bool option;
    int expected_used;
  };
  const Case cases[] = {
      {"option off: table emptied", "RUN7.roi", false, 0},
      {"option on: <name>.roi", "RUN7.roi", true, 1},
      {"option on: upper-case <NAME>.ROI from a DOS disk", "RUN7.ROI", true, 1},
      {"option on, no file: silently empty", nullptr, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own directory; in a shared one the last case would find the ROI file left
    // by an earlier case and not test its absence.
    testing_support::TempDir d;
    if (c.roi_name != nullptr) {
      ASSERT_EQ(spectrum::save_roi_file(d.file(c.roi_name), t), spectrum::RoiFileStatus::done);
    }
    model::Spectrum s;
    // This region belongs to the previous spectrum and has to be gone after every read, whether or
    // not an ROI file replaces it.
    ASSERT_TRUE(model::roi_insert(s.rois, 100, 200));
    s.path = d.write_bytes("RUN7.MCA", s100(4, 4).b);
    spectrum::ReadOptions options;
    options.read_roi_file = c.option;
    ASSERT_EQ(spectrum::read_spectrum(s, model::type_s100, options), ReadStatus::read);
    EXPECT_EQ(s.rois.used_count(), c.expected_used);
    if (c.expected_used == 1) {
      EXPECT_EQ(s.rois.entries[0], (model::RoiEntry{30, 40}));
    }
  }
}

TEST(ReadSpectrum, NoHandOverWhileTheEvaluationIsActive) {
  testing_support::TempDir dir;
  fixture::FileBytes f = s100(4, 4);
  // Sets the gain to 0.5 at offset 72 and the energy offset to 10 at offset 76, which together
  // make the calibration that is handed over.
  f.f32(72, 0.5f).f32(76, 10.0f);
  for (bool active : {false, true}) {
    model::Spectrum s;
    s.path = dir.write_bytes("CAL.MCA", f.b);
    model::EnergyCalibration energy;
    spectrum::ReadOptions options;
    options.energy = &energy;
    options.evaluation_active = active;
    ASSERT_EQ(spectrum::read_spectrum(s, model::type_s100, options), ReadStatus::read);
    // With the hand-over the value is (1000 - 10) / 0.5 = 1980. While the evaluation is active the
    // caller's calibration must keep its default values, its source name included, although the
    // read itself succeeds.
    EXPECT_DOUBLE_EQ(energy.c2, active ? 1000.0 : (1000.0 - 10.0) / 0.5);
    EXPECT_EQ(energy.source, active ? "Default" : "CAL.MCA");
  }
}

TEST(ReadSpectrum, BytesParserGivesTheSameResultAsTheFileReader) {
  // Every type over the same arbitrary bytes: parse_spectrum and read_spectrum agree
  // (type 4 goes through the converter in one and in-process in the other).
  testing_support::TempDir dir;
  std::vector<std::uint8_t> bytes(3000);
  // A fixed pattern instead of random bytes keeps a failure repeatable. As 37 and 251 have no
  // common factor, each run of 251 bytes passes through all values from 0 to 250.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i * 37 + 11) % 251);
  bytes[0] = '4';
  bytes[1] = ' ';
  for (int type = 0; type < model::spectrum_type_count; ++type) {
    if (type == model::type_geniepc) continue;
    SCOPED_TRACE(type);
    model::Spectrum s;
    s.path = dir.write_bytes("X.BIN", bytes);
    spectrum::ParsedSpectrum parsed = spectrum::ParsedSpectrum::fresh();
    const ReadStatus a = spectrum::parse_spectrum(type, bytes, "X.BIN", {}, parsed);
    const ReadStatus b = spectrum::read_spectrum(s, type);
    // A refusal has to agree too; the contents are compared only where both ways read the bytes.
    ASSERT_EQ(a, b);
    if (a != ReadStatus::read) continue;
    EXPECT_EQ(s.channels, parsed.channels);
    EXPECT_EQ(s.counts, parsed.counts);
    EXPECT_EQ(s.header.bytes, parsed.header.bytes);
    // Header block sizes of the formats: the common 128 bytes and the format's part.
    static const std::size_t block_size[] = {128, 640, 544, 316, 128, 396, 1798, 544, 128, 196, 288, 384};
    // The store keeps only the part behind the common header, so 128 is added back: a table value
    // of 640 means a part of 512 bytes. The table is indexed by type number, so a type that reads
    // these bytes needs an entry.
    EXPECT_EQ(128 + s.format_header.size(), block_size[type]);
  }
}

}  // namespace
