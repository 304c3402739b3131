// The "Screen" destination of the result reports: the report is written to a
// temporary file, shown in the text viewer and deleted afterwards.
#pragma once

#include <string>

#include "reports/report_output.h"
#include "ui/text_viewer.h"

namespace reports {

constexpr const char* screen_report_title = " Analysis result by Korvalin-PC - the Korvalin-PC development team";
constexpr const char* screen_report_hint = " Press Esc or use mouse to quit...";

// Shows the report on the screen. The temporary file (in `temp_dir`) is deleted
// whatever happens; `exit`, when given, tells how the user left the viewer.
ReportStatus show_report_on_screen(TextReport kind, ReportInputs& in, const std::string& temp_dir,
                                   ui::ViewerExit* exit = nullptr);

}  // namespace reports
