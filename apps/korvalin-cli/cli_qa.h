// What the batch tool's quality-assurance subcommands (efficiency,
// nonlinearity, resolution) share: the reference database argument, the kind
// of a peak-list file by its extension, and "NUC[,NUC...]=LIST" arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "qa/peak_list_files.h"
#include "qa/reference_database.h"

namespace cli {

// The database of --database FILE, or 'Nuclid.std' found as at start-up
// (current directory, program directory, installed data directory). False,
// with the reason reported, when none could be loaded.
bool load_database_argument(const std::string& path, qa::ReferenceDatabase& db);

// PKL, SHO or PTF by the file's extension (any case).
std::optional<qa::PeakFileKind> peak_list_kind(const std::string& path);

std::vector<std::string> split_text(const std::string& s, char sep);

// "NUC[,NUC...]=LIST": the nuclide indices in `db` and the list's path. False,
// with the reason reported, for a malformed argument or an unknown nuclide.
bool resolve_nuclides_argument(const std::string& argument, const qa::ReferenceDatabase& db,
                               std::vector<int>& nuclides, std::string& list);

}  // namespace cli

#include "qa/curve_plot.h"
#include "qa/efficiency_panel.h"

namespace cli {

// The screen of a calibration-curve module as the program shows it, written as
// a PNG: the menu bar with `menus` (label and the index of its hot letter), the
// plot, the information page and the status line. False when it cannot be written.
bool write_module_picture(const std::string& path, const std::vector<std::pair<const char*, int>>& menus,
                          const qa::CurvePlotInput& plot, const std::vector<qa::PanelLine>& page,
                          const std::string& status, const char* cursor_mode);

}  // namespace cli
