/*
 * Checks the binary peak table byte by byte. An Evaluation is filled with regions,
 * format_peak_table turns its inputs into a buffer of 16479 bytes, and f32le and i16le read values
 * back at fixed offsets. The per-peak arrays checked here start at multiples of 1000 bytes from
 * 780, room for 250 floats of four bytes, so peak i of an array lies 4 * i bytes after its start.
 * The size stays the same however many peaks are stored.
 */
#include "reports/ptf_report.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/byte_order.h"
#include "report_fixture.h"

namespace {

using platform::f32le;
using platform::i16le;
using report_test::Evaluation;
using report_test::peak;
using report_test::region;

TEST(PeakTableReport, ArraysCountsAndFixedWordsSitAtTheirOffsets) {
  Evaluation ev;
  ev.settings.sigma_peak_search = 3.5f;
  // Stored in descending order on purpose: the table has to sort, so peak 0 is the one at 400.5
  // and peak 1 the one at 1000.25.
  ev.store(region(990, 1010, {peak(1000.25f, 0.1f, 3.0f, 0.04f, 12345.0f, 150.0f)}));
  ev.store(region(390, 410, {peak(400.5f, 0.2f, 2.5f, 0.06f, 800.0f, 60.0f)}));
  auto in = ev.inputs();
  std::vector<std::uint8_t> b;
  reports::PtfResult result;
  ASSERT_EQ(reports::format_peak_table(in, b, &result), reports::ReportStatus::written);
  ASSERT_EQ(b.size(), 16479u);
  EXPECT_EQ(result.peaks, 2);
  EXPECT_FALSE(result.truncated);
  const std::uint8_t* d = b.data();

  for (std::size_t i = 0; i < 700; ++i) ASSERT_EQ(d[i], ' ') << i;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + 700), 18), "Eu-152 calibration");
  EXPECT_EQ(d[718], 0);

  EXPECT_EQ(f32le(d, 780), 400.5f);  // ascending position
  EXPECT_EQ(f32le(d, 784), 1000.25f);
  EXPECT_EQ(f32le(d, 788), 0.0f);
  EXPECT_EQ(f32le(d, 1784), 0.1f);
  // At 0.5 keV per channel, 1000.25 becomes 500.125 keV and the uncertainty 0.1 becomes 0.05 keV.
  EXPECT_FLOAT_EQ(f32le(d, 2784), 500.125f);
  EXPECT_FLOAT_EQ(f32le(d, 3784), 0.05f);
  EXPECT_EQ(f32le(d, 4784), 12345.0f);
  // Uncertainty in percent of the area: 100 * 60 / 800 = 7.5.
  EXPECT_FLOAT_EQ(f32le(d, 5780), 7.5f);
  EXPECT_EQ(f32le(d, 6784), 12345.0f);
  EXPECT_FLOAT_EQ(f32le(d, 7780), 7.5f);
  // Area relative to the largest one: 100 * 800 / 12345 is about 6.48, and the largest peak itself
  // gives 100.
  EXPECT_FLOAT_EQ(f32le(d, 8780), 100.0f * 800.0f / 12345.0f);
  EXPECT_FLOAT_EQ(f32le(d, 8784), 100.0f);
  // sqrt(largest's percent^2 + own percent^2)
  EXPECT_FLOAT_EQ(f32le(d, 9780), static_cast<float>(std::sqrt(std::pow(100.0 * 150 / 12345, 2) + 7.5 * 7.5)));
  EXPECT_EQ(f32le(d, 10780), 1.0f);
  // Element 249 is the last of the array, so the 1.0 reaches past the two stored peaks.
  EXPECT_EQ(f32le(d, 10780 + 4 * 249), 1.0f);
  EXPECT_EQ(f32le(d, 11780), 0.0f);
  EXPECT_FLOAT_EQ(f32le(d, 13780), 1.2f);
  EXPECT_EQ(i16le(d, 16280), 2);
  EXPECT_EQ(i16le(d, 16282), 250);
  EXPECT_EQ(i16le(d, 16284), 2);
  EXPECT_EQ(i16le(d, 16286), 250);
  EXPECT_EQ(f32le(d, 16288), 3.5f);
  EXPECT_EQ(f32le(d, 16292), 4.0f);
  EXPECT_EQ(i16le(d, 16296), 0);
  EXPECT_EQ(i16le(d, 16308), 1);
  EXPECT_EQ(i16le(d, 16310), 1);
  EXPECT_EQ(i16le(d, 16312), 0);
  // Month 4 is May, counted from 0 as in std::tm.
  const std::int16_t date[7] = {2023, 4, 17, 10, 20, 30, 0};
  for (std::size_t block : {16314u, 16328u, 16344u, 16358u, 16374u, 16388u})
    for (int k = 0; k < 7; ++k) EXPECT_EQ(i16le(d, block + 2 * k), date[k]) << block << " " << k;
  EXPECT_EQ(i16le(d, 16342), 0);
  EXPECT_EQ(i16le(d, 16372), 0);
  for (std::size_t i = 16402; i < 16477; ++i) ASSERT_EQ(d[i], ' ') << i;
  EXPECT_EQ(i16le(d, 16477), 0);
}

TEST(PeakTableReport, TakesOneHalfAndAtMost250Peaks) {
  Evaluation ev(false, true);
  ev.store(region(990, 1010, {peak(1000.25f, 0.1f, 3.0f, 0.04f, 12345.0f, 150.0f)}));
  ev.store(region(3038, 3058, {peak(3048.25f, 0.1f, 3.0f, 0.04f, 12000.0f, 150.0f)}));
  std::vector<std::uint8_t> b;
  auto in = ev.inputs();
  ASSERT_EQ(reports::format_peak_table(in, b), reports::ReportStatus::written);
  EXPECT_EQ(i16le(b.data(), 16280), 1);
  EXPECT_EQ(i16le(b.data(), 16284), 0);  // no energy calibration
  EXPECT_EQ(f32le(b.data(), 780), 1000.25f);
  EXPECT_EQ(f32le(b.data(), 2780), 0.0f);
  // Both halves report 1000.25, since 3048.25 - 2048 = 1000.25, so the area of 12000 is what tells
  // this half from the other.
  ev.spectrum.selected_half = 0;  // uncorrected half: stored less the half length
  ASSERT_EQ(reports::format_peak_table(in, b), reports::ReportStatus::written);
  EXPECT_EQ(i16le(b.data(), 16280), 1);
  EXPECT_EQ(f32le(b.data(), 780), 1000.25f);
  EXPECT_EQ(f32le(b.data(), 4780), 12000.0f);

  Evaluation many;
  // 26 regions of 10 peaks make 260, ten more than the table holds; the last peak, at 3958, still
  // lies within the 4096 channels.
  for (int r = 0; r < 26; ++r) {
    std::vector<fit::PeakResult> ps;
    for (int k = 0; k < 10; ++k) ps.push_back(peak(100.0f + 150.0f * r + 12.0f * k, 0.1f, 3.0f, 0.04f, 1000.0f, 30.0f));
    many.store(region(95 + 150 * r, 215 + 150 * r, ps));
  }
  ASSERT_EQ(many.peaks.count(), 260);
  auto in2 = many.inputs();
  reports::PtfResult result;
  ASSERT_EQ(reports::format_peak_table(in2, b, &result), reports::ReportStatus::written);
  EXPECT_EQ(result.peaks, 250);
  EXPECT_TRUE(result.truncated);
  EXPECT_EQ(i16le(b.data(), 16280), 250);
  EXPECT_EQ(b.size(), 16479u);
}

}  // namespace
