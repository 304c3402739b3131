/*
 * Routes each message to one process-wide handler, or to the console form when none is set, and
 * remembers the answer to retry questions. The recorder swaps itself in on construction and puts
 * the former handler back on destruction, so nested recorders must end in reverse order.
 */
#include "platform/report_message.h"

#include <cstdio>

#include "platform/console.h"

namespace platform {

namespace {
MessageHandler& installed_handler() {
  static MessageHandler handler;
  return handler;
}
int g_retry_answer = 0;
}  // namespace

const char* message_caption(int kind) {
  switch (kind) {
    case message_retry: return "Error";
    case message_information: return "Information";
    case message_warning: return "WARNING";
    default: return "ERROR";
  }
}

int report_message(int kind, const std::string& text, int topic) {
  MessageHandler& h = installed_handler();
  const int button = h ? h(kind, text, topic) : console_message_handler(kind, text, topic);
  // Other kinds leave the last retry answer as it was. The console form returns Ok, which counts
  // as no retry.
  if (kind == message_retry) g_retry_answer = button == button_retry ? 1 : 0;
  return button;
}

MessageHandler set_message_handler(MessageHandler handler) {
  // The moved-from handler has an unspecified state, so it is assigned anew at once.
  MessageHandler previous = std::move(installed_handler());
  installed_handler() = std::move(handler);
  return previous;
}

int retry_answer() { return g_retry_answer; }

int console_message_handler(int kind, const std::string& text, int) {
  std::fprintf(stderr, "\n%s: %s\nPress any key to continue...", message_caption(kind), text.c_str());
  std::fflush(stderr);
  platform::wait_for_console_key();
  std::fputs("\n", stderr);
  return button_ok;
}

MessageRecorder::MessageRecorder(int answer) : answer_(answer) {
  // The handler holds the recorder's address, so the object must stay in place while installed.
  previous_ = set_message_handler([this](int kind, const std::string& text, int topic) {
    messages_.push_back({kind, text, topic});
    return answer_;
  });
}

MessageRecorder::~MessageRecorder() { set_message_handler(std::move(previous_)); }

std::vector<std::string> MessageRecorder::texts() const {
  std::vector<std::string> out;
  for (const auto& m : messages_) out.push_back(m.text);
  return out;
}

}  // namespace platform
