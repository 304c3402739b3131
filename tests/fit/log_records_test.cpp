/*
 * Pins the binary layout of the fit log's region and peak records. Values are encoded into a
 * zeroed buffer, and little-endian readers fetch them back at fixed offsets, so a moved field
 * fails even if encoder and decoder still agree with each other. A second test checks how a region
 * and its peaks are joined into one block.
 */
#include "fit/log_records.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/byte_order.h"

namespace {

using platform::f32le;
using platform::f64le;
using platform::i16le;
using platform::i32le;

TEST(FitRecords, FieldsSitAtTheirByteOffsets) {
  fit::FitRegion r;
  r.il = 101;
  r.ir = 160;
  r.peak_count = 3;
  r.free_parameters = 13;
  r.tail_index = 9;
  r.variable_width = 1;
  r.chi2_sigma = 4.0f;
  r.sigma_b = 0.125f;
  r.display_max = 9000.0f;
  r.q[1] = 0.5;
  r.q[40] = -2.0;
  r.w_min = 0.65;
  r.skew_edge = 1.25;
  r.chi2r = 1.75;
  r.v = 3.5;
  r.previous = 1234;
  r.next = -5678;
  std::uint8_t b[fit::fit_region_size] = {};
  fit::encode_fit_region(r, b);
  EXPECT_EQ(i16le(b, 0), 101);
  EXPECT_EQ(i16le(b, 2), 160);
  EXPECT_EQ(i16le(b, 6), 3);
  EXPECT_EQ(i16le(b, 8), 13);
  EXPECT_EQ(i16le(b, 20), 9);
  EXPECT_EQ(i16le(b, 22), 1);
  EXPECT_EQ(f32le(b, 24), 4.0f);
  EXPECT_EQ(f32le(b, 40), 0.125f);
  EXPECT_EQ(f32le(b, 88), 9000.0f);
  EXPECT_EQ(f64le(b, 100), 0.5);   // q[1]
  // q is stored as consecutive doubles, so q[40] lies 39 * 8 = 312 bytes after q[1], at 100 + 312
  // = 412.
  EXPECT_EQ(f64le(b, 412), -2.0);  // q[40]
  EXPECT_EQ(f64le(b, 428), 0.65);
  EXPECT_EQ(f64le(b, 468), 1.25);
  EXPECT_EQ(f64le(b, 500), 1.75);
  EXPECT_EQ(f64le(b, 540), 3.5);
  EXPECT_EQ(i32le(b, 548), 1234);
  EXPECT_EQ(i32le(b, 552), -5678);

  const fit::FitRegion back = fit::decode_fit_region(b);
  std::uint8_t again[fit::fit_region_size] = {};
  fit::encode_fit_region(back, again);
  // Decoding and encoding again must give the same bytes, which also catches a decoder that reads
  // a set field from the wrong place.
  EXPECT_EQ(0, std::memcmp(b, again, sizeof b));
  EXPECT_FALSE(back.is_active());
  EXPECT_TRUE(back.has_tail());
  EXPECT_FALSE(back.has_step());

  fit::PeakResult p;
  p.position = 1173.25f;
  p.fwidth_kev = 1.5f;
  p.area = -1.0f;
  p.relative_position = 12.5f;
  p.reference_width = 1.8;
  p.window_half_length = 4.25;
  std::uint8_t pb[fit::peak_result_size] = {};
  fit::encode_peak_result(p, pb);
  EXPECT_EQ(f32le(pb, 8), 1173.25f);
  EXPECT_EQ(f32le(pb, 48), 1.5f);
  EXPECT_EQ(f32le(pb, 56), -1.0f);
  EXPECT_EQ(f32le(pb, 64), 12.5f);
  EXPECT_EQ(f64le(pb, 68), 1.8);
  EXPECT_EQ(f64le(pb, 84), 4.25);
  EXPECT_EQ(fit::decode_peak_result(pb).window_half_length, 4.25);
}

TEST(FitRecords, BlockCarriesItsPeakCountAndPeaksAfterTheRegion) {
  fit::RegionBlock block;
  block.region.peak_count = 7;  // corrected from the peaks themselves
  block.peaks.resize(2);
  block.peaks[1].area = 55.0f;
  const auto bytes = fit::encode_region_block(block);
  ASSERT_EQ(bytes.size(), 556u + 2 * 92u);
  EXPECT_EQ(platform::u16le(bytes.data(), 6), 2);
  // The second peak starts after the 556-byte region and one 92-byte peak; its area is 56 bytes
  // in, at 704.
  EXPECT_EQ(f32le(bytes.data(), 556 + 92 + 56), 55.0f);
}

}  // namespace
