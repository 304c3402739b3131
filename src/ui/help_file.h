// The binary help file and the layout of one topic's text.
//
// File, little-endian: a 10-byte signature (0x99 "JHF" 0x01 0x00 "1997"), the
// topic count N (16-bit, 1..1000) and N directory entries of 93 bytes (16 bits
// not used here, 16-bit text length, 32-bit text offset, 16-bit maxima of links
// and highlighted spans, 81-byte NUL-terminated title); the texts follow, each
// at the offset its entry gives. A text is ended by a NUL and holds white space
// (a LF ends a display line), 0x04 and a digit (indentation of continuation
// lines), 0x03 text 0x03 and a 16-bit topic number (a link) and 0x02 text 0x02
// (highlighted text); every other byte is part of a word.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

enum class HelpFileStatus {
  ok,
  cannot_open,      // the file cannot be opened
  bad_signature,    // the first 10 bytes differ
  bad_count,        // N outside 1..1000
  short_directory,  // the directory is cut short
  bad_offset,       // a topic's text would start beyond the end of the file
};

struct HelpTopicEntry {
  unsigned length = 0;        // bytes of text, the NUL included
  std::uint32_t offset = 0;   // where the text starts
  int max_links = 0;          // as stored; the viewer reserves at least 1
  int max_highlights = 0;
  std::string title;
};

constexpr int help_signature_bytes = 10;
constexpr int help_entry_bytes = 93;
constexpr int help_max_topics = 1000;

class HelpFile {
 public:
  // Opens `path` and reads its directory; a file already open is closed first.
  // On failure nothing stays open.
  HelpFileStatus open(const std::string& path);
  void close();
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

  int topic_count() const { return static_cast<int>(entries_.size()); }
  // Entry of topic 1..N.
  const HelpTopicEntry& entry(int topic) const { return entries_[static_cast<std::size_t>(topic - 1)]; }
  // The text of topic 1..N up to its NUL (or up to the end of the file for a
  // text cut short); false when it cannot be read.
  bool read_text(int topic, std::string& text) const;

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::string path_;
  std::vector<HelpTopicEntry> entries_;
};

// One link of a laid-out topic: where its text stands and where it leads.
struct HelpLink {
  int column = 0, line = 0, length = 0;
  int target = 0;
};
// One highlighted span.
struct HelpSpan {
  int column = 0, line = 0, length = 0;
};

struct HelpLayout {
  std::vector<std::string> lines;
  std::vector<HelpLink> links;
  std::vector<HelpSpan> highlights;
  // Empty, or the warning that stopped the layout early ("Too much cross
  // reference in help topic!", "Too much highlighted text in help topic!").
  std::string warning;
};

// Lays out a topic's text for a text area `width` characters wide. Words are
// carried to the next line when the line would reach `width`; continuation lines
// start with as many blanks as the indentation in force, lines after a LF do not.
// More links or highlighted spans than the maxima (each at least 1) stop the
// layout after the text before them.
HelpLayout lay_out_help_topic(std::string_view text, int width, int max_links, int max_highlights);

}  // namespace ui
