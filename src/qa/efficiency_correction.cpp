/*
 * Hands out one shared correction that is always off and answers with efficiency 1 and variance 0,
 * which leaves a peak area divided by it unchanged.
 */
#include "qa/efficiency_correction.h"

namespace qa {

namespace {
class NoEfficiency final : public EfficiencyCorrection {
 public:
  bool is_on() const override { return false; }
  double efficiency(double) const override { return 1.0; }
  double relative_variance(double) const override { return 0.0; }
  std::string file_name() const override { return ""; }
};
}  // namespace

const EfficiencyCorrection& no_efficiency_correction() {
  static const NoEfficiency none;
  return none;
}

}  // namespace qa
