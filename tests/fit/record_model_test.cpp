/*
 * Checks that a fitted region survives storage: the model rebuilt from the encoded region and peak
 * records must give the same curve as the workspace. Each variant runs a fit with its own choice
 * of free, held and tied parameters, records it, compares the record's fields with the workspace
 * layout, and then evaluates the decoded model channel by channel.
 */
#include "fit/record_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/calibration.h"
#include "fit/parameter_start.h"
#include "fit/fit_statistics.h"
#include "fit/peak_quantities.h"
#include "fit_test_support.h"

namespace {

struct Variant {
  const char* name;
  int width_mode, hold_width, hold_a, tie_edge;
  bool curvature, step, tail;
};

TEST(RegionRecord, StoredRegionGivesBackTheFittedModel) {
  const Variant variants[] = {
      {"common width", 0, 0, 0, 0, false, false, false},
      {"variable width", 1, 0, 0, 0, false, false, false},
      {"variable width held", 1, 1, 0, 0, false, false, false},
      {"common width held, A held", 0, 1, 1, 0, false, false, false},
      {"step, tail and curvature, edge tied", 0, 0, 0, 1, true, true, true},
  };
  // The counts contain a step even for variants that fit none. That does no harm, because the
  // rebuilt curve is compared with the fitted one and not with this truth.
  fit::RegionModel truth = fit_test::make_model(70, {25.3, 41.8}, {2500.0, 900.0}, 2.1, 60.0, -0.2);
  truth.has_step = true;
  truth.step = 0.01;
  const std::vector<double> y = fit_test::model_counts(truth);
  const int il = 812;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    fit::FitSettings settings;
    settings.width_mode = v.width_mode;
    settings.hold_width = v.hold_width;
    settings.hold_a = v.hold_a;
    settings.tie_skew_edge = v.tie_edge;
    fit::FitWorkspace ws;
    ASSERT_TRUE(fit::load_region(ws, y, fit_test::weights_of(y)));
    fit::FitStart start = fit_test::typical_start(y, {25.0, 42.0}, 2.0);
    start.peak_reference_width = {1.9, 2.2};
    start.curvature = v.curvature;
    start.step = v.step;
    start.step_height = 0.02;
    start.step_variance = 1e-5;
    start.tail = v.tail;
    start.tail_height = 0.01;
    start.tail_v = 4.0;
    ASSERT_EQ(fit::begin_attempt(ws, settings, start), fit::StartStatus::ready);
    (void)fit::minimise(ws, fit::minimise_limits(settings));
    const fit::FitStatistics stats = fit::fit_statistics(ws, settings);
    const std::vector<fit::PeakResult> peaks =
        fit::derive_peak_quantities(ws, stats, il, false, model::EnergyCalibration{});

    fit::FitRegion region;
    fit::record_region(ws, stats, settings, il, region);
    EXPECT_EQ(region.il, il);
    EXPECT_EQ(region.ir, il + 69);
    // Adding the offset to a relative channel gives the spectrum channel: 1 + 811 = 812, and the
    // last one is 70 + 811 = 881.
    EXPECT_EQ(region.channel_offset, il - 1);
    EXPECT_EQ(region.free_parameters, ws.layout.free_count);
    // The record counts parameters from 1 and uses 0 for an absent one, so layout index 4 is
    // stored as 5. The same shift leaves q[0] unused at zero.
    EXPECT_EQ(region.curvature_index, v.curvature ? ws.layout.curvature_index + 1 : 0);
    EXPECT_EQ(region.step_index, v.step ? ws.layout.step_index + 1 : 0);
    EXPECT_EQ(region.tail_index, v.tail ? ws.layout.tail_index + 1 : 0);
    EXPECT_EQ(region.q_plus_p, ws.layout.width_count + 2);
    EXPECT_EQ(region.reserved_420, v.step ? 1.0 : 0.0);
    EXPECT_EQ(region.q[0], 0.0);
    for (int k = 0; k < ws.layout.total; ++k)
      EXPECT_EQ(region.q[static_cast<std::size_t>(k + 1)], ws.state.q[static_cast<std::size_t>(k)]);

    // Through the log book's bytes and back to the model: the fitted curve again.
    std::vector<std::uint8_t> bytes(fit::fit_region_size), peak_bytes(fit::peak_result_size);
    fit::encode_fit_region(region, bytes.data());
    std::vector<fit::PeakResult> stored;
    for (const fit::PeakResult& p : peaks) {
      // The buffer is reused for every peak, so each one must be decoded before the next is
      // encoded.
      fit::encode_peak_result(p, peak_bytes.data());
      stored.push_back(fit::decode_peak_result(peak_bytes.data()));
    }
    const fit::RegionModel back = fit::region_model_from_record(fit::decode_fit_region(bytes.data()), stored);
    ASSERT_EQ(back.channels, ws.channels);
    for (int i = 1; i <= ws.channels; ++i) {
      const fit::ChannelValue c = fit::evaluate_region_model(back, i);
      const auto ii = static_cast<std::size_t>(i - 1);
      // A float holds only about seven digits, so this tolerance requires the values that shape
      // the curve to be stored as doubles.
      EXPECT_NEAR(c.fit, ws.fit[ii], 1e-9 * ws.fit[ii]) << "channel " << i;
      EXPECT_NEAR(c.background, ws.background[ii], 1e-9 * std::max(ws.background[ii], 1.0)) << "channel " << i;
    }
  }
}

}  // namespace
