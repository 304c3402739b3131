/*
 * Presents the screen before each pause, then hands the wait to the installed hook or, without
 * one, to the attached display; with neither, delay_ms returns at once.
 */
#include "ui/ui_state.h"

#include "platform/display.h"
#include "platform/input.h"

namespace ui {

namespace {

DelayHook& delay_hook() {
  static DelayHook hook;
  return hook;
}

}  // namespace

DelayHook set_delay_hook(DelayHook hook) {
  DelayHook previous = std::move(delay_hook());
  delay_hook() = std::move(hook);
  return previous;
}

void delay_ms(int ms) {
  platform::present();
  if (delay_hook()) {
    delay_hook()(ms);
    return;
  }
  if (platform::Display* d = platform::attached_display()) d->pause(ms);
}

void reset_ui_state() { delay_hook() = nullptr; }

}  // namespace ui
