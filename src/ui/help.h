// The help context (the topic F1 opens: menus and dialogs change it while they
// are open and restore it afterwards) and the entry point that opens help on a
// topic. Until a help viewer is installed the entry point only records what was
// asked for.
#pragma once

#include <functional>

namespace ui {

constexpr int help_contents = -1;  // topic number standing for the table of contents
constexpr int help_about = 0;      // the About box

int help_context();
void set_help_context(int topic);

// Opens help on `topic` through the installed viewer (and records the request).
void help(int topic);

// Installs the help viewer; an empty function leaves help recording only.
void set_help_viewer(std::function<void(int topic)> viewer);

// The last topic asked for (-2 when none yet) and how many requests there were.
int last_help_topic();
int help_request_count();
// Clears the recorded requests and sets the context back to 1 (for tests).
void reset_help();

}  // namespace ui
