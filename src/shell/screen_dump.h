// Alt+P: the whole screen saved as a 16-colour BMP picture, tmpNNNNN.BMP in the
// temporary directory, in the screen-dump palette of the configuration.
#pragma once

#include <string>

#include "platform/colours.h"
#include "config/configuration.h"

namespace shell {

// The configuration's [bmp colors] palette as RGB colours.
platform::Palette bmp_palette(const config::Configuration& config);

// Writes the screen (0, 0)-(639, 479) to the next free tmpNNNNN.BMP of
// `temp_dir` and reports the outcome: a warning when no file could be made, an
// error when writing failed (the file is removed then), else the information
// "Screen saved to tmpNNNNN.BMP ..." While the pixels are read the display shows
// them in the file's palette. Returns the path written, or "" on failure.
std::string dump_screen(const std::string& temp_dir, const platform::Palette& file_palette);

}  // namespace shell
