/*
 * Turns a binary help file into a directory of topics, and one topic's raw bytes into display
 * lines with the positions of its links and highlights. HelpFile::open has to succeed first;
 * read_text then fetches the bytes at the offset stored for a topic. lay_out_help_topic needs no
 * open file: it scans the bytes once from front to back and returns all it found by value.
 */
#include "ui/help_file.h"

#include <algorithm>
#include <cstring>

namespace ui {

namespace {

constexpr unsigned char help_signature[help_signature_bytes] = {0x99, 'J', 'H', 'F', 0x01, 0x00, '1', '9', '9', '7'};

// The detour through 16 bits restores the sign: bytes FF FF give -1, not 65535.
int get16s(const unsigned char* p) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8))); }
unsigned get16u(const unsigned char* p) { return static_cast<unsigned>(p[0] | (p[1] << 8)); }
std::uint32_t get32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool is_space(unsigned char b) { return b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == '\v' || b == '\f'; }

constexpr unsigned char mark_highlight = 0x02;
constexpr unsigned char mark_link = 0x03;
constexpr unsigned char mark_indent = 0x04;

}  // namespace

HelpFileStatus HelpFile::open(const std::string& path) {
  close();
  std::unique_ptr<std::FILE, Closer> f(std::fopen(path.c_str(), "rb"));
  if (!f) return HelpFileStatus::cannot_open;
  unsigned char head[help_signature_bytes + 2];
  if (std::fread(head, 1, sizeof head, f.get()) < help_signature_bytes ||
      std::memcmp(head, help_signature, help_signature_bytes) != 0)
    return HelpFileStatus::bad_signature;
  // A file that ends right after the signature has no count: that is a count of 0.
  if (std::ferror(f.get())) return HelpFileStatus::bad_signature;
  // The end-of-file flag is set only when the read came up short, so a file of 10 or 11 bytes
  // counts as 0 topics and fails the next check. A full 12-byte read leaves it clear.
  const int n = std::feof(f.get()) ? 0 : get16s(head + help_signature_bytes);
  if (n < 1 || n > help_max_topics) return HelpFileStatus::bad_count;

  std::vector<unsigned char> dir(static_cast<std::size_t>(n) * help_entry_bytes);
  if (std::fread(dir.data(), 1, dir.size(), f.get()) != dir.size()) return HelpFileStatus::short_directory;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return HelpFileStatus::short_directory;
  const long size = std::ftell(f.get());
  if (size < 0) return HelpFileStatus::short_directory;

  std::vector<HelpTopicEntry> entries(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const unsigned char* e = dir.data() + static_cast<std::size_t>(k) * help_entry_bytes;
    HelpTopicEntry& t = entries[static_cast<std::size_t>(k)];
    t.length = get16u(e + 2);
    t.offset = get32(e + 4);
    t.max_links = get16s(e + 8);
    t.max_highlights = get16s(e + 10);
    const char* title = reinterpret_cast<const char*>(e + 12);
    // The bound keeps a title without a NUL from running on into the next entry.
    t.title.assign(title, strnlen(title, 80));
    // An offset equal to the file size passes and yields an empty text.
    if (t.offset > static_cast<std::uint32_t>(size)) return HelpFileStatus::bad_offset;
  }
  // Members change only here, after every check, so an earlier return leaves the object closed and
  // f closes the file.
  file_ = std::move(f);
  path_ = path;
  entries_ = std::move(entries);
  return HelpFileStatus::ok;
}

void HelpFile::close() {
  file_.reset();
  path_.clear();
  entries_.clear();
}

bool HelpFile::read_text(int topic, std::string& text) const {
  text.clear();
  if (!file_ || topic < 1 || topic > topic_count()) return false;
  const HelpTopicEntry& e = entry(topic);
  if (std::fseek(file_.get(), static_cast<long>(e.offset), SEEK_SET) != 0) return false;
  text.resize(e.length);
  const std::size_t got = std::fread(text.data(), 1, text.size(), file_.get());
  if (std::ferror(file_.get())) {
    // fseek does not reset the error flag, so without this the next read of a good topic would
    // fail too.
    std::clearerr(file_.get());
    text.clear();
    return false;
  }
  // The text ends at its NUL, which the layout finds: a NUL byte may also be
  // part of a link's topic number.
  text.resize(got);
  return true;
}

// The line being built lives in cur and joins out.lines only through emit or at the end, so
// out.lines.size() is the number of the current line throughout.
HelpLayout lay_out_help_topic(std::string_view text, int width, int max_links, int max_highlights) {
  HelpLayout out;
  const std::size_t link_limit = static_cast<std::size_t>(std::max(max_links, 1));
  const std::size_t span_limit = static_cast<std::size_t>(std::max(max_highlights, 1));
  const std::size_t w = static_cast<std::size_t>(std::max(width, 1));
  std::string cur;
  int indent = 0;
  // Whether the current line holds anything but the blanks it started with.
  auto has_text = [&cur] { return cur.find_first_not_of(' ') != std::string::npos; };
  // With an indentation of 3 a wrapped line starts with three blanks; after a line feed it starts
  // empty.
  auto emit = [&](bool continuation) {
    out.lines.push_back(cur);
    cur = continuation ? std::string(static_cast<std::size_t>(indent), ' ') : std::string();
  };

  const std::size_t n = text.size();
  std::size_t i = 0;
  bool ended = false;
  while (i < n && !ended) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == 0) break;  // the end of the topic
    if (b == mark_indent) {
      // A new indentation shows from the next wrapped line on; the current one keeps its start. A
      // mark without a digit is dropped.
      if (i + 1 < n && text[i + 1] >= '0' && text[i + 1] <= '9') {
        indent = text[i + 1] - '0';
        i += 2;
      } else {
        ++i;
      }
      continue;
    }
    if (b == mark_link || b == mark_highlight) {
      std::size_t j = text.find(static_cast<char>(b), i + 1);
      if (j == std::string_view::npos) j = n;
      // A span cut short by the end of the text ends the topic.
      const std::size_t nul = text.find('\0', i + 1);
      // Only a NUL before the closing mark cuts the span. One behind it may be a byte of the
      // link's topic number.
      if (nul < j) {
        j = nul;
        ended = true;
      }
      std::string piece(text.substr(i + 1, j - i - 1));
      // Bytes are replaced one for one, so the length of the piece equals the columns it takes.
      for (char& c : piece)
        if (is_space(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) < 0x20) c = ' ';
      int target = 0;
      std::size_t next = j + 1;
      if (b == mark_link) {
        // Both number bytes must exist, otherwise the target stays 0, which is no valid topic.
        // With the closing mark at 20, the number is at 21 and 22 and the text resumes at 23.
        if (!ended && j + 2 < n)
          target = static_cast<int>(get16u(reinterpret_cast<const unsigned char*>(text.data() + j + 1)));
        next = j + 3;
        if (out.links.size() >= link_limit) {
          out.warning = "Too much cross reference in help topic!";
          break;
        }
      } else if (out.highlights.size() >= span_limit) {
        out.warning = "Too much highlighted text in help topic!";
        break;
      }
      // At width 40, 30 characters plus a piece of 10 wrap, so wrapped text fills at most 39
      // columns. A piece too long for any line stays on a line that is still blank, as wrapping
      // would only leave an empty line above it. The column is taken after this step because the
      // wrap changes it.
      if (cur.size() + piece.size() >= w && has_text()) emit(true);
      const int column = static_cast<int>(cur.size());
      const int line = static_cast<int>(out.lines.size());
      const int length = static_cast<int>(piece.size());
      if (b == mark_link)
        out.links.push_back({column, line, length, target});
      else
        out.highlights.push_back({column, line, length});
      cur += piece;
      i = ended ? n : std::min(next, n);
      continue;
    }
    if (is_space(b)) {
      std::size_t j = i;
      bool line_feed = false;
      std::string run;
      while (j < n && is_space(static_cast<unsigned char>(text[j]))) {
        const char c = text[j++];
        if (c == '\n') {
          line_feed = true;
          break;
        }
        if (c != '\r') run += ' ';
      }
      i = j;
      // Blanks before a line feed are dropped, and so is a run that would reach the width: the
      // line break takes its place.
      if (line_feed) {
        emit(false);
      } else if (cur.size() + run.size() >= w) {
        emit(true);
      } else {
        cur += run;
      }
      continue;
    }
    // The byte at i is neither a NUL, a mark nor white space here, so the word has at least one
    // byte and the loop moves on.
    std::size_t j = i;
    while (j < n) {
      const auto c = static_cast<unsigned char>(text[j]);
      if (c == 0 || is_space(c) || c == mark_link || c == mark_highlight || c == mark_indent) break;
      ++j;
    }
    const std::string_view word = text.substr(i, j - i);
    i = j;
    if (cur.size() + word.size() >= w && has_text()) emit(true);
    cur += word;
  }
  // The last line, also when it holds only a link or highlight of blanks.
  const int last = static_cast<int>(out.lines.size());
  const bool span_on_last = (!out.links.empty() && out.links.back().line == last) ||
                            (!out.highlights.empty() && out.highlights.back().line == last);
  if (has_text() || span_on_last) out.lines.push_back(cur);
  return out;
}

}  // namespace ui
