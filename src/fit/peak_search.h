// Automatic peak search of a fit region: a sliding window of hw channels whose
// sum is compared with the sums of the windows beside it, so that a flat or
// sloping background gives no signal; a window more significant than the
// peak-search sigma marks a peak candidate at the highest channel near it. The
// window widens with the width calibration as the search moves to higher
// channels. Also the trimming of empty region edges. Channels are spectrum
// channels counted from 0 and read through the selected half of the Spectrum.
#pragma once

#include <vector>

#include "model/calibration.h"
#include "model/spectrum.h"

namespace fit {

constexpr int search_peak_limit = 10;  // the search stops once it has found more than this many

// Shape of the significance filter for a peak-search sigma: side windows of
// 2*hw channels and weight 4 below sigma 4.0, else side windows of hw channels
// and weight 2. In both the weighted window sum equals the side sums on a
// straight background.
struct SearchFilter {
  int side = 0;    // width of each side window, channels
  int weight = 2;  // k
  int step = 1;    // growth of each side window when hw grows by one
};
SearchFilter search_filter(double search_sigma, int hw);

// Significance of the window L..L+hw-1 against its side windows:
// (k*T - S)/sqrt(max(k^2*T + S, 1)), T the window sum, S the two side sums.
double window_significance(const model::Spectrum& s, int l, int hw, const SearchFilter& f);

struct SearchRequest {
  int il = 0, ir = 0;          // region, channels
  int hw = 2;                  // window width at IL, channels
  double sigma = 4.0;          // peak-search sigma
  int reach = 0;               // J: the first peak limits the region's end to its channel - J + 160
  bool fix = false;            // fixed region: no limit from the first peak; more than 10 peaks keep the first 10
};

struct SearchResult {
  std::vector<int> channels;  // peaks found, ascending, at most 10
  int right_end = 0;          // last channel of the region the search covered
  int hw = 0;                 // window width when the search ended
  bool cut = false;           // more than 10 were found and the list was cut
};

// Searches IL..IR for peaks. The search runs from IL + max(hw, side window) to
// the right end of the region less two windows, widening the window by one
// channel where the width calibration passes hw + 0.5 channels.
SearchResult search_peaks(const model::Spectrum& s, const model::WidthCalibration& width, const SearchRequest& request);

// Trims empty edges of IL..IR: on each side, while the integer mean of hw
// channels next to the edge is 0, the window slides inwards; the edge becomes
// the window's start plus (end minus) hw/2. An edge whose own count exceeds hw is
// kept. A region with nothing in it comes back with IR = IL - 1.
struct TrimmedRegion {
  int il = 0, ir = 0;
};
TrimmedRegion trim_empty_edges(const model::Spectrum& s, int il, int ir, int hw);

}  // namespace fit
