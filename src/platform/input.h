// The screen, keyboard and mouse as the program uses them, over the attached
// Display: the one framebuffer everything draws into, a BIOS-like keyboard
// (peek for a waiting key, take it, shift state) and a mouse-driver-like pointer
// (button state, position, press and release counts, show/hide with a nesting
// level). Drawing shows up on the display whenever input is polled.
//
// Input is taken from the display one significant event at a time (a key, a
// button press or release), so that a press and its release are never seen as
// one and keys and clicks are handled in the order they came. Polling
// (key_available, mouse_state) shows the state after that event until the
// program waits (wait_for_input, read_key, wait_buttons_released): a loop that
// polls must call wait_for_input when nothing it looks for has happened. When the input
// has ended (scripted input used up, window closed) every read gives Esc and no
// button is down, so that open menus and dialogs close; the main loop then ends.
#pragma once

#include <cstdint>

#include "platform/display.h"
#include "platform/events.h"
#include "platform/framebuffer.h"

namespace platform {

// Makes `display` the one the program shows and reads from and resets the input
// state (no keys waiting, no buttons down, pointer hidden). nullptr detaches.
void attach_display(Display* display);
Display* attached_display();

// The program's framebuffer.
Framebuffer& screen();
// Shows the framebuffer when it changed since it was last shown.
void present();

// --- keyboard ---------------------------------------------------------------

// True when a key is waiting (or the input has ended).
bool key_available();
// The waiting key, without taking it; call only after key_available().
KeyEvent peek_key();
// Takes the next key, waiting for one.
KeyEvent read_key();
// Shift bits held now.
std::uint16_t shift_state();
// Drops all waiting keys.
void flush_keys();

// --- mouse ------------------------------------------------------------------

struct MouseState {
  int x = 0, y = 0;      // framebuffer pixels
  unsigned buttons = 0;  // mouse::* bits held down
};

// Number of mouse buttons (0: no mouse).
int mouse_button_count();
MouseState mouse_state();
// Waits until no button is held; keys that arrive meanwhile stay waiting.
void wait_buttons_released();
// Presses (or releases) of `button` since the last call, and where the last one happened.
int take_presses(unsigned button, int* x = nullptr, int* y = nullptr);
int take_releases(unsigned button, int* x = nullptr, int* y = nullptr);
// The pointer is visible when shown as often as hidden (it starts hidden once).
void show_pointer();
void hide_pointer();
bool pointer_visible();
void set_mouse_position(int x, int y);

// --- waiting, time, sound ---------------------------------------------------

// Shows the frame, then waits up to `timeout_ms` for the next input event.
void wait_for_input(int timeout_ms = 50);
// Shows the frame, then waits up to `timeout_ms` for the next mouse event (a
// move, press or release); keys that arrive meanwhile stay waiting. For loops
// that follow the pointer while a button is held.
void wait_for_mouse(int timeout_ms = 50);
// True once the scripted input is used up or the window was closed.
bool input_ended();
// True once the input has ended and every key that came before the end was taken.
bool input_exhausted();
// The warning beep, 1600 Hz for 100 ms.
void beep();
std::uint32_t ticks_ms();

}  // namespace platform
