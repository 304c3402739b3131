// The fit's program-wide settings that a configuration or setting file sets:
// the fit settings and both calibrations.
#pragma once

#include "fit/fit_settings.h"
#include "model/calibration.h"

namespace fit {

struct FitState {
  FitSettings settings;
  model::WidthCalibration width;
  model::EnergyCalibration energy;
};

}  // namespace fit
