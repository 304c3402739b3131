/*
 * Turns help source lines into encoded topics and lays those topics out as the binary help file.
 * One Parser receives the lines in order, tracks the open topic and the open block, and appends
 * encoded text straight to the newest entry of HelpSource::topics. Problems are collected as
 * diagnostics instead of stopping the parse, so one run can report several. Link targets can only
 * be judged once all topics are known, so finish() has to be the last call on a Parser.
 * build_help_file relies on limits the parser enforces, such as topic numbers from 1 to 1000 and
 * texts that fit a 16-bit length, so it should be given a source that parsed without errors.
 */
#include "help_source.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <utility>

namespace helpc {

namespace {

// These marks share the byte stream with the visible text, which is why plain() refuses raw
// control characters in the source.
constexpr char mark_highlight = 0x02;
constexpr char mark_link = 0x03;
constexpr char mark_indent = 0x04;
constexpr std::size_t max_text_bytes = 65534;  // the 16-bit length holds the closing NUL too

// Characters beyond ASCII that the program's font draws, with their code page 437 bytes.
constexpr std::array<std::pair<char32_t, unsigned char>, 6> cp437_table = {{
    {U'\u00B1', 241},  // ±
    {U'\u2265', 242},  // ≥
    {U'\u2264', 243},  // ≤
    {U'\u00B0', 248},  // °
    {U'\u00B5', 230},  // µ (micro sign)
    {U'\u00B7', 250},  // · (middle dot)
}};

// Decodes one UTF-8 character at `i`; 0 bytes when the sequence is malformed.
std::size_t decode_utf8(std::string_view s, std::size_t i, char32_t& c) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  if (b < 0x80) {
    c = b;
    return 1;
  }
  if ((b & 0xE0) == 0xC0) {
    n = 2;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4;
    c = b & 0x07;
  } else {
    // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a character.
    return 0;
  }
  // Checked before the loop, so that a character cut off at the end of the text is not read past
  // its end.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: for µ, bytes C2 B5, 0x02 shifted by six gives 0x80,
    // and 0x35 from the second byte makes 0xB5.
    c = (c << 6) | (t & 0x3F);
  }
  return n;
}

// Returns a view into the caller's characters, so the result lives no longer than they do. A '\r'
// is not trimmed; Parser::line removes it beforehand.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Accepts plain digits only, with no sign or blanks. The limit of six digits keeps the value at or
// below 999999, so the int cannot overflow; `out` is left alone on failure.
bool parse_number(std::string_view s, int& out) {
  if (s.empty() || s.size() > 6) return false;
  int v = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
  }
  out = v;
  return true;
}

// Remembers where a link was written, so that finish() can report a missing target at the link's
// own file and line, even when the target was expected in a later file.
struct LinkUse {
  int target;
  std::string file;
  int line;
};

// Line-driven state machine over one or more files. It keeps references to the caller's result and
// error list, so both must outlive it.
class Parser {
 public:
  Parser(HelpSource& out, std::vector<Diagnostic>& errors) : out_(out), errors_(errors) {}

  // Starts the next source file: a topic does not run on into it.
  void start_file(const std::string& name) {
    // Must come before the file name changes, because it closes the topic that belongs to the
    // previous file.
    end_topic();
    file_ = name;
  }

  // Classifies one line without its '\n'. The order of the tests matters: comments and directives
  // are recognised before any text rule, and list items and verbatim lines before the paragraph
  // rule that takes everything else.
  void line(std::string_view text, int number) {
    line_ = number;
    // Without this a blank line of a CR LF file would not count as empty, and text lines would
    // fail on a control character.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (!text.empty() && text.front() == ';') return;
    if (!text.empty() && text.front() == '@') {
      directive(text);
      return;
    }
    if (topic_ == nullptr) {
      if (!trim(text).empty()) error("text before the first @topic");
      return;
    }
    if (trim(text).empty()) {
      close_block();
      // The empty line is only remembered here; start_block writes it when more text follows.
      // Several blank lines therefore collapse into one, and blank lines at the end of a topic
      // vanish.
      pending_blank_ = true;
      return;
    }
    if (text.size() >= 2 && text[0] == '-' && text[1] == ' ') {
      close_block();
      // The \"- \" stays in the text and is two characters wide, so two more columns align wrapped
      // lines with the item's text. The cap keeps the indentation a single digit: a base of 8
      // gives 9, not 10.
      start_block(std::min(base_indent_ + 2, max_indent));
      append_inline(trim(text));
      block_ = Block::item;
      return;
    }
    // Only a line that starts with a blank continues an item; an unindented one falls through and
    // opens a paragraph.
    if (block_ == Block::item && (text.front() == ' ' || text.front() == '\t')) {
      topic_->text += ' ';
      append_inline(trim(text));
      return;
    }
    if (text.front() == '|') {
      close_block();
      start_block(base_indent_);
      text.remove_prefix(1);
      // Removes just one blank after the bar, so further leading blanks survive as the layout of a
      // table or example.
      if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
      while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
      append_inline(text);
      block_ = Block::verbatim;
      // Closed at once, so that the next line cannot be joined to it.
      close_block();
      return;
    }
    if (block_ == Block::paragraph) {
      topic_->text += ' ';
    } else {
      close_block();
      start_block(base_indent_);
      block_ = Block::paragraph;
    }
    append_inline(trim(text));
  }

  // Closes the last topic and then checks the links against the topics of all files, which allows
  // links to point forward or into another file.
  void finish() {
    end_topic();
    std::map<int, int> defined;
    for (const Topic& t : out_.topics) defined[t.number] = t.line;
    for (const LinkUse& use : links_)
      if (defined.find(use.target) == defined.end())
        errors_.push_back(
            {use.file, use.line, "link to topic " + std::to_string(use.target) + ", which the source does not define"});
    if (out_.topics.empty()) errors_.push_back({file_, 0, "the source defines no topic"});
  }

 private:
  enum class Block { none, paragraph, item, verbatim };

  void error(std::string message) { errors_.push_back({file_, line_, std::move(message)}); }

  // Handles a line that starts with '@'. The name runs to the first blank or tab, and the trimmed
  // remainder is the argument.
  void directive(std::string_view text) {
    std::string_view rest = text.substr(1);
    const std::size_t space = rest.find_first_of(" \t");
    const std::string_view name = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view{} : trim(rest.substr(space));
    if (name == "topic") {
      // The old topic ends even if the new directive turns out to be faulty. It also clears topic_
      // before push_back below, which may move the topics in memory.
      end_topic();
      const std::size_t gap = rest.find_first_of(" \t");
      int number = 0;
      if (!parse_number(rest.substr(0, gap), number) || number < 1 || number > max_topics) {
        error("@topic needs a topic number from 1 to 1000");
        return;
      }
      const std::string_view title = gap == std::string_view::npos ? std::string_view{} : trim(rest.substr(gap));
      if (title.empty()) error("topic " + std::to_string(number) + " has no title");
      // A duplicate is reported but still added, so its own text is parsed and checked as well.
      for (const Topic& t : out_.topics)
        if (t.number == number)
          error("topic " + std::to_string(number) + " is defined twice (first in " + t.file + " line " +
                std::to_string(t.line) + ")");
      out_.topics.push_back(Topic{});
      topic_ = &out_.topics.back();
      topic_->number = number;
      topic_->line = line_;
      topic_->file = file_;
      std::string bad;
      if (!to_cp437(title, topic_->title, &bad)) error("the title holds a character the program cannot show: " + bad);
      if (static_cast<int>(topic_->title.size()) > max_title_bytes)
        error("the title is longer than " + std::to_string(max_title_bytes) + " characters");
      block_ = Block::none;
      pending_blank_ = false;
      // The indentation does not carry over: each topic starts at 0 and needs its own @indent.
      base_indent_ = 0;
      indent_ = 0;
      return;
    }
    if (name == "indent") {
      int n = 0;
      if (topic_ == nullptr) {
        error("@indent before the first @topic");
        return;
      }
      if (!parse_number(rest, n) || n > max_indent) {
        error("@indent needs a number from 0 to 9");
        return;
      }
      // The open block gets its newline first, so the indentation mark lands after it and not
      // inside the old paragraph.
      close_block();
      base_indent_ = n;
      set_indent(n);
      return;
    }
    error("unknown directive @" + std::string(name));
  }

  void end_topic() {
    if (topic_ == nullptr) return;
    close_block();
    // Reported at the @topic line, since no single text line is to blame for the length.
    if (topic_->text.size() > max_text_bytes)
      errors_.push_back(
          {topic_->file, topic_->line, "topic " + std::to_string(topic_->number) + " is longer than 65534 bytes"});
    topic_ = nullptr;
  }

  // Ends the open block with its newline. With no block open it does not touch topic_, so repeated
  // calls are harmless.
  void close_block() {
    if (block_ != Block::none) topic_->text += '\n';
    block_ = Block::none;
  }

  void start_block(int indent) {
    if (pending_blank_ && !topic_->text.empty()) topic_->text += '\n';
    pending_blank_ = false;
    set_indent(indent);
  }

  // Writes a mark only on a change. With a base of 0, an item emits 0x04 '2' and the paragraph
  // after it emits 0x04 '0'. Only 0 to 9 may be passed, as the value becomes one digit.
  void set_indent(int n) {
    if (n == indent_) return;
    topic_->text += mark_indent;
    topic_->text += static_cast<char>('0' + n);
    indent_ = n;
  }

  // Plain text with escapes, without markup; false after an error.
  bool plain(std::string_view s, std::string& out) {
    for (std::size_t i = 0; i < s.size();) {
      char ch = s[i];
      if (ch == '\\') {
        if (i + 1 >= s.size()) {
          error("a '\\' at the end of the line");
          return false;
        }
        // The backslash is dropped and the next character is taken literally, even if it is a
        // multi-byte one, since decoding starts at the new position.
        ++i;
        ch = s[i];
      }
      const auto b = static_cast<unsigned char>(ch);
      if (b == '\t') {
        out += ' ';
        ++i;
        continue;
      }
      if (b < 0x20 || b == 0x7F) {
        error("a control character in the text");
        return false;
      }
      if (b < 0x80) {
        out += ch;
        ++i;
        continue;
      }
      char32_t c = 0;
      const std::size_t n = decode_utf8(s, i, c);
      if (n == 0) {
        error("the text is not valid UTF-8");
        return false;
      }
      std::string piece;
      std::string bad;
      if (!to_cp437(s.substr(i, n), piece, &bad)) {
        error("a character the program cannot show: " + bad);
        return false;
      }
      out += piece;
      i += n;
    }
    return true;
  }

  // Encodes one line of text with its links and highlights into the open topic. Plain stretches
  // are held back from plain_start and flushed before each mark, which keeps the output in source
  // order. After an error the rest of the line is dropped.
  void append_inline(std::string_view s) {
    std::string& out = topic_->text;
    std::size_t plain_start = 0;
    auto flush = [&](std::size_t end) { return plain(s.substr(plain_start, end - plain_start), out); };
    for (std::size_t i = 0; i < s.size();) {
      if (s[i] == '\\') {
        // Skips the escaped character so that it cannot open markup; the backslash stays in the
        // stretch for plain() to remove.
        i += 2;
        continue;
      }
      if (s.compare(i, 2, "[[") == 0) {
        if (!flush(i)) return;
        const std::size_t close = s.find("]]", i + 2);
        const std::size_t bar = s.find('|', i + 2);
        // The last test rejects a bar that lies beyond the link, as in \"[[a]] or b|c\".
        if (close == std::string_view::npos || bar == std::string_view::npos || bar > close) {
          error("a link needs the form [[text|topic]]");
          return;
        }
        std::string text;
        if (!plain(s.substr(i + 2, bar - i - 2), text)) return;
        int target = 0;
        if (text.empty() || text.find("**") != std::string::npos) {
          error("a link needs a text without markup");
          return;
        }
        // The size is taken after conversion to code page 437, where one byte is one displayed
        // character, so µ counts once.
        if (static_cast<int>(text.size()) > max_span_chars) {
          error("a link text longer than a line of the help window (46 characters)");
          return;
        }
        if (!parse_number(trim(s.substr(bar + 1, close - bar - 1)), target) || target < 1 || target > max_topics) {
          error("a link needs a topic number from 1 to 1000");
          return;
        }
        out += mark_link;
        out += text;
        out += mark_link;
        // The target follows as two raw bytes, low byte first: topic 260 becomes 0x04 0x01. A
        // target below 256 puts a zero byte inside the text, so a reader cannot stop at the first
        // NUL.
        out += static_cast<char>(target & 0xFF);
        out += static_cast<char>((target >> 8) & 0xFF);
        ++topic_->links;
        links_.push_back({target, file_, line_});
        i = close + 2;
        plain_start = i;
        continue;
      }
      if (s.compare(i, 2, "**") == 0) {
        if (!flush(i)) return;
        std::size_t close = i + 2;
        while (close < s.size() && s.compare(close, 2, "**") != 0) close += s[close] == '\\' ? 2 : 1;
        if (close >= s.size()) {
          error("a highlight '**' is not closed on its line");
          return;
        }
        std::string text;
        if (!plain(s.substr(i + 2, close - i - 2), text)) return;
        if (text.empty()) {
          error("an empty highlight");
          return;
        }
        if (static_cast<int>(text.size()) > max_span_chars) {
          error("a highlight longer than a line of the help window (46 characters)");
          return;
        }
        out += mark_highlight;
        out += text;
        out += mark_highlight;
        ++topic_->highlights;
        i = close + 2;
        plain_start = i;
        continue;
      }
      ++i;
    }
    flush(s.size());
  }

  HelpSource& out_;
  std::vector<Diagnostic>& errors_;
  // Points into out_.topics and is null between topics; it must be set again after each push_back.
  Topic* topic_ = nullptr;
  Block block_ = Block::none;
  bool pending_blank_ = false;
  int base_indent_ = 0;
  int indent_ = 0;  // the indentation the viewer uses at this point of the text
  int line_ = 0;
  std::string file_;
  std::vector<LinkUse> links_;
};

void put16(std::vector<std::uint8_t>& b, std::size_t at, int v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>((v >> (8 * k)) & 0xFF);
}

}  // namespace

// Appends to `out`, so the characters before an offending one remain there on failure.
bool to_cp437(std::string_view utf8, std::string& out, std::string* bad) {
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const std::size_t n = decode_utf8(utf8, i, c);
    if (n == 0) {
      if (bad) *bad = "invalid UTF-8";
      return false;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      const auto it = std::find_if(cp437_table.begin(), cp437_table.end(), [c](const auto& e) { return e.first == c; });
      if (it == cp437_table.end()) {
        if (bad) *bad = std::string(utf8.substr(i, n));
        return false;
      }
      out += static_cast<char>(it->second);
    }
    i += n;
  }
  return true;
}

namespace {
// Numbers lines from 1 within each source. A final '\n' does not produce an extra empty line.
void parse_lines(Parser& parser, std::string_view source) {
  int number = 0;
  std::size_t start = 0;
  while (start < source.size()) {
    std::size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    parser.line(source.substr(start, end - start), ++number);
    start = end + 1;
  }
}
}  // namespace

bool parse_help_source(std::string_view source, HelpSource& out, std::vector<Diagnostic>& errors) {
  // Only errors added by this call decide the result, so the caller may pass a list that already
  // has entries.
  const std::size_t errors_before = errors.size();
  Parser parser(out, errors);
  parse_lines(parser, source);
  parser.finish();
  return errors.size() == errors_before;
}

bool parse_help_sources(const std::vector<SourceFile>& sources, HelpSource& out, std::vector<Diagnostic>& errors) {
  const std::size_t errors_before = errors.size();
  Parser parser(out, errors);
  for (const SourceFile& f : sources) {
    parser.start_file(f.name);
    parse_lines(parser, f.text);
  }
  parser.finish();
  return errors.size() == errors_before;
}

std::vector<std::uint8_t> build_help_file(const HelpSource& source) {
  // Starting at 1 guarantees a page for topic 1, the target of the filler page's link.
  int count = 1;
  for (const Topic& t : source.topics) count = std::max(count, t.number);
  std::vector<const Topic*> by_number(static_cast<std::size_t>(count) + 1, nullptr);
  for (const Topic& t : source.topics) by_number[static_cast<std::size_t>(t.number)] = &t;

  // The page of a number the source leaves out.
  Topic filler;
  // The target bytes are appended as single characters, because a string literal would end at the
  // zero byte.
  filler.text = std::string("There is no help under this number.\n\nSee the ") + mark_link + "Contents" + mark_link +
                '\x01' + '\x00' + ".\n";
  filler.links = 1;

  // The directory is reserved first, so bytes.size() is the file offset of the next text. With a
  // highest topic of 3 the texts start at 12 + 3 * 93 = 291.
  std::vector<std::uint8_t> bytes(header_bytes + static_cast<std::size_t>(count) * directory_entry_bytes, 0);
  const char signature[10] = {'\x99', 'J', 'H', 'F', '\x01', '\x00', '1', '9', '9', '7'};
  std::copy(signature, signature + 10, bytes.begin());
  put16(bytes, 10, count);
  // Every number without a topic shares one copy of the page.
  std::size_t filler_offset = 0;
  for (int k = 1; k <= count; ++k) {
    const Topic* t = by_number[static_cast<std::size_t>(k)];
    Topic gap;
    if (t == nullptr) {
      gap = filler;
      gap.number = k;
      gap.title = "Topic " + std::to_string(k);
      t = &gap;
    }
    const std::size_t entry = header_bytes + static_cast<std::size_t>(k - 1) * directory_entry_bytes;
    std::size_t offset = bytes.size();
    // Offset 0 can stand for \"not written yet\" because the header and directory always come
    // before the texts.
    if (t == &gap && filler_offset != 0) {
      offset = filler_offset;
    } else {
      if (t == &gap) filler_offset = offset;
      bytes.insert(bytes.end(), t->text.begin(), t->text.end());
      bytes.push_back(0);
    }
    put16(bytes, entry, k);
    // The length includes the closing NUL.
    put16(bytes, entry + 2, static_cast<int>(t->text.size() + 1));
    put32(bytes, entry + 4, static_cast<std::uint32_t>(offset));
    put16(bytes, entry + 8, t->links);
    put16(bytes, entry + 10, t->highlights);
    // At most 80 of the 81 title bytes are filled; the rest keep their initial zeros, which supply
    // the closing NUL.
    const std::size_t n = std::min<std::size_t>(t->title.size(), max_title_bytes);
    std::copy(t->title.begin(), t->title.begin() + static_cast<std::ptrdiff_t>(n),
              bytes.begin() + static_cast<std::ptrdiff_t>(entry + 12));
  }
  return bytes;
}

}  // namespace helpc
