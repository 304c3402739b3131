// Fuzz target: the help file and the layout of its topics. Whatever the bytes,
// the reader either refuses the file or gives a directory whose texts can be
// read, and every laid-out link and highlight lies inside its line.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/help_file.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void check_layout(const ui::HelpLayout& l, int links, int spans) {
  check(static_cast<int>(l.links.size()) <= std::max(links, 1));
  check(static_cast<int>(l.highlights.size()) <= std::max(spans, 1));
  for (const ui::HelpLink& k : l.links) {
    check(k.line >= 0 && k.line < static_cast<int>(l.lines.size()));
    check(k.column >= 0 && k.column + k.length <= static_cast<int>(l.lines[static_cast<std::size_t>(k.line)].size()));
  }
  for (const ui::HelpSpan& s : l.highlights) {
    check(s.line >= 0 && s.line < static_cast<int>(l.lines.size()));
    check(s.column >= 0 && s.column + s.length <= static_cast<int>(l.lines[static_cast<std::size_t>(s.line)].size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The text of one topic on its own, for a width taken from the first byte.
  if (size > 0) {
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int width = 1 + data[0] % 80;
    check_layout(ui::lay_out_help_topic(text, width, data[0] % 7, data[0] % 5), data[0] % 7, data[0] % 5);
  }
  // The bytes as a whole help file.
  static const std::string path = "/tmp/korvalin-help-fuzz-" + std::to_string(getpid()) + ".hhf";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  ui::HelpFile help;
  if (help.open(path) == ui::HelpFileStatus::ok) {
    check(help.topic_count() >= 1 && help.topic_count() <= ui::help_max_topics);
    std::string text;
    for (int k = 1; k <= help.topic_count() && k <= 64; ++k) {
      check(help.read_text(k, text));
      check(text.size() <= help.entry(k).length);
      const ui::HelpTopicEntry& e = help.entry(k);
      check_layout(ui::lay_out_help_topic(text, 47, e.max_links, e.max_highlights), e.max_links, e.max_highlights);
    }
  }
  return 0;
}
