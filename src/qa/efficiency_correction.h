// The efficiency correction as the evaluation side uses it: the detection
// efficiency at an energy and its relative variance, which turn peak areas into
// intensities. Reports "off" until an efficiency curve is loaded and switched on.
#pragma once

#include <string>

namespace qa {

class EfficiencyCorrection {
 public:
  virtual ~EfficiencyCorrection() = default;
  virtual bool is_on() const = 0;
  virtual double efficiency(double energy_kev) const = 0;         // absolute efficiency, > 0
  virtual double relative_variance(double energy_kev) const = 0;  // var(eff)/eff^2
  virtual std::string file_name() const = 0;                      // bare name of the *.eff file
};

// The correction that is always off.
const EfficiencyCorrection& no_efficiency_correction();

}  // namespace qa
