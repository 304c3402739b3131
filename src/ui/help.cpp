/*
 * Keeps the help context, the record of requests and the viewer callback in one static state,
 * reached through g().
 */
#include "ui/help.h"

namespace ui {

namespace {
struct HelpState {
  int context = 1;
  int last_topic = -2;
  int requests = 0;
  std::function<void(int)> viewer;
};
HelpState& g() {
  static HelpState state;
  return state;
}
}  // namespace

int help_context() { return g().context; }
void set_help_context(int topic) { g().context = topic; }

// Recorded before the viewer runs, so a request counts even when the viewer ignores it.
void help(int topic) {
  g().last_topic = topic;
  ++g().requests;
  if (g().viewer) g().viewer(topic);
}

void set_help_viewer(std::function<void(int)> viewer) { g().viewer = std::move(viewer); }
int last_help_topic() { return g().last_topic; }
int help_request_count() { return g().requests; }

// An installed viewer stays in place.
void reset_help() {
  g().context = 1;
  g().last_topic = -2;
  g().requests = 0;
}

}  // namespace ui
