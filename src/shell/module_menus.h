// The menu sets the modules install while they are active: the evaluation, the
// ADC test, the efficiency, nonlinearity and resolution modules and the nuclide
// identification. Each set's pull-down tables have nine slots. Every command
// runs the disabled action until the module that owns it wires it; the Help
// entries open help at the module's topic.
#pragma once

#include "ui/menu_set.h"

namespace shell {

ui::MenuSet& eval_menu_set();
ui::MenuSet& adc_test_menu_set();
ui::MenuSet& efficiency_menu_set();
ui::MenuSet& nonlinearity_menu_set();
ui::MenuSet& resolution_menu_set();
ui::MenuSet& nuclide_menu_set();

// Every module set as the program starts.
void reset_module_menus();

}  // namespace shell
