#include "spectrum/commands/spectrum_commands.h"

#include <utility>

#include "platform/paths.h"
#include "shell/main_menus.h"
#include "shell/program_state.h"
#include "platform/report_message.h"
#include "shell/spectrum_area.h"
#include "spectrum/read_spectrum.h"
#include "spectrum/commands/roi_commands.h"
#include "spectrum/commands/spectrum_dialogs.h"
#include "spectrum/write_ascii.h"
#include "spectrum/write_sampo.h"
#include "spectrum/write_text_formats.h"
#include "ui/file_dialog.h"
#include "ui/menu_engine.h"
#include "ui/menu_set.h"
#include "view/spectrum_view.h"

namespace spectrum {

namespace {

constexpr int open_help_topic = 101;
constexpr int write_help_topic = 113;

std::string& last_path() {
  static std::string path;
  return path;
}

// The current spectrum type as the Open dialog preselects it.
int current_type() {
  const int type = shell::program().config.spectrum_type;
  return type >= 0 && type < model::spectrum_type_count ? type : model::type_s100;
}

// Asks for the name of a file to write; empty when the user gave none.
std::string ask_write_name(const char* title, const char* extension) {
  const model::Spectrum& s = shell::program().spectrum;
  std::string path;
  if (ui::save_file_dialog(title, path, platform::replace_extension(s.display_name, extension), write_help_topic,
                           ui::file_option::ask_overwrite) != 0)
    return {};
  return path;
}

void report_write_failure(const std::string& path) {
  platform::report_message(platform::message_error, "Cannot write file '" + path + "'!");
}

}  // namespace

ReadStatus read_spectrum_interactive(int type, std::string path) {
  shell::ProgramState& p = shell::program();
  model::Spectrum& s = p.spectrum;
  // A read that loads nothing changes nothing but the path, which is given back.
  const std::string kept_path = s.path;
  s.path = path;

  ReadOptions options;
  options.read_roi_file = p.config.fit_roi;
  options.evaluation_active = view::state().evaluation != nullptr;
  options.energy = &p.fit.energy;
  options.width = &p.fit.width;
  options.temp_directory = p.startup.temp_directory;
  options.choose_record = choose_library_spectrum;
  options.m2d_dialog = m2d_parameter_dialog;
  const ReadStatus status = read_spectrum(s, type, options);

  // Whether or not it could be read, the file becomes the last one read and
  // File/Write is offered from now on.
  last_path() = path;
  shell::enable_write_menu();
  ui::draw_menu_bar();

  if (status == ReadStatus::read) {
    shell::spectrum_area().spectrum_read();  // header page, then the full spectrum
    return status;
  }
  s.path = kept_path;
  // Not of the type, cancelled, reported by the reader, or a file that cannot be
  // opened, which the file dialog (or the start-up, for the command line) has
  // reported.
  return status;
}

void load_spectrum_interactive(int type, const std::string& path) { (void)read_spectrum_interactive(type, path); }

const std::string& last_spectrum_path() { return last_path(); }

void open_spectrum_command(int) {
  shell::ProgramState& p = shell::program();
  ui::GSheet kinds;
  for (const model::SpectrumType& t : model::spectrum_types()) kinds.append(t.dialog_entry);
  const int type = current_type();
  // Without a spectrum path the dialog starts with the mask of the current type.
  std::string start = p.spectrum.path;
  if (start.empty()) {
    const std::string entry = model::spectrum_types()[static_cast<std::size_t>(type)].dialog_entry;
    start = "*." + entry.substr(0, entry.find(' '));
  }
  std::string path;
  int chosen = type;
  if (ui::open_file_dialog("SELECT SPECTRUM FILE", path, start, open_help_topic, 0, &kinds, type, &chosen) != 0)
    return;
  p.config.spectrum_type = chosen;
  (void)read_spectrum_interactive(chosen, path);
}

void write_ascii_command(int) {
  const std::string path = ask_write_name("SPECIFY ASCII FILE", ".asc");
  if (path.empty()) return;
  if (!write_ascii_file(path, shell::program().spectrum, view::state().end)) report_write_failure(path);
}

void write_spe_text_command(int) {
  const std::string path = ask_write_name("SPECIFY SPE FILE", ".spe");
  if (path.empty()) return;
  if (!write_spe_text_file(path, shell::program().spectrum)) report_write_failure(path);
}

void write_n42_command(int) {
  const std::string path = ask_write_name("SPECIFY N42 FILE", ".n42");
  if (path.empty()) return;
  if (!write_n42_file(path, shell::program().spectrum)) report_write_failure(path);
}

void write_csv_command(int) {
  const std::string path = ask_write_name("SPECIFY CSV FILE", ".csv");
  if (path.empty()) return;
  if (!write_csv_file(path, shell::program().spectrum)) report_write_failure(path);
}

void write_sampo_command(int) {
  const std::string path = ask_write_name("SPECIFY SAMPO FILE", ".spe");
  if (path.empty()) return;
  const model::Spectrum& s = shell::program().spectrum;
  if (!write_sampo_file(path, s, s.header)) report_write_failure(path);
}

void wire_file_menus() {
  const ui::MenuSet& set = shell::main_menu_set();
  auto wire = [&](int pulldown, const char* label, ui::MenuAction action) {
    if (ui::MenuItem* item = ui::find_item(set, pulldown, label)) ui::set_entry_action(*item, action, 0);
  };
  wire(shell::pulldown_file, "Open", open_spectrum_command);
  wire(shell::pulldown_write, "Sampo90  *.spe", write_sampo_command);
  wire(shell::pulldown_write, "ASCII    *.asc", write_ascii_command);
  wire(shell::pulldown_write, "SPE text *.spe", write_spe_text_command);
  wire(shell::pulldown_write, "N42 XML  *.n42", write_n42_command);
  wire(shell::pulldown_write, "CSV      *.csv", write_csv_command);
  wire(shell::pulldown_roi, "Load", load_roi_file_command);
  wire(shell::pulldown_roi, "Save", save_roi_file_command);
}

void reset_file_commands() { last_path().clear(); }

}  // namespace spectrum
