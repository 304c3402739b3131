// Every help topic the program can ask for has a page of its own in the built
// help file velmdos.hhf: the topics of the menu tables (walked as the program
// holds them), of the dialogs, file dialogs, message calls and help calls (found
// in the source code), and of the modules' dialogs. The file's pages are also
// checked: their links lead to real pages and they lay out without a warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "shell/main_menus.h"
#include "shell/module_menus.h"
#include "ui/help_file.h"
#include "ui/help_viewer.h"
#include "ui/menu_set.h"

namespace {

namespace fs = std::filesystem;

// Topic number -> where it was found.
using Uses = std::map<int, std::set<std::string>>;

void add_menu_set(const ui::MenuSet& set, const std::string& name, Uses& uses) {
  for (int i = 0; i < set.bar_count; ++i) {
    const ui::MenuBarEntry& e = set.bar[i];
    const std::string where = name + " menu bar \"" + e.label + "\"";
    if (e.help_topic > 0) uses[e.help_topic].insert(where);
    if (e.action == shell::help_command && e.argument > 0) uses[e.argument].insert(where + " (help command)");
  }
  for (int i = 0; i < set.pulldown_count * set.slots; ++i) {
    const ui::MenuItem& m = set.pulldowns[i];
    if (m.label == nullptr) continue;
    const std::string where = name + " menu item \"" + std::string(m.label) + "\"";
    if (m.help_topic > 0) uses[m.help_topic].insert(where);
    if (m.action == shell::help_command && m.argument > 0) uses[m.argument].insert(where + " (help command)");
  }
}

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The arguments of the call whose "(" is at `open`, split at the commas of
// its own level; empty when the parentheses do not close.
std::vector<std::string> call_arguments(const std::string& text, std::size_t open) {
  std::vector<std::string> args;
  std::string cur;
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {  // skip string literals, which may hold commas and parentheses
      std::size_t j = i + 1;
      while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
      cur += text.substr(i, j - i + 1);
      i = j;
      continue;
    }
    if (c == '(' || c == '{' || c == '[') {
      if (depth++ == 0) continue;
    } else if (c == ')' || c == '}' || c == ']') {
      if (--depth == 0) {
        args.push_back(cur);
        return args;
      }
    } else if (c == ',' && depth == 1) {
      args.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  return {};
}

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// A topic argument: a number, or a named constant (last part of a qualified name).
bool resolve(const std::string& arg, const std::map<std::string, int>& constants, int& value) {
  const std::string a = trimmed(arg);
  static const std::regex number(R"(^\d+$)");
  static const std::regex name(R"(^(?:\w+::)*(\w+)$)");
  std::smatch m;
  if (std::regex_match(a, number)) {
    value = std::stoi(a);
    return true;
  }
  if (std::regex_match(a, m, name)) {
    const auto it = constants.find(m[1].str());
    if (it != constants.end()) {
      value = it->second;
      return true;
    }
  }
  return false;
}

bool is_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::size_t skip_blanks(const std::string& t, std::size_t i) {
  while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  return i;
}

std::size_t word_end(const std::string& t, std::size_t i) {
  while (i < t.size() && is_word(t[i])) ++i;
  return i;
}

// Positions of the "(" of every call of `name` (a whole word). With
// `declared_object` the form "name identifier(" (an object made by its
// constructor) is found instead.
std::vector<std::size_t> calls_of(const std::string& t, const std::string& name, bool declared_object = false) {
  std::vector<std::size_t> out;
  for (std::size_t i = t.find(name); i != std::string::npos; i = t.find(name, i + 1)) {
    if (i > 0 && is_word(t[i - 1])) continue;
    std::size_t j = i + name.size();
    if (j < t.size() && is_word(t[j])) continue;
    j = skip_blanks(t, j);
    if (declared_object) {
      const std::size_t w = word_end(t, j);
      if (w == j) continue;
      j = skip_blanks(t, w);
    }
    if (j < t.size() && t[j] == '(') out.push_back(j);
  }
  return out;
}

// Scans the program's sources for the topics of dialogs, file dialogs, message
// boxes, report_message calls and help calls.
void add_source_topics(const fs::path& root, Uses& uses, int& calls_seen) {
  std::map<fs::path, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files[entry.path()] = read_text(entry.path());
  }
  // Named topic numbers: "constexpr int open_help_topic = 101;" and the like.
  std::map<std::string, int> constants;
  for (const auto& [path, t] : files)
    for (std::size_t i = t.find("constexpr int "); i != std::string::npos; i = t.find("constexpr int ", i + 1)) {
      const std::size_t b = skip_blanks(t, i + 14), e = word_end(t, b);
      const std::string name = t.substr(b, e - b);
      std::size_t j = skip_blanks(t, e);
      if (name.size() < 5 || name.compare(name.size() - 5, 5, "topic") != 0 || j >= t.size() || t[j] != '=') continue;
      j = skip_blanks(t, j + 1);
      const std::size_t d = j;
      while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j;
      if (j == d) continue;
      const int value = std::stoi(t.substr(d, j - d));
      constants[name] = value;
      uses[value].insert(fs::relative(path, root).string() + " constant " + name);
    }
  // Calls and the position of their topic argument.
  struct CallKind {
    const char* name;
    bool declared_object;
    std::size_t topic_argument;
    int default_topic;  // when the call leaves the argument out; 0: none
  };
  const CallKind kinds[] = {
      {"create_dialog", false, 0, 0},    {"Dialog", false, 0, 0},
      {"Dialog", true, 0, 0},            {"open_file_dialog", false, 3, 0},
      {"save_file_dialog", false, 3, 0}, {"run_file_dialog", false, 3, 0},
      {"help", false, 0, 0},             {"set_help_context", false, 0, 0},
      {"report_message", false, 2, 272}, {"message_box", false, 3, 272},
  };
  for (const auto& [path, t] : files) {
    const std::string rel = fs::relative(path, root).string();
    for (const CallKind& k : kinds)
      for (std::size_t open : calls_of(t, k.name, k.declared_object)) {
        const std::vector<std::string> args = call_arguments(t, open);
        int topic = 0;
        if (args.size() > k.topic_argument) {
          if (!resolve(args[k.topic_argument], constants, topic)) continue;  // a parameter passed on
        } else if (!args.empty() && !trimmed(args[0]).empty() && k.default_topic > 0) {
          topic = k.default_topic;
        } else {
          continue;
        }
        ++calls_seen;
        if (topic > 0) uses[topic].insert(rel + " " + k.name + "(...)");
      }
    // Topic fields given in a layout: "help_topic = 252".
    for (std::size_t i = t.find("help_topic"); i != std::string::npos; i = t.find("help_topic", i + 1)) {
      std::size_t j = skip_blanks(t, i + 10);
      if (j >= t.size() || t[j] != '=' || (j + 1 < t.size() && t[j + 1] == '=')) continue;
      j = skip_blanks(t, j + 1);
      const std::size_t d = j;
      while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j;
      if (j > d && std::stoi(t.substr(d, j - d)) > 1) uses[std::stoi(t.substr(d, j - d))].insert(rel + " help_topic field");
    }
  }
}

class HelpCoverage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(file.open(std::string(KORVALIN_BIN_DIR) + "/" + ui::help_file_name), ui::HelpFileStatus::ok)
        << "the build writes velmdos.hhf beside the programs";
  }
  // Whether topic k has a page of its own (not the filler the compiler puts
  // under numbers that the help source leaves out).
  bool has_page(int k) {
    if (k < 1 || k > file.topic_count()) return false;
    std::string text;
    if (!file.read_text(k, text)) return false;
    return file.entry(k).title != "Topic " + std::to_string(k) && text.rfind("There is no help", 0) != 0;
  }
  ui::HelpFile file;
};

TEST_F(HelpCoverage, EveryTopicTheProgramUsesHasItsPage) {
  Uses uses;
  shell::reset_main_menus();
  shell::reset_module_menus();
  add_menu_set(shell::main_menu_set(), "main", uses);
  add_menu_set(shell::eval_menu_set(), "evaluation", uses);
  add_menu_set(shell::adc_test_menu_set(), "ADC test", uses);
  add_menu_set(shell::efficiency_menu_set(), "efficiency", uses);
  add_menu_set(shell::nonlinearity_menu_set(), "nonlinearity", uses);
  add_menu_set(shell::resolution_menu_set(), "resolution", uses);
  add_menu_set(shell::nuclide_menu_set(), "nuclide ID", uses);
  int calls = 0;
  add_source_topics(fs::path(KORVALIN_SOURCE_DIR) / "src", uses, calls);
  // The modules' windows and dialogs with the topics their descriptions give:
  // library info, region and peak manipulation, add peak, the nuclide range,
  // measurement, analysis and report dialogs; and the About box.
  for (int t : {213, 227, 229, 230, 235, 252, 253, 254, 255}) uses[t].insert("module dialog");

  // The scan sees what it should: the File/Open dialog's named topic and the messages' topic.
  EXPECT_TRUE(uses.count(101) && uses.count(272) && uses.count(131));
  EXPECT_GT(calls, 10);

  std::string missing;
  for (const auto& [topic, where] : uses)
    if (!has_page(topic)) missing += "\n  topic " + std::to_string(topic) + ": " + *where.begin();
  EXPECT_TRUE(missing.empty()) << "topics without a help page:" << missing;
}

TEST_F(HelpCoverage, EveryPageLaysOutWithoutWarningAndItsLinksLeadToPages) {
  // The width of the help window's text area, in characters.
  constexpr int columns = 47;
  int pages = 0;
  std::string faults;
  for (int k = 1; k <= file.topic_count(); ++k) {
    if (!has_page(k)) continue;
    ++pages;
    std::string text;
    ASSERT_TRUE(file.read_text(k, text));
    const ui::HelpTopicEntry& e = file.entry(k);
    const ui::HelpLayout l = ui::lay_out_help_topic(text, columns, e.max_links, e.max_highlights);
    if (!l.warning.empty()) faults += "\n  topic " + std::to_string(k) + ": " + l.warning;
    if (l.lines.empty()) faults += "\n  topic " + std::to_string(k) + ": empty";
    for (const std::string& line : l.lines)
      if (static_cast<int>(line.size()) >= columns)
        faults += "\n  topic " + std::to_string(k) + ": line too long: " + line;
    for (const ui::HelpLink& link : l.links)
      if (!has_page(link.target))
        faults += "\n  topic " + std::to_string(k) + ": link to " + std::to_string(link.target);
  }
  EXPECT_TRUE(faults.empty()) << faults;
  EXPECT_TRUE(has_page(1));  // the contents
}

}  // namespace
