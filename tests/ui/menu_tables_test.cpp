// The menu tables as data: every pull-down an entry opens exists and has items,
// every hot key is a letter of its label, and the main set has its shape.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "shell/main_menus.h"
#include "shell/module_menus.h"
#include "ui/menu_set.h"

namespace ui {
namespace {

struct NamedSet {
  const char* name;
  MenuSet& set;
};

std::vector<NamedSet> all_sets() {
  shell::reset_main_menus();
  shell::reset_module_menus();
  return {{"main", shell::main_menu_set()},           {"eval", shell::eval_menu_set()},
          {"adc", shell::adc_test_menu_set()},        {"efficiency", shell::efficiency_menu_set()},
          {"nonlinearity", shell::nonlinearity_menu_set()}, {"resolution", shell::resolution_menu_set()},
          {"nuclide", shell::nuclide_menu_set()}};
}

TEST(MenuTables, OpenedPulldownsExistAndHotKeysAreInTheirLabels) {
  for (const NamedSet& n : all_sets()) {
    SCOPED_TRACE(n.name);
    const MenuSet& set = n.set;
    // Eleven slots in the main set, whose Write pull-down holds eleven formats.
    EXPECT_EQ(set.slots, std::string(n.name) == "main" ? 11 : 9);
    std::set<int> opened;
    auto check_target = [&](int pulldown, const char* label) {
      if (pulldown < 0) return;
      opened.insert(pulldown);
      EXPECT_LT(pulldown, set.pulldown_count) << label;
      EXPECT_GT(pulldown_item_count(set, pulldown), 0) << label;
    };
    std::set<char> bar_letters;
    for (int i = 0; i < set.bar_count; ++i) {
      const MenuBarEntry& e = set.bar[i];
      ASSERT_NE(e.label, nullptr);
      EXPECT_LT(e.hot_key, static_cast<int>(std::strlen(e.label))) << e.label;
      EXPECT_TRUE(bar_letters.insert(static_cast<char>(std::tolower(e.label[e.hot_key]))).second)
          << "two bar entries share the letter of " << e.label;
      check_target(opened_pulldown(e), e.label);
    }
    for (int m = 0; m < set.pulldown_count; ++m) {
      const MenuItem* items = pulldown_items(set, m);
      const int n_items = pulldown_item_count(set, m);
      std::set<char> letters;
      for (int i = 0; i < n_items; ++i) {
        EXPECT_LT(items[i].hot_key, static_cast<int>(std::strlen(items[i].label))) << items[i].label;
        EXPECT_TRUE(letters.insert(static_cast<char>(std::tolower(items[i].label[items[i].hot_key]))).second)
            << "two items share the letter of " << items[i].label;
        check_target(opened_pulldown(items[i]), items[i].label);
      }
    }
  }
}

TEST(MenuTables, MainSetShapeAndStartingActions) {
  shell::reset_main_menus();
  const MenuSet& set = shell::main_menu_set();
  EXPECT_EQ(set.bar_count, 6);
  EXPECT_EQ(set.pulldown_count, 11);
  const char* write_order[] = {"Sampo90  *.spe", "S100     *.mca", "AccuSpec *.dat", "ORTEC    *.chn",
                               "Nucleus  *.spm", "Silena   *.dat", "ASCII    *.asc", "TRELM    *.spl",
                               "SPE text *.spe", "N42 XML  *.n42", "CSV      *.csv"};
  const MenuItem* write = pulldown_items(set, shell::pulldown_write);
  for (int i = 0; i < 11; ++i) EXPECT_STREQ(write[i].label, write_order[i]);
  EXPECT_EQ(write[9].label[write[9].hot_key], 'X');
  EXPECT_EQ(write[0].label[write[0].hot_key], 'm');
  EXPECT_EQ(write[6].label[write[6].hot_key], 'I');
  const MenuItem* group = pulldown_items(set, shell::pulldown_display_group);
  EXPECT_EQ(group[1].label[group[1].hot_key], 'i');  // First Half
  EXPECT_EQ(group[2].label[group[2].hot_key], 'e');  // Second Half
  for (int g = 0; g < 7; ++g) EXPECT_EQ(group[g].argument, g);
  // File/Write is disabled until a spectrum is read; Exit works from the start.
  const MenuItem* file = pulldown_items(set, shell::pulldown_file);
  EXPECT_TRUE(is_disabled(file[1].action));
  EXPECT_FALSE(is_disabled(file[2].action));
  // The dual option's Off, Eval and Nuclide ID stay disabled without their modules.
  EXPECT_TRUE(is_disabled(pulldown_items(set, shell::pulldown_dual)[2].action));
  EXPECT_TRUE(is_disabled(find_bar_entry(set, "Eval")->action));
  EXPECT_EQ(find_bar_entry(set, "Eval")->help_topic, 126);
  EXPECT_EQ(find_item(set, shell::pulldown_help, "About")->argument, 0);
  EXPECT_EQ(find_item(set, shell::pulldown_roi, "Nothing"), nullptr);
}

}  // namespace
}  // namespace ui
