/*
 * Turns the arguments shared by the quality-assurance subcommands into data, and draws their
 * module screen as a picture. A subcommand loads the database first, because nuclide names are
 * resolved to indices in that same database. Bad database and nuclide arguments are reported here,
 * so the caller only has to stop; an unknown file kind or an unwritten picture is just returned,
 * and the caller words the message.
 */
#include "cli_qa.h"

#include <cctype>
#include <cstdio>

#include "platform/paths.h"
#include "platform/report_message.h"

namespace cli {

bool load_database_argument(const std::string& path, qa::ReferenceDatabase& db) {
  // The test of loaded at the end leans on this reset: when the file cannot be opened only status
  // is set, so a database left from an earlier load would still pass as loaded.
  db = qa::ReferenceDatabase{};
  const std::string program_dir = platform::program_directory(nullptr);
  if (!path.empty()) {
    const std::string dir = platform::directory_of(platform::absolute_path(path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string text;
    if (f) {
      char buf[4096];
      std::size_t n = 0;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      std::fclose(f);
      qa::parse_reference_database(text, dir, db);
    } else {
      db.status = "'Nuclid.std' not found!\n(Searched in '" + path + "')";
    }
  } else {
    qa::load_reference_database(
        {platform::current_directory(), program_dir, platform::installed_data_directory(program_dir)}, program_dir,
        db);
  }
  if (!db.loaded) {
    platform::report_message(platform::message_error, db.status);
    return false;
  }
  return true;
}

std::optional<qa::PeakFileKind> peak_list_kind(const std::string& path) {
  std::string ext = platform::extension_of(path);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".pkl") return qa::PeakFileKind::pkl;
  if (ext == ".sho") return qa::PeakFileKind::sho;
  if (ext == ".ptf") return qa::PeakFileKind::ptf;
  return std::nullopt;
}

std::vector<std::string> split_text(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t next = s.find(sep, at);
    // Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty
    // piece, so the result always has an element.
    out.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) break;
    at = next + 1;
  }
  return out;
}

bool resolve_nuclides_argument(const std::string& argument, const qa::ReferenceDatabase& db,
                               std::vector<int>& nuclides, std::string& list) {
  const std::size_t eq = argument.find('=');
  // Only the first '=' divides, so the path may hold more of them: "X=a=b.pkl" gives the name "X"
  // and the path "a=b.pkl".
  if (eq == std::string::npos || eq == 0 || eq + 1 == argument.size()) {
    platform::report_message(platform::message_error, "'" + argument + "' is not NUC[,NUC...]=LIST!");
    return false;
  }
  list = argument.substr(eq + 1);
  nuclides.clear();
  for (const std::string& name : split_text(argument.substr(0, eq), ',')) {
    const int n = db.find_nuclide(name);
    // By now list and the earlier indices are already written, so after a false return the caller
    // must not use them.
    if (n < 0) {
      platform::report_message(platform::message_error, "No nuclide '" + name + "' in 'Nuclid.std'!");
      return false;
    }
    nuclides.push_back(n);
  }
  return true;
}

}  // namespace cli

#include "platform/colours.h"
#include "platform/framebuffer.h"
#include "platform/graphics.h"
#include "platform/png_writer.h"

namespace cli {

bool write_module_picture(const std::string& path, const std::vector<std::pair<const char*, int>>& menus,
                          const qa::CurvePlotInput& plot, const std::vector<qa::PanelLine>& page,
                          const std::string& status, const char* cursor_mode) {
  using namespace platform;
  Framebuffer fb;
  clear_device(fb);
  set_fill_style(fb, FillStyle::solid, colour::light_grey);
  bar(fb, 0, 0, max_x, 11);
  set_text_style(fb, Font::bitmap, TextDirection::horizontal, 1);
  set_text_justify(fb, HorizontalJustify::left, VerticalJustify::top);
  int x = 8;
  for (const auto& [label, hot] : menus) {
    set_colour(fb, colour::black);
    out_text_xy(fb, x, 2, label);
    set_colour(fb, colour::red);
    // The hot letter is drawn again in red over the black label, so hot must be an index inside
    // it. A character takes 8 pixels and a gap 16: "File" at x = 8 puts the next label at 8 + 32 +
    // 16 = 56.
    out_text_xy(fb, x + 8 * hot, 2, std::string(1, label[hot]));
    x += 8 * static_cast<int>(std::string(label).size()) + 16;
  }
  set_fill_style(fb, FillStyle::solid, colour::light_grey);
  bar(fb, 0, max_y - 11, max_x - 127, max_y);
  set_colour(fb, colour::white);
  line(fb, 0, 12, 0, max_y - 12);
  qa::draw_curve_plot(fb, plot);
  set_fill_style(fb, FillStyle::solid, colour::brown);
  bar(fb, max_x - 126, 12, max_x, max_y);
  set_colour(fb, colour::white);
  rectangle(fb, max_x - 126, 12, max_x, max_y);
  line(fb, max_x - 126, max_y - 54, max_x, max_y - 54);
  qa::draw_panel_lines(fb, page);
  // Set again because the plot and the panel were drawn on the same framebuffer and may have left
  // another text style or justification.
  set_text_style(fb, Font::bitmap, TextDirection::horizontal, 1);
  set_text_justify(fb, HorizontalJustify::left, VerticalJustify::top);
  set_colour(fb, colour::blue);
  out_text_xy(fb, 8, max_y - 10, status);
  set_colour(fb, colour::red);
  out_text_xy(fb, max_x - 127 - 48, max_y - 10, cursor_mode);
  return write_png(path, fb);
}

}  // namespace cli
