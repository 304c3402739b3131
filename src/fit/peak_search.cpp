#include "fit/peak_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace fit {

namespace {

constexpr double wide_filter_below = 4.0;  // search sigma below which the side windows are 2*hw wide
constexpr int fitted_region_span = 160;    // channels of the largest automatically sized region
constexpr int max_window = 200;            // bound on the widened window, channels
constexpr double dip_sigmas = 2.0;         // dip below a maximum that makes it one, in sqrt(counts)

// Running sums of the counts of the selected half: sum(a..b) in O(1). The
// prefix sums start at the first channel the caller will read and are built
// only as far to the right as a sum has asked for, since a search or a
// trimming looks at one region and not at the whole spectrum.
class CountSums {
 public:
  CountSums(const model::Spectrum& s, int first)
      : s_(s), last_(s.channels - 1), first_(std::max(first, 0)),
        prefix_(new std::int64_t[static_cast<std::size_t>(std::max(last_ - first_ + 2, 1))]) {
    prefix_[0] = 0;
  }
  // Sum of channels a..b, clipped to the spectrum; 0 for an empty range.
  std::int64_t sum(int a, int b) const {
    if (a >= first_ && a <= b && b <= last_) return inner_sum(a, b);  // the search's case, kept short
    return clipped_sum(a, b);
  }
  // True when sum(a, b) for a..b inside [from, to] needs no clipping.
  bool inside(int from, int to) const { return from >= first_ && to <= last_; }
  // sum(a, b) for a <= b inside such a range.
  std::int64_t inner_sum(int a, int b) const {
    if (b > built_) extend_to(b);
    return prefix_[b - first_ + 1] - prefix_[a - first_];
  }
  double count(int c) const { return c >= 0 && c <= last_ ? model::channel_count(s_, c) : 0.0; }
  int last() const { return last_; }

 private:
  std::int64_t clipped_sum(int a, int b) const {
    a = std::max(a, 0);
    b = std::min(b, last_);
    if (b < a) return 0;
    std::int64_t below = 0;  // channels left of the first one (never asked for by the callers here)
    for (; a < first_ && a <= b; ++a) below += model::channel_count(s_, a);
    if (b < a) return below;
    return below + inner_sum(a, b);
  }

  // prefix_[c - first_ + 1] = sum of channels first_..c, for every c <= b.
  void extend_to(int b) const {
    for (int c = built_ + 1; c <= b; ++c) prefix_[c - first_ + 1] = prefix_[c - first_] + model::channel_count(s_, c);
    built_ = b;
  }

  const model::Spectrum& s_;
  int last_;
  int first_;
  std::unique_ptr<std::int64_t[]> prefix_;  // filled up to built_ only, so not cleared first
  mutable int built_ = first_ - 1;
};

double significance(const CountSums& sums, int l, int hw, const SearchFilter& f) {
  double t = 0.0, side = 0.0;
  if (hw > 0 && f.side > 0 && sums.inside(l - f.side, l + hw + f.side - 1)) {
    t = static_cast<double>(sums.inner_sum(l, l + hw - 1));
    side = static_cast<double>(sums.inner_sum(l - f.side, l - 1) + sums.inner_sum(l + hw, l + hw + f.side - 1));
  } else {
    t = static_cast<double>(sums.sum(l, l + hw - 1));
    side = static_cast<double>(sums.sum(l - f.side, l - 1) + sums.sum(l + hw, l + hw + f.side - 1));
  }
  const double k = f.weight;
  const double v = std::max(k * k * t + side, 1.0);
  return (k * t - side) / std::sqrt(v);
}

// Channel from which the window is one channel wider: the window width is the
// integer nearest to FWHM + 0.5 (halves away from zero), which reaches hw + 1
// where FWHM = hw, i.e. hw^2 = a + b*c. Never reached without a rising
// calibration.
double widening_channel(const model::WidthCalibration& w, int hw) {
  if (!(w.b > 0.0)) return std::numeric_limits<double>::infinity();
  const double f = hw;
  return (f * f - w.a) / w.b;
}

int argmax(const CountSums& sums, int a, int b) {
  int best = a;
  for (int c = a + 1; c <= b; ++c)
    if (sums.count(c) > sums.count(best)) best = c;
  return best;
}

}  // namespace

SearchFilter search_filter(double search_sigma, int hw) {
  if (search_sigma < wide_filter_below) return {2 * hw, 4, 2};
  return {hw, 2, 1};
}

double window_significance(const model::Spectrum& s, int l, int hw, const SearchFilter& f) {
  return significance(CountSums(s, l - f.side), l, hw, f);
}

SearchResult search_peaks(const model::Spectrum& s, const model::WidthCalibration& width, const SearchRequest& request) {
  SearchResult out;
  const CountSums sums(s, request.il);
  const int last = sums.last();
  int hw = std::clamp(request.hw, 1, max_window);
  SearchFilter f = search_filter(request.sigma, hw);
  int right_end = std::min(request.ir, last);
  double next_widening = widening_channel(width, hw);
  std::vector<int>& found = out.channels;

  int l = request.il + std::max(hw, f.side);
  for (;;) {
    // Wider peaks at higher channels: widen the window where the calibration says so.
    while (l >= next_widening && hw < max_window) {
      ++hw;
      f.side += f.step;
      next_widening = widening_channel(width, hw);
    }
    const int l_end = std::min(right_end - 2 * hw + 1, last - hw - f.side + 1);
    if (l > l_end) break;
    if (!(significance(sums, l, hw, f) > request.sigma)) {
      ++l;
      continue;
    }

    // The highest channel of the window and half a window beyond it. When that
    // is the last channel looked at and the next one is higher still, the peak
    // lies further right: the search moves on to that channel.
    const int end = std::min(l + hw - 1 + hw / 2, last);
    const int m = argmax(sums, l, end);
    if (m == end && m < last && sums.count(m + 1) > sums.count(m)) {
      l = m + 1;
      continue;
    }

    // A second maximum: the window start is a maximum of its own and the
    // highest channel lies more than half a window beyond it: two peaks, one at
    // the window start and one at the highest channel. A maximum is one that
    // the counts show: not lower than the channel before it, higher than the one
    // after it, and the lowest
    // count between it and the highest channel at least two standard
    // deviations of its count below it (a wiggle of the noise on the rising
    // edge of one peak is none).
    bool two = false;
    if (m - l > hw / 2 && sums.count(l) >= sums.count(l - 1) && sums.count(l) > sums.count(l + 1)) {
      double dip = sums.count(l);
      for (int c = l; c <= m; ++c) dip = std::min(dip, sums.count(c));
      two = dip < sums.count(l) - dip_sigmas * std::sqrt(std::max(sums.count(l), 1.0));
    }
    if (two) found.push_back(l);
    found.push_back(m);
    if (found.size() == (two ? 2u : 1u) && !request.fix)
      right_end = std::min(right_end, found.front() - request.reach + fitted_region_span);
    if (static_cast<int>(found.size()) > search_peak_limit) break;
    l = m + hw;
  }

  if (static_cast<int>(found.size()) > search_peak_limit) {
    out.cut = true;
    if (request.fix) {
      found.resize(search_peak_limit);
    } else {
      // Cut at the largest gap between neighbours among the first eleven.
      std::size_t keep = 1;
      int largest = -1;
      for (std::size_t k = 0; k + 1 < found.size() && k < static_cast<std::size_t>(search_peak_limit); ++k) {
        const int gap = found[k + 1] - found[k];
        if (gap > largest) {
          largest = gap;
          keep = k + 1;
        }
      }
      found.resize(keep);
    }
  }
  out.right_end = right_end;
  out.hw = hw;
  return out;
}

TrimmedRegion trim_empty_edges(const model::Spectrum& s, int il, int ir, int hw) {
  const CountSums sums(s, il);
  hw = std::max(hw, 1);
  TrimmedRegion out{il, ir};
  // Integer mean of the hw channels from a on, summed directly: the windows
  // looked at are few and lie at the two ends of a region that may span the
  // whole spectrum.
  const auto mean = [&](int a) {
    std::int64_t sum = 0;
    for (int c = a; c < a + hw; ++c) sum += static_cast<std::int64_t>(sums.count(c));
    return sum / hw;
  };
  if (sums.count(il) <= hw) {
    int w = il;
    while (w + hw - 1 <= ir && mean(w) == 0) ++w;
    if (w + hw - 1 > ir) return {il, il - 1};
    out.il = w + hw / 2;
  }
  if (sums.count(ir) <= hw) {
    int w = ir;  // window w-hw+1..w
    while (w - hw + 1 >= out.il && mean(w - hw + 1) == 0) --w;
    if (w - hw + 1 < out.il) return {il, il - 1};
    out.ir = w - hw / 2;
  }
  return out;
}

}  // namespace fit
