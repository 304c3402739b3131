// The one way any code tells the user something. The application installs a
// handler: the console before graphics, the message box once graphics is up,
// stderr in the batch tool, a recording handler in tests. Core code never prints.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Message kinds: any positive value is an error.
enum MessageKind : int {
  message_retry = -2,        // "Error" with Retry and Cancel
  message_information = -1,  // "Information"
  message_warning = 0,       // "WARNING"
  message_error = 1,         // "ERROR"
};

constexpr int message_help_topic = 272;  // every caller passes this topic
constexpr int button_ok = 1;
constexpr int button_cancel = 2;
constexpr int button_retry = 5;

// Handler: (kind, text, help topic) -> identifier of the button pressed.
using MessageHandler = std::function<int(int kind, const std::string& text, int topic)>;

// Caption of a message kind: "Error", "Information", "WARNING" or "ERROR".
const char* message_caption(int kind);

// Shows `text` through the installed handler and returns the button pressed.
// For kind -2 it records the retry answer (1 when the button was Retry).
int report_message(int kind, const std::string& text, int topic = message_help_topic);

// Installs `handler` and returns the one it replaces. An empty handler restores
// the console form.
MessageHandler set_message_handler(MessageHandler handler);

// 1 when the last retry-style message was answered with Retry, else 0.
int retry_answer();

// The console form used before graphics is up: "\n%s: %s\nPress any key to
// continue..." on stderr; a key is awaited only when standard input is a terminal.
int console_message_handler(int kind, const std::string& text, int topic);

// Records every message; answers each with `answer` (Ok unless told otherwise).
struct RecordedMessage {
  int kind;
  std::string text;
  int topic;
};
class MessageRecorder {
 public:
  explicit MessageRecorder(int answer = button_ok);  // installs itself
  ~MessageRecorder();                               // restores the previous handler
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  const std::vector<RecordedMessage>& messages() const { return messages_; }
  std::vector<std::string> texts() const;
  void clear() { messages_.clear(); }
  void set_answer(int answer) { answer_ = answer; }

 private:
  std::vector<RecordedMessage> messages_;
  int answer_;
  MessageHandler previous_;
};

}  // namespace platform
