/*
 * Tests the spectrum in memory: its count buffer with the dual mode, the statistics lines, the
 * binary header and the table of types. In dual mode the buffer is not rearranged; the channel
 * count is halved and the selected half decides where reading starts, so the same counts reappear
 * when the mode is switched off. Reading outside the buffer gives 0, whereas reading past the
 * channel count but inside the buffer gives what is stored there.
 */
#include "model/spectrum.h"

#include <gtest/gtest.h>

namespace {

using model::Spectrum;

TEST(SpectrumStore, ChannelCountReadsTheSelectedHalfAndGivesZeroOutside) {
  Spectrum s;
  s.counts[0] = 11;
  s.counts[2048] = 22;
  s.counts[16383] = 33;
  EXPECT_EQ(model::channel_count(s, 0), 11u);
  EXPECT_EQ(model::channel_count(s, 16383), 33u);
  EXPECT_EQ(model::channel_count(s, 16384), 0u);
  EXPECT_EQ(model::channel_count(s, -1), 0u);
  // Beyond the channel count the buffer is read as it is.
  s.counts[5000] = 7;
  EXPECT_EQ(model::channel_count(s, 5000), 7u);

  // Mode 2 turns dual on with the second half selected, so channel 0 now reads counts[2048].
  ASSERT_TRUE(model::set_dual_mode(s, 2));
  EXPECT_EQ(s.channels, 2048);
  EXPECT_EQ(model::channel_count(s, 0), 22u);
  model::set_dual_mode(s, 1);
  EXPECT_EQ(model::channel_count(s, 0), 11u);
  // Uncorrected half near the end: 14336 + 2048 = 16384 is outside.
  s.channels = 8192;
  s.selected_half = 0;
  // The second half starts at the channel count, here 8192: channel 8191 reads counts[8191 + 8192]
  // = counts[16383], and channel 8192 would fall on 16384, just past the end.
  EXPECT_EQ(model::channel_count(s, 8191), 33u);
  EXPECT_EQ(model::channel_count(s, 8192), 0u);
}

TEST(SpectrumStore, DualModeHalvesAndRestoresTheChannelCount) {
  Spectrum s;
  for (int c = 0; c < 4096; ++c) s.counts[c] = static_cast<std::uint32_t>(c);
  EXPECT_TRUE(model::set_dual_mode(s, 1));
  EXPECT_TRUE(s.dual);
  EXPECT_EQ(s.channels, 2048);
  EXPECT_EQ(s.selected_half, 1);
  // The result tells whether dual mode was switched on or off, not whether anything changed; the
  // channel count must not be halved a second time.
  EXPECT_FALSE(model::set_dual_mode(s, 2));  // already on: only the half changes
  EXPECT_EQ(s.selected_half, 0);
  EXPECT_EQ(model::channel_count(s, 5), 2053u);
  EXPECT_TRUE(model::set_dual_mode(s, 0));
  EXPECT_FALSE(s.dual);
  // Leaving dual mode doubles the count again, 2048 * 2 = 4096.
  EXPECT_EQ(s.channels, 4096);
  EXPECT_EQ(model::channel_count(s, 2053), 2053u);
  EXPECT_FALSE(model::set_dual_mode(s, 0));
}

TEST(SpectrumStore, StatisticsLines) {
  Spectrum s;
  s.channels = 4;
  s.counts[0] = 5;
  s.counts[1] = 4000000000u;
  s.counts[2] = 0;
  s.counts[3] = 7;
  s.counts[4] = 99;  // beyond the channel count: not counted
  const auto lines = model::spectrum_statistics(s);
  EXPECT_EQ(lines[0], "LENGTH:    4 CH");
  EXPECT_EQ(lines[1], "SUM: 4000000012");
  EXPECT_EQ(lines[2], "MAX: 4000000000");
  EXPECT_EQ(lines[3], "MIN:          0");

  // Without channels there is nothing to compare, so the lines show the starting values of the
  // search: 0 for the maximum and the largest 32-bit number for the minimum.
  s.channels = 0;
  const auto empty = model::spectrum_statistics(s);
  EXPECT_EQ(empty[2], "MAX:          0");
  EXPECT_EQ(empty[3], "MIN: 4294967295");
}

// The panel shows 15 characters: sums of more than ten digits are written in
// ten, as a number with an exponent, never cut.
TEST(SpectrumStore, LargeSumsFitThePanel) {
  struct Case {
    int channels;
    std::uint32_t count;
    const char* line;
  };
  // 3 * 3333333333 = 9999999999 still has ten digits and is written out; 5 * 2000000000 has eleven
  // and switches to the exponent form. These sums exceed 32 bits, so they must be added up in a
  // wider type.
  const Case cases[] = {
      {3, 3333333333u, "SUM: 9999999999"},
      {5, 2000000000u, "SUM: 1.0000e+10"},
      {16384, 4294967295u, "SUM: 7.0369e+13"},  // every channel at its largest count
      {16384, 1000000u, "SUM: 1.6384e+10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Spectrum s;
    s.channels = c.channels;
    for (int i = 0; i < c.channels; ++i) s.counts[static_cast<std::size_t>(i)] = c.count;
    const auto lines = model::spectrum_statistics(s);
    EXPECT_EQ(lines[1], c.line);
    for (const std::string& l : lines) EXPECT_LE(l.size(), 15u) << l;
  }
}

TEST(SpectrumStore, HeaderFieldsSitAtTheirOffsets) {
  model::SpectrumHeader h = model::SpectrumHeader::for_reader();
  h.set_mca_number(3);
  h.set_tag_number(0x01020304);
  // The title field takes 26 characters. The word at offset 36 is checked below to show that a
  // longer title is cut and does not run into what follows it.
  h.set_title("A title that is longer than twenty-six");
  h.set_start_time(1000000000);
  h.set_live_time_cs(12345);
  h.set_true_time_cs(-2);
  h.set_energy_gain(0.5f);
  h.set_energy_unit("keV");
  h.set_file_channels(4096);
  EXPECT_EQ(h.bytes[0], 2);
  EXPECT_EQ(h.bytes[2], 3);
  EXPECT_EQ(h.bytes[6], 0x04);
  EXPECT_EQ(h.bytes[9], 0x01);
  EXPECT_EQ(h.title(), "A title that is longer tha");
  EXPECT_EQ(h.bytes[36] | (h.bytes[37] << 8), 256);
  EXPECT_EQ(h.start_time(), 1000000000);
  EXPECT_EQ(h.live_time_cs(), 12345);
  EXPECT_EQ(h.true_time_cs(), -2);
  EXPECT_EQ(h.bytes[72 + 3], 0x3F);  // 0.5f = 0x3F000000, little-endian
  EXPECT_EQ(h.energy_unit(), "keV");
  // 4096 is 0x1000, stored with the low byte first: 0x00 at 126 and 0x10 at 127.
  EXPECT_EQ(h.bytes[126], 0x00);
  EXPECT_EQ(h.bytes[127], 0x10);
}

TEST(SpectrumStore, TypeTableAndNames) {
  const auto& t = model::spectrum_types();
  EXPECT_STREQ(t[2].name, "Ortec");
  // A type may have no name, so code that walks this table has to allow for a null pointer.
  EXPECT_EQ(t[11].name, nullptr);
  EXPECT_EQ(t[6].header_page, 14);
  EXPECT_EQ(model::find_type_by_name("ortec"), 2);
  EXPECT_EQ(model::find_type_by_name("MULTIADCM2D"), 10);
  // Names are matched without regard to case but as a whole; a known name with something added is
  // not found.
  EXPECT_EQ(model::find_type_by_name("Ortec2"), -1);
}

}  // namespace
