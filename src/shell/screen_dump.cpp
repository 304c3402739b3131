/*
 * Saves the whole screen as a BMP file and tells the user how it went. The file is made and opened
 * before the display is touched; then the palette is changed, the pointer hidden and the pixels
 * written. Pointer and palette are put back before the final message, which therefore appears in
 * the standard colours.
 */
#include "shell/screen_dump.h"

#include <cstdio>

#include "platform/bmp_writer.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "platform/report_message.h"

namespace shell {

platform::Palette bmp_palette(const config::Configuration& config) {
  platform::Palette p{};
  for (std::size_t i = 0; i < 16; ++i) p[i] = {config.palette[i].red, config.palette[i].green, config.palette[i].blue};
  return p;
}

namespace {

// The palette the display shows while the dump is written: each component held
// with the 6 bits of the colour registers, as the file's colours look on screen.
platform::Palette shown_palette(const platform::Palette& p) {
  platform::Palette shown = p;
  for (platform::Rgb& c : shown) {
    // Dividing and multiplying by 4 drops the two low bits: 255 becomes 252, 130 becomes 128.
    c.red = static_cast<std::uint8_t>(c.red / 4 * 4);
    c.green = static_cast<std::uint8_t>(c.green / 4 * 4);
    c.blue = static_cast<std::uint8_t>(c.blue / 4 * 4);
  }
  return shown;
}

}  // namespace

std::string dump_screen(const std::string& temp_dir, const platform::Palette& file_palette) {
  const std::optional<std::string> name = platform::make_numbered_temp_file(temp_dir, ".BMP");
  std::FILE* file = name ? std::fopen(name->c_str(), "wb") : nullptr;
  if (!file) {
    if (name) std::remove(name->c_str());
    platform::report_message(platform::message_warning, "Temporary file error during screen dump!", platform::message_help_topic);
    return "";
  }
  // Without an attached display the dump still works, as the pixels come from platform::screen().
  platform::Display* display = platform::attached_display();
  if (display) display->set_palette(shown_palette(file_palette));
  platform::hide_pointer();
  bool ok = platform::write_bmp(file, platform::screen(), 0, 0, platform::max_x, platform::max_y,
                                platform::BmpPixels::screen, file_palette);
  platform::show_pointer();
  // fclose writes out what is still buffered, so a full disk may show up here first.
  if (std::fclose(file) != 0) ok = false;
  if (display) display->set_palette(platform::standard_palette());
  if (!ok) {
    std::remove(name->c_str());
    platform::report_message(platform::message_error, "Error during screen dump!", platform::message_help_topic);
    return "";
  }
  const std::string file_name = platform::file_name_of(*name);
  // Takes off the four characters of .BMP, which the message adds again.
  const std::string base = file_name.substr(0, file_name.size() - 4);
  platform::report_message(platform::message_information, "Screen saved to " + base + ".BMP.\n(Directory: '" + temp_dir + "')",
                 platform::message_help_topic);
  return *name;
}

}  // namespace shell
