// Small dialogs of the quality-assurance modules: the plateau region of the ADC
// test and the intersections of a user-defined baseline (shared by the ADC test
// and the nonlinearity module).
#pragma once

#include <functional>

namespace qa {

// "REGION" with the whole-number fields "Left ch :" and "Right ch:" (channels
// counted from 1); false on Esc or Cancel, the values unchanged.
bool region_dialog(int help_topic, int& left, int& right);

// "INTERSECTIONS" with "Left  ch:" and "Right ch:" (channels, shown with
// "%.0lf"). `check`, when given, is asked on OK and may keep the dialog open
// (it reports its own message). False on Esc or Cancel, the values unchanged.
bool intersections_dialog(int help_topic, double& left, double& right,
                          std::function<bool(double left, double right)> check = {});

}  // namespace qa

namespace qa {

// The nonlinearity module's "PEAK MATCHING": "Matching accuracy [channel]:"
// and the group "Additional peaks:" with the independent check boxes "Single
// Escape" and "Double Escape". False on Cancel, the values unchanged.
bool nonlinearity_matching_dialog(int help_topic, int& accuracy, bool& single_escape, bool& double_escape);

// The resolution module's "THRESHOLDS FOR": "Identification [sigma]:" and
// "Acceptance of CHSQ    :". False on Cancel, the values unchanged.
bool thresholds_dialog(int help_topic, int& identification, int& acceptance);

}  // namespace qa
