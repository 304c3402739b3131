#include "platform/input.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/scan_codes.h"

namespace platform {

namespace {

struct ButtonCounts {
  int presses = 0, releases = 0;
  int press_x = 0, press_y = 0, release_x = 0, release_y = 0;
};

struct InputState {
  Display* display = nullptr;
  std::deque<KeyEvent> keys;
  MouseState mouse;
  ButtonCounts counts[3];
  int pointer_level = -1;  // visible at 0, as with the mouse driver
  bool ended = false;
  // Set once a significant event has been applied; polling takes no further
  // event until the program waits or consumes what it saw.
  bool hold = false;
  std::uint64_t shown_generation = ~std::uint64_t{0};
  long escapes_after_end = 0;
};

InputState& g() {
  static InputState state;
  return state;
}

int button_index(unsigned button) { return button == mouse::right ? 1 : button == mouse::middle ? 2 : 0; }

constexpr KeyEvent escape_key{scan::esc, 27, 0};

// After the input has ended every read is Esc. A program that keeps reading
// keys long after that is stuck in a loop that Esc does not leave.
KeyEvent escape_after_end() {
  if (++g().escapes_after_end > 100000) {
    std::fputs("korvalin: the input has ended but the program keeps waiting for keys\n", stderr);
    std::abort();
  }
  return escape_key;
}

// Applies one event; true for a significant one (key, press, release, end).
bool apply(const Event& e) {
  InputState& s = g();
  switch (e.type) {
    case EventType::key:
      s.keys.push_back(e.key);
      return true;
    case EventType::mouse_move:
      s.mouse.x = e.x;
      s.mouse.y = e.y;
      return false;
    case EventType::mouse_press: {
      s.mouse.x = e.x;
      s.mouse.y = e.y;
      s.mouse.buttons |= e.button;
      ButtonCounts& c = s.counts[button_index(e.button)];
      ++c.presses;
      c.press_x = e.x;
      c.press_y = e.y;
      return true;
    }
    case EventType::mouse_release: {
      s.mouse.x = e.x;
      s.mouse.y = e.y;
      s.mouse.buttons &= ~e.button;
      ButtonCounts& c = s.counts[button_index(e.button)];
      ++c.releases;
      c.release_x = e.x;
      c.release_y = e.y;
      return true;
    }
    case EventType::quit:
      s.ended = true;
      s.mouse.buttons = 0;
      return true;
  }
  return false;
}

enum class Pump { in_order, past_keys };

// Takes events from the display without waiting, up to the first significant
// one. In order: nothing is taken while a key waits or while the last
// significant event has not been waited past, so a click queued after a key is
// seen only once the key has been read, and a press is never replaced by its
// release between two polls of the same pass.
void pump(Pump mode) {
  InputState& s = g();
  present();
  if (!s.display || s.ended) return;
  if (mode == Pump::in_order && s.hold) return;
  for (;;) {
    if (mode == Pump::in_order && !s.keys.empty()) return;
    Event e;
    if (!s.display->next_event(e, 0)) return;
    if (apply(e)) {
      s.hold = true;
      return;
    }
  }
}

}  // namespace

void attach_display(Display* display) {
  InputState& s = g();
  s = InputState{};
  s.display = display;
}

Display* attached_display() { return g().display; }

Framebuffer& screen() {
  static Framebuffer fb;
  return fb;
}

void present() {
  InputState& s = g();
  if (!s.display) return;
  const Framebuffer& fb = screen();
  if (fb.generation() == s.shown_generation) return;
  s.shown_generation = fb.generation();
  s.display->present(fb);
}

bool key_available() {
  pump(Pump::in_order);
  return !g().keys.empty() || g().ended;
}

KeyEvent peek_key() {
  InputState& s = g();
  if (!s.keys.empty()) return s.keys.front();
  return s.ended ? escape_key : KeyEvent{};
}

KeyEvent read_key() {
  InputState& s = g();
  while (s.keys.empty() && !s.ended) wait_for_input();
  s.hold = false;
  if (s.keys.empty()) return escape_after_end();
  const KeyEvent k = s.keys.front();
  s.keys.pop_front();
  return k;
}

std::uint16_t shift_state() {
  InputState& s = g();
  return s.display && !s.ended ? s.display->shift_state() : 0;
}

void flush_keys() {
  pump(Pump::past_keys);
  g().keys.clear();
  g().hold = false;
}

int mouse_button_count() { return g().display ? g().display->mouse_buttons() : 0; }

MouseState mouse_state() {
  pump(Pump::in_order);
  return g().mouse;
}

void wait_buttons_released() {
  InputState& s = g();
  for (;;) {
    pump(Pump::past_keys);
    if (s.mouse.buttons == 0 || s.ended || !s.display) break;
    Event e;
    present();
    if (s.display->next_event(e, 50)) apply(e);
  }
  s.hold = false;  // the release has been seen by the one who waited for it
}

int take_presses(unsigned button, int* x, int* y) {
  pump(Pump::in_order);
  ButtonCounts& c = g().counts[button_index(button)];
  const int n = c.presses;
  c.presses = 0;
  if (x) *x = c.press_x;
  if (y) *y = c.press_y;
  return n;
}

int take_releases(unsigned button, int* x, int* y) {
  pump(Pump::in_order);
  ButtonCounts& c = g().counts[button_index(button)];
  const int n = c.releases;
  c.releases = 0;
  if (x) *x = c.release_x;
  if (y) *y = c.release_y;
  return n;
}

void show_pointer() {
  InputState& s = g();
  if (s.pointer_level >= 0) return;
  if (++s.pointer_level == 0 && s.display) s.display->set_pointer_visible(true);
}

void hide_pointer() {
  InputState& s = g();
  if (s.pointer_level-- == 0 && s.display) s.display->set_pointer_visible(false);
}

bool pointer_visible() { return g().pointer_level == 0; }

void set_mouse_position(int x, int y) {
  InputState& s = g();
  s.mouse.x = x;
  s.mouse.y = y;
  if (s.display) s.display->warp_pointer(x, y);
}

void wait_for_input(int timeout_ms) {
  InputState& s = g();
  s.hold = false;
  present();
  if (!s.display || s.ended || !s.keys.empty()) return;
  // Moves are taken all at once; the wait ends at the first significant event.
  Event e;
  int timeout = timeout_ms;
  while (s.display->next_event(e, timeout)) {
    if (apply(e)) {
      s.hold = true;
      return;
    }
    timeout = 0;
  }
}

void wait_for_mouse(int timeout_ms) {
  InputState& s = g();
  s.hold = false;
  present();
  if (!s.display || s.ended) return;
  Event e;
  int timeout = timeout_ms;
  while (s.display->next_event(e, timeout)) {
    apply(e);
    if (e.type != EventType::key) {
      s.hold = true;
      return;
    }
    timeout = 0;
  }
}

bool input_ended() {
  pump(Pump::in_order);
  return g().ended;
}

bool input_exhausted() { return input_ended() && g().keys.empty(); }

void beep() {
  if (g().display) g().display->beep(1600, 100);
}

std::uint32_t ticks_ms() { return g().display ? g().display->ticks_ms() : 0; }

}  // namespace platform
