// The program window: an SDL2 window titled "Korvalin-PC" that shows the
// 640 x 480 framebuffer scaled by a whole factor (2x by default when the desktop
// has room, KORVALIN_SCALE=N to choose), resizable, with keys translated to PC
// keyboard scan codes and characters, the mouse in framebuffer coordinates and
// the beep as a square wave through the sound device (silent without one).
#pragma once

#include <memory>
#include <string>

#include "platform/display.h"

namespace platform {

// Opens the window; null with `error` set to SDL's reason when that fails, and
// when SDL found no screen and chose one of its drawing-into-memory video
// drivers ("offscreen", "dummy"), which would show nothing and take no keys.
std::unique_ptr<Display> create_sdl_display(std::string& error);

// False for SDL's video drivers that have no screen ("offscreen", "dummy").
bool is_screen_video_driver(const std::string& driver);

}  // namespace platform
