// Peak integration, the alternative to a model fit for one marked peak: a
// straight background through three channels at each end of the region
// (weighted by 1/count, counts below 1 taken as 1), the net counts summed over
// the channels between them, and the centroid and the FWHM from the first and
// second moments of the net counts. Channels are counted from 0.
#pragma once

#include "model/calibration.h"
#include "fit/log_records.h"
#include "model/spectrum.h"

namespace fit {

constexpr int integration_edge_channels = 3;  // background channels at each end
constexpr int integration_min_channels = 7;   // both edges and at least one channel between

struct PeakIntegral {
  double background_at_il = 0.0;  // background line at IL, counts per channel
  double background_slope = 0.0;  // per channel
  double area = 0.0, area_sigma = 0.0;          // net counts
  double centroid = 0.0, centroid_sigma = 0.0;  // channels
  double fwhm = 0.0, fwhm_sigma = 0.0;          // channels, 2.35482*sigma of the net counts
  double maximum = 0.0;                         // largest net count of a channel
  double display_min = 0.0, display_max = 0.0;  // smallest and largest of counts and background
};

enum class [[nodiscard]] IntegrationStatus {
  done,
  too_short,  // fewer than 7 channels; nothing computed
  no_net,     // the net counts are not above 0; only the background is set
};

// Integrates channels il..ir of the selected half.
IntegrationStatus integrate_counts(const model::Spectrum& s, int il, int ir, PeakIntegral& out);

// The log-book block of an integral over il..ir: a region with one peak and no
// model parameters (chi-square 0 against a limit of 1). `channel_shift` is added
// to channels and positions (the second half of a dual spectrum); energies come
// from the position within the half.
RegionBlock integral_block(const PeakIntegral& p, int il, int ir, const model::EnergyCalibration& energy,
                           int channel_shift = 0);

}  // namespace fit
