// The evaluation's "Report" menu: "PeakList" and "Short" to a file, the screen
// viewer or the printer, "Sampo PTF&SPE" and "CSV". Each builds its report
// from the open log book through the reports' core; nothing happens when the
// log holds no region or no fitted peak.
#pragma once

#include <string>

#include "reports/report_output.h"
#include "ui/text_viewer.h"

namespace reports {

constexpr const char* screen_report_title = " Analysis result by Korvalin-PC - the Korvalin-PC development team";
constexpr const char* screen_report_hint = " Press Esc or use mouse to quit...";
constexpr int report_help_topic = 320;

// Destinations of the PeakList and Short entries.
enum ReportDestination : int { to_file = 0, to_screen = 1, to_printer = 2 };

// Shows the report on the screen. The temporary file (in `temp_dir`) is deleted
// whatever happens; `exit`, when given, tells how the user left the viewer.
ReportStatus show_report_on_screen(TextReport kind, ReportInputs& in, const std::string& temp_dir,
                                   ui::ViewerExit* exit = nullptr);

// The Screen destination: the report in the viewer; its " Full report " button
// on the Short report shows the PeakList report, which holds every quantity of
// each peak (on the PeakList report, the full one, it closes like " Return ").
ReportStatus show_screen_report(TextReport kind, ReportInputs& in, const std::string& temp_dir);

// The inputs of a report over the program's state and the open log book.
ReportInputs program_report_inputs();

void peak_list_report_command(int destination);
void short_report_command(int destination);
void sampo_report_command(int unused);
void csv_report_command(int unused);

// Gives the Report entries of the evaluation's menu set their commands.
void wire_report_menus();

}  // namespace reports
