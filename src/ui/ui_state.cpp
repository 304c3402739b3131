#include "ui/ui_state.h"

#include <chrono>
#include <thread>

#include "platform/headless/headless_display.h"
#include "platform/input.h"

namespace ui {

namespace {

struct UiState {
  int help_context = 1;
  HelpHook help;
  ScreenDumpHook dump;
  DelayHook delay;
};

UiState& g() {
  static UiState state;
  return state;
}

}  // namespace

int help_context() { return g().help_context; }
void set_help_context(int topic) { g().help_context = topic; }

HelpHook set_help_hook(HelpHook hook) {
  HelpHook previous = std::move(g().help);
  g().help = std::move(hook);
  return previous;
}

void show_help(int topic) {
  if (g().help) g().help(topic);
}

ScreenDumpHook set_screen_dump_hook(ScreenDumpHook hook) {
  ScreenDumpHook previous = std::move(g().dump);
  g().dump = std::move(hook);
  return previous;
}

void dump_screen() {
  if (g().dump) g().dump();
}

DelayHook set_delay_hook(DelayHook hook) {
  DelayHook previous = std::move(g().delay);
  g().delay = std::move(hook);
  return previous;
}

void delay_ms(int ms) {
  platform::present();
  if (g().delay) {
    g().delay(ms);
    return;
  }
  platform::Display* d = platform::attached_display();
  if (d == nullptr || dynamic_cast<platform::HeadlessDisplay*>(d) != nullptr) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void reset_ui_state() { g() = UiState{}; }

}  // namespace ui
