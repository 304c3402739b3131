// The dialogs of the efficiency module: the source and nuclide choices of the
// two loads, "POLYNOMIAL SETTING", "PEAK MATCHING" and the question about
// unsaved work. Each returns what the user chose, or nothing on Cancel; values
// are written back only on OK.
#pragma once

#include <optional>
#include <vector>

#include "qa/efficiency.h"
#include "qa/reference_database.h"

namespace qa {

constexpr int efficiency_help_topic = 52;

// "SELECT A SOURCE": one certificate, the first marked. Index into the certificates.
std::optional<int> select_source_dialog(const ReferenceDatabase& db);

// "SELECT ONE OR MORE NUCLIDES": the nuclide names cut to 7 characters, the
// first marked. The indices of the chosen nuclides (at least one).
std::optional<std::vector<int>> select_nuclides_dialog(const ReferenceDatabase& db);

// The degree dialog with "Degree:", titled "POLYNOMIAL SETTING" in the
// efficiency module and "POLYNOMIAL SETTINGS" in the nonlinearity module. A
// degree outside 1..8 gives the error box "'DEGREE' must be between 1 and 8 !"
// and nothing.
std::optional<int> polynomial_dialog(int degree, const char* title = "POLYNOMIAL SETTING");

// "PEAK MATCHING": matching accuracy and the matched peak kind.
struct MatchingChoice {
  int accuracy = 10;
  MatchedPeak kind = MatchedPeak::full_energy;
};
std::optional<MatchingChoice> peak_matching_dialog(const MatchingChoice& current);

// "EFFICIENCY MODULE" (or the module's own title) / "Fit has been changed.\nDo
// you want to save changes?": ui::mb_yes, ui::mb_no or ui::mb_cancel.
int unsaved_changes_question(const char* title = "EFFICIENCY MODULE");

}  // namespace qa
