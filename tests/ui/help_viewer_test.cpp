// The help viewer: reading the help file (and refusing damaged ones), laying
// out a topic, the window with its links, history, buttons, keys and mouse, the
// About box, and F1 in dialogs and menus.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/report_message.h"
#include "support/temp_dir.h"
#include "ui/builders.h"
#include "ui/help_file.h"
#include "ui/help_viewer.h"
#include "ui/message_box.h"
#include "ui/window.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using namespace ui;
using Strings = std::vector<std::string>;

// --- a help file written by the test ---

struct TopicSpec {
  // The title is written over zeroed bytes of the directory entry, from its byte 12 on, so it has
  // to fit in what is left of help_entry_bytes.
  std::string title;
  std::string text;  // encoded, without the closing NUL
  int max_links = -1;       // -1: the number of links in the text
  int max_highlights = -1;  // -1: the number of highlighted spans
};

// The target follows the closing marker as two raw bytes, low byte first: topic 300 (0x012C) gives
// 2C 01, topic 7 gives 07 00. Targets below 256 therefore put a NUL inside the text, so it must be
// handled by its length and not as a C string.
std::string link(const std::string& text, int target) {
  return std::string("\x03") + text + "\x03" + static_cast<char>(target & 0xFF) + static_cast<char>(target >> 8);
}
std::string highlight(const std::string& text) { return "\x02" + text + "\x02"; }

// Returns a copy, one byte per pixel, so that a picture taken before a window opens can be
// compared with the screen after it has closed.
std::vector<std::uint8_t> screen_pixels() {
  const std::uint8_t* p = platform::screen().data();
  return {p, p + platform::screen_width * platform::screen_height};
}

// Overwrites two bytes in place, low byte first. The string must already reach at + 1, and bits
// above the sixteenth are dropped.
void put16(std::string& b, std::size_t at, int v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Builds a whole file: a 10-byte signature, the topic count at byte 10, the directory from byte
// 12, then the texts. A `count` of 0 or more goes into the count field alone; the directory keeps
// one entry per given topic, which is how files with a false count are made.
std::string help_bytes(const std::vector<TopicSpec>& topics, int count = -1) {
  const int n = count < 0 ? static_cast<int>(topics.size()) : count;
  // The length is given because the signature holds a NUL, at which a plain literal would end. The
  // literal is split since the digits of 1997 would otherwise be read as part of the hex escape.
  std::string b("\x99JHF\x01\x00" "1997", 10);
  // The directory is zeroed at its full size first, so the texts can be appended behind it and the
  // unused title bytes are NUL.
  b.resize(12 + topics.size() * help_entry_bytes, '\0');
  put16(b, 10, n);
  for (std::size_t k = 0; k < topics.size(); ++k) {
    const TopicSpec& t = topics[k];
    const std::size_t e = 12 + k * help_entry_bytes;
    // Taken before the text is appended, so it is the position of the text counted from the start
    // of the file.
    const std::size_t offset = b.size();
    b += t.text;
    b += '\0';
    int links = 0, spans = 0;
    // Counts the pairs of markers. After a link the index also passes the two target bytes,
    // because a link to topic 2 or 3 holds a byte that looks like a marker. The markers in the
    // text must come in pairs, as the search for the closing one is not checked.
    for (std::size_t i = 0; i < t.text.size(); ++i) {
      if (t.text[i] == '\x03') {
        ++links;
        i = t.text.find('\x03', i + 1) + 2;
      } else if (t.text[i] == '\x02') {
        ++spans;
        i = t.text.find('\x02', i + 1);
      }
    }
    put16(b, e, static_cast<int>(k + 1));
    // The stored length includes the closing NUL, so a text of 20 bytes is entered as 21.
    put16(b, e + 2, static_cast<int>(t.text.size() + 1));
    for (int i = 0; i < 4; ++i) b[e + 4 + static_cast<std::size_t>(i)] = static_cast<char>((offset >> (8 * i)) & 0xFF);
    // The maxima can be declared lower than the true counts, which lets a test provoke the
    // warnings of the layout.
    put16(b, e + 8, t.max_links < 0 ? links : t.max_links);
    put16(b, e + 10, t.max_highlights < 0 ? spans : t.max_highlights);
    b.replace(e + 12, t.title.size(), t.title);
  }
  return b;
}

// Topics 1..n; topic k links to topic k + 1 (the last to topic 1).
std::vector<TopicSpec> chain(int n) {
  std::vector<TopicSpec> topics;
  // k % n + 1 closes the ring: with n = 3 the links go 1 to 2, 2 to 3 and 3 to 1. With n = 1 the
  // page links to itself.
  for (int k = 1; k <= n; ++k)
    topics.push_back({"Page " + std::to_string(k),
                      "This is page " + std::to_string(k) + ". Next: " + link("page " + std::to_string(k % n + 1), k % n + 1) +
                          "\n"});
  return topics;
}

// Help calls here run the window's own loop and return once it has closed. A test therefore queues
// its keys, clicks and checks first and calls help() last; the queued actions look at the window
// while it is up.
class HelpViewerTest : public UiTest {
 protected:
  // The viewer remembers things from one window to the next, such as where the last one was moved,
  // so it is reset on both sides of a test.
  void SetUp() override {
    UiTest::SetUp();
    reset_help_viewer();
  }
  void TearDown() override {
    reset_help_viewer();
    UiTest::TearDown();
  }
  // The path is kept so that a test can also open the same file with a HelpFile of its own.
  void install(const std::string& bytes) {
    path = dir.write("velmdos.hhf", bytes);
    install_help_viewer({path, about()});
  }
  static AboutText about() {
    return {"Korvalin-PC", "Version 1.0", "20261231", {"Owner line", "Address line", "Phone line", "Mail line", "Web line"}};
  }
  // Valid only while a help window is open, hence its use inside queued actions. EXPECT is used
  // because the ASSERT macros return without a value and would not compile in a function that
  // returns a reference.
  HelpWindow& window() {
    HelpWindow* w = current_help_window();
    EXPECT_NE(w, nullptr);
    return *w;
  }
  // Queues a click on link `index` of the topic shown when the queue gets there.
  void click_link_then(int index, std::function<void()> next) {
    // The link's point is asked for when the action runs, since the page shown by then may differ
    // from the one shown when it was queued. `index` and `next` are captured by value because the
    // action outlives this call.
    display.push_action([this, index, next] {
      const auto [x, y] = window().text_area().link_point(index);
      display.push_click(x, y);
      display.push_action(next);
    });
  }

  testing_support::TempDir dir;
  std::string path;
  // Gathers the texts of reported messages, so a test can check both that a message came and that
  // no other did. A test with several rounds has to clear it between them.
  platform::MessageRecorder messages;
};

// --- the file ---

TEST_F(HelpViewerTest, DamagedFilesAreRefusedAndTheWindowStillOpensEmpty) {
  std::string bad_signature = help_bytes(chain(2));
  // Byte 9 is the last of the signature, so 1997 becomes 1998 and the rest of the file stays
  // intact.
  bad_signature[9] = '8';
  // The count still says 3 but only two directory entries are left.
  std::string short_directory = help_bytes(chain(3)).substr(0, 12 + 2 * help_entry_bytes);
  std::string offset_beyond_end = help_bytes(chain(2));
  // The directory starts at 12 and the offset at byte 4 of an entry, lowest byte first. Byte 19 is
  // thus the highest one, and 0x10 there adds 268435456 to the offset.
  offset_beyond_end[12 + 4 + 3] = 0x10;  // offset of topic 1 far beyond the end
  // The cases also fix the order of the checks: a count of 1001 overruns the one-entry directory
  // too, yet it is reported as a bad count and not as a short directory.
  const struct {
    const char* name;
    std::string bytes;  // empty: no file at all
    HelpFileStatus status;
  } cases[] = {
      {"missing", "", HelpFileStatus::cannot_open},
      {"signature", bad_signature, HelpFileStatus::bad_signature},
      {"no count", std::string("\x99JHF\x01\x00" "1997", 10), HelpFileStatus::bad_count},
      {"N = 0", help_bytes(chain(1), 0), HelpFileStatus::bad_count},
      {"N = 1001", help_bytes(chain(1), 1001), HelpFileStatus::bad_count},
      {"short directory", short_directory, HelpFileStatus::short_directory},
      {"offset", offset_beyond_end, HelpFileStatus::bad_offset},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = c.bytes.empty() ? dir.file("absent.hhf") : dir.write("case.hhf", c.bytes);
    HelpFile f;
    EXPECT_EQ(f.open(file), c.status);
    EXPECT_FALSE(f.is_open());

    install_help_viewer({file, about()});
    messages.clear();
    fresh_input();
    const std::vector<std::uint8_t> before = screen_pixels();
    display.push_action([&] {
      EXPECT_TRUE(help_window_is_open());
      EXPECT_EQ(window().current_topic(), 0);
      EXPECT_TRUE(window().text_area().layout().lines.empty());
    });
    // Paging, Contents and Back must all do nothing harmful without a file; esc then closes the
    // window. Only the one loading message may have come by the end.
    keys({"pgdn", "alt+c", "backspace", "esc"});
    help(5);
    EXPECT_EQ(messages.texts(), Strings{"Error loading help file!"});
    EXPECT_FALSE(help_window_is_open());
    EXPECT_TRUE(screen_pixels() == before);
  }
}

TEST_F(HelpViewerTest, TheFileIsReadTopicByTopicAndClosedWithTheWindow) {
  install(help_bytes({{"First", "one " + link("two", 2) + "\n"}, {"Second", "two"}}));
  HelpFile f;
  ASSERT_EQ(f.open(path), HelpFileStatus::ok);
  EXPECT_EQ(f.topic_count(), 2);
  EXPECT_EQ(f.entry(2).title, "Second");
  std::string text;
  ASSERT_TRUE(f.read_text(1, text));
  // The link's topic number holds a NUL byte; the text goes on past it.
  EXPECT_EQ(text.substr(0, 11), "one " + link("two", 2));
  // Topic 3 is one past the end of a file with two topics; numbers start at 1.
  EXPECT_FALSE(f.read_text(3, text));
}

// --- layout ---

TEST(HelpLayout, WordsWrapBeforeTheyReachTheWidthAndContinuationLinesAreIndented) {
  // Width 12: a line holds at most 11 characters.
  const HelpLayout l = lay_out_help_topic("\x04" "2" "aaaa bbbb cccc dddd\neeee ffff gggg", 12, 1, 1);
  // The \x04 with its digit sets the indentation of continuation lines to 2. "aaaa bbbb " has 10
  // characters and "cccc" would make 14, so the word moves down while the blank before it stays. "
  // cccc dddd" is exactly 11. After the newline a line starts without indentation again.
  EXPECT_EQ(l.lines, (Strings{"aaaa bbbb ", "  cccc dddd", "eeee ffff ", "  gggg"}));
  EXPECT_TRUE(l.warning.empty());
}

TEST(HelpLayout, EmptyLinesAndBlanksAreKept) {
  const HelpLayout l = lay_out_help_topic("Title\n\n  two  blanks\n", 40, 1, 1);
  // The newline at the end closes the third line and does not open a fourth, empty one.
  EXPECT_EQ(l.lines, (Strings{"Title", "", "  two  blanks"}));
}

TEST(HelpLayout, LinksAndHighlightsAreRecordedWhereTheyStand) {
  const std::string text = "See " + link("the list", 7) + " and " + highlight("this") + ".";
  const HelpLayout l = lay_out_help_topic(text, 40, 1, 1);
  ASSERT_EQ(l.lines, Strings{"See the list and this."});
  ASSERT_EQ(l.links.size(), 1u);
  // Columns count only what is shown; markers and target bytes take no room. "See " puts the link
  // at 4, its 8 characters and " and " put the highlight at 4 + 8 + 5 = 17.
  EXPECT_EQ(l.links[0].column, 4);
  EXPECT_EQ(l.links[0].length, 8);
  EXPECT_EQ(l.links[0].target, 7);
  ASSERT_EQ(l.highlights.size(), 1u);
  EXPECT_EQ(l.highlights[0].column, 17);
  EXPECT_EQ(l.highlights[0].length, 4);
}

TEST(HelpLayout, ALinkThatWouldReachTheWidthStartsTheNextLineAtTheIndentation) {
  const HelpLayout l = lay_out_help_topic("\x04" "3" "abcdefgh " + link("link text", 300), 15, 1, 1);
  // A link is kept whole. "link" alone would fit (9 + 4 = 13, below 15), but the full text makes
  // 18, so all of it moves to the next line, where 3 + 9 = 12 fits.
  EXPECT_EQ(l.lines, (Strings{"abcdefgh ", "   link text"}));
  ASSERT_EQ(l.links.size(), 1u);
  EXPECT_EQ(l.links[0].line, 1);
  EXPECT_EQ(l.links[0].column, 3);
  EXPECT_EQ(l.links[0].target, 300);
}

TEST(HelpLayout, MoreLinksOrHighlightsThanDeclaredStopTheLayoutWithAWarning) {
  const std::string links = "a " + link("one", 1) + " b " + link("two", 2) + " c " + link("three", 3) + " d";
  HelpLayout l = lay_out_help_topic(links, 40, 2, 5);
  // The third link exceeds the maximum of 2. What stood before it is kept, while the link itself
  // and the text behind it are left out.
  EXPECT_EQ(l.lines, Strings{"a one b two c "});
  EXPECT_EQ(l.links.size(), 2u);
  EXPECT_EQ(l.warning, "Too much cross reference in help topic!");

  // A maximum of 0 still reserves one.
  l = lay_out_help_topic(highlight("x") + " " + highlight("y"), 40, 0, 0);
  EXPECT_EQ(l.lines, Strings{"x "});
  EXPECT_EQ(l.warning, "Too much highlighted text in help topic!");
}

TEST(HelpLayout, ALinkOfBlanksOnTheLastLineKeepsItsLine) {
  // Found by fuzzing: the last line was dropped as empty while a link stood on it.
  const HelpLayout l = lay_out_help_topic("word\n" + link("  ", 2), 40, 1, 1);
  EXPECT_EQ(l.lines, (Strings{"word", "  "}));
  ASSERT_EQ(l.links.size(), 1u);
  EXPECT_EQ(l.links[0].line, 1);
}

TEST(HelpLayout, ATextCutShortEndsWithoutReadingBeyondIt) {
  const std::string cut = std::string("word \x03link te");
  const HelpLayout l = lay_out_help_topic(cut, 40, 1, 1);
  // The closing marker and the target are missing, yet the words read so far are still shown.
  EXPECT_EQ(l.lines, Strings{"word link te"});
  // A NUL in the running text ends the topic even though the string goes on. A NUL in a link's
  // target does not, as the links to small topic numbers above show.
  const HelpLayout n = lay_out_help_topic(std::string("one\0two", 7), 40, 1, 1);
  EXPECT_EQ(n.lines, Strings{"one"});
}

// --- the window ---

TEST_F(HelpViewerTest, TheWindowHasItsTitleButtonsAndHintAndEscRestoresTheScreen) {
  install(help_bytes(chain(3)));
  const std::vector<std::uint8_t> before = screen_pixels();
  display.push_action([&] {
    HelpWindow& w = window();
    EXPECT_EQ(w.title(), "Korvalin-PC Help");
    EXPECT_EQ(w.width(), 410);
    EXPECT_EQ(w.height(), 310);
    // The margins are equal: 115 + 410 + 115 = 640 and 85 + 310 + 85 = 480, so the window is
    // centred on a screen of that size.
    EXPECT_EQ(w.rect().x1, 115);
    EXPECT_EQ(w.rect().y1, 85);
    const Control* back = w.find(help_code_back);
    const Control* contents = w.find(help_code_contents);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(back->text(), "Back");
    EXPECT_EQ(back->rect(), (Box{10, 25, 85, 40}));
    EXPECT_EQ(contents->text(), "Contents");
    EXPECT_EQ(contents->rect(), (Box{90, 25, 165, 40}));
    EXPECT_EQ(w.find(help_code_hint)->rect(), (Box{5, 290, 404, 304}));
    EXPECT_EQ(w.current_topic(), 2);
    EXPECT_EQ(w.hint(), "Hint: To follow links, click on highlighted words");
    // The window sets its own help context, which is not the number of the topic it shows.
    EXPECT_EQ(help_context(), 1);
  });
  keys({"esc"});
  help(2);
  EXPECT_TRUE(screen_pixels() == before);
  EXPECT_FALSE(help_window_is_open());
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(HelpViewerTest, TopicNumbersOutsideTheFileShowTopicOneLinksToThemKeepThePage) {
  std::vector<TopicSpec> topics = chain(3);
  topics[1].text = "Broken " + link("link", 9) + "\n";
  install(help_bytes(topics));
  // A number asked for from outside falls back to topic 1 without a message. A link with such a
  // target, tested below, reports it instead and leaves the page as it is.
  for (int topic : {help_contents, 4, 1000, -7}) {
    SCOPED_TRACE(topic);
    fresh_input();
    display.push_action([&] { EXPECT_EQ(window().current_topic(), 1); });
    keys({"esc"});
    help(topic);
  }
  EXPECT_TRUE(messages.texts().empty());

  fresh_input();
  click_link_then(0, [&] {
    EXPECT_EQ(window().current_topic(), 2);
    EXPECT_EQ(messages.texts(), Strings{"Help topic doesn't exist."});
    // A jump that failed must not be entered in the history, or Back would lead to the page
    // already shown.
    EXPECT_EQ(window().history_size(), 0);
  });
  keys({"esc"});
  help(2);
}

TEST_F(HelpViewerTest, LinksFollowByClickAndByKeysAndBackWalksTheHistory) {
  install(help_bytes(chain(40)));
  // 30 jumps by mouse; the history keeps the last 25.
  std::function<void()> step;
  int jumps = 0;
  // The lambda calls itself through `step`, which is why that is declared beforehand and captured
  // by reference. Each run queues one click and then itself, until 30 jumps are made.
  step = [&] {
    if (jumps == 30) return;
    ++jumps;
    click_link_then(0, step);
  };
  display.push_action([&] { step(); });
  help(1);
  // The queue ran out while the window was open: the end of the input closed it.
  EXPECT_EQ(jumps, 30);

  fresh_input();
  std::vector<int> seen;
  display.push_action([&] {
    EXPECT_EQ(window().current_topic(), 1);
    EXPECT_EQ(window().history_size(), 0);  // each window starts a fresh history
  });
  // Right selects the only link of the page and enter follows it, so 30 rounds lead from topic 1
  // to topic 31.
  for (int i = 0; i < 30; ++i) keys({"right", "enter"});
  display.push_action([&] {
    EXPECT_EQ(window().current_topic(), 31);
    EXPECT_EQ(window().history_size(), 25);
  });
  for (int i = 0; i < 26; ++i) {
    keys({"backspace"});
    display.push_action([&] { seen.push_back(window().current_topic()); });
  }
  keys({"esc"});
  help(1);
  std::vector<int> expected;
  // The jumps left topics 1 to 30, of which the history holds the last 25, 6 to 30. Back gives
  // them newest first.
  for (int t = 30; t >= 6; --t) expected.push_back(t);
  expected.push_back(6);  // the 26th Back finds the history empty
  EXPECT_EQ(seen, expected);
}

TEST_F(HelpViewerTest, BackReturnsToTheLineThatWasAtTheTopAndContentsShowsTopicOne) {
  std::string long_text;
  for (int i = 1; i <= 80; ++i) long_text += "Line " + std::to_string(i) + "\n";
  long_text += link("to page 3", 3) + "\n";
  std::vector<TopicSpec> topics = chain(3);
  topics[1].text = long_text;
  install(help_bytes(topics));
  display.push_action([&] { EXPECT_EQ(window().text_area().visible_lines(), 23); });
  keys({"pgdn", "pgdn", "down"});
  // A page step is one line less than the 23 visible, so that a line stays in view: 22 + 22 + 1 =
  // 45.
  display.push_action([&] { EXPECT_EQ(window().text_area().top(), 45); });
  keys({"end", "right"});
  display.push_action([&] {
    // The text has 80 lines and the link's line, so the last top line is 81 - 23 = 58.
    EXPECT_EQ(window().text_area().top(), 58);
    EXPECT_EQ(window().hint(), "Page 3");  // the selected link names its topic
  });
  keys({"enter"});
  display.push_action([&] {
    EXPECT_EQ(window().current_topic(), 3);
    EXPECT_EQ(window().text_area().top(), 0);
  });
  // "Back" by the mouse.
  display.push_action([&] {
    // Clicks need screen coordinates, while rect() counts from the window's corner.
    const Box b = window().find(help_code_back)->screen_rect();
    display.push_click(b.x1 + 5, b.y1 + 5);
    display.push_action([&] {
      EXPECT_EQ(window().current_topic(), 2);
      EXPECT_EQ(window().text_area().top(), 58);
      const Box c = window().find(help_code_contents)->screen_rect();
      display.push_click(c.x1 + 5, c.y1 + 5);
      display.push_action([&] {
        EXPECT_EQ(window().current_topic(), 1);
        // Following the link stored topic 2, Back took it out again, and Contents stored it once
        // more. Contents is thus a jump that Back can undo.
        EXPECT_EQ(window().history_size(), 1);
      });
      display.push_key("esc");
    });
  });
  help(2);
}

TEST_F(HelpViewerTest, TheScrollBarMovesTheTextAndTheChosenLinkIsMarked) {
  std::string long_text;
  // Line i links to page i % 3 + 1, so the first link leads to page 2 and the second to page 3.
  for (int i = 1; i <= 40; ++i) long_text += "Line " + std::to_string(i) + " " + link("page " + std::to_string(i % 3 + 1), i % 3 + 1) + "\n";
  std::vector<TopicSpec> topics = chain(3);
  topics[0].text = long_text;
  install(help_bytes(topics));
  display.push_action([&] {
    // The cast relies on the scroll bar being the second control of the window; the kind is
    // checked right after it.
    const auto* bar = static_cast<const ScrollBar*>(window().controls()[1].get());
    ASSERT_EQ(bar->kind(), kind_scroll_bar);
    const Box down = bar->down_arrow();
    display.push_click(down.x1 + 3, down.y1 + 3);
    display.push_click(down.x1 + 3, down.y1 + 3);
    display.push_action([&] { EXPECT_EQ(window().text_area().top(), 2); });
    // A click on the track below the thumb moves a page.
    display.push_action([&] {
      const auto* b = static_cast<const ScrollBar*>(window().controls()[1].get());
      display.push_click(b->thumb().x1 + 3, b->thumb().y2 + 4);
      display.push_action([&] { EXPECT_EQ(window().text_area().top(), 40 - 23); });  // the last page
      display.push_key("home");
      display.push_key("right");
      display.push_key("right");
      display.push_action([&] {
        EXPECT_EQ(window().text_area().top(), 0);
        // Links are counted from 0: the first right selects link 0, the second link 1, which leads
        // to page 3.
        EXPECT_EQ(window().text_area().selected_link(), 1);
        EXPECT_EQ(window().hint(), "Page 3");
      });
      display.push_shot(screen_picture("help_selected_link"));
      display.push_key("esc");
    });
  });
  help(1);
}

TEST_F(HelpViewerTest, MovingOverALinkNamesItsTopicInTheHintLine) {
  install(help_bytes(chain(3)));
  display.push_action([&] {
    const auto [x, y] = window().text_area().link_point(0);
    // The window looks at the pointer when its loop finds nothing to do; a
    // click of the right button (which dialogs pass over) gives it that pass
    // before the check.
    display.push_move(x, y);
    display.push_click(x, y, platform::mouse::right);
    display.push_action([&] {
      EXPECT_EQ(window().hint(), "Page 3");
      EXPECT_EQ(window().text_area().hovered_link(), 0);
    });
    display.push_shot(screen_picture("help_hover"));
    // The page is a short one with a single link near the top, so 60 pixels further down there is
    // none.
    display.push_move(x, y + 60);
    display.push_click(x, y + 60, platform::mouse::right);
    display.push_action([&] {
      EXPECT_EQ(window().hint(), "");
      EXPECT_EQ(window().text_area().hovered_link(), -1);
    });
    display.push_key("esc");
  });
  help(2);
}

TEST_F(HelpViewerTest, WarningsOfTheLayoutComeOnceTheWindowIsUp) {
  std::vector<TopicSpec> topics = chain(2);
  topics[0].text = "Shown " + link("a", 2) + " not shown " + link("b", 2);
  // Overrides the two links that help_bytes would count, so the second one is already too many.
  topics[0].max_links = 1;
  install(help_bytes(topics));
  display.push_action([&] {
    EXPECT_EQ(messages.texts(), Strings{"Too much cross reference in help topic!"});
    EXPECT_EQ(window().text_area().layout().lines, Strings{"Shown a not shown "});
  });
  keys({"esc"});
  help(1);
}

TEST_F(HelpViewerTest, HelpIsIgnoredWhileAHelpWindowIsOpen) {
  install(help_bytes(chain(3)));
  keys({"f1"});
  display.push_action([&] {
    EXPECT_EQ(open_window_count(), 1);
    // The count covers the call help(3) below and the F1 pressed inside its window.
    EXPECT_EQ(help_request_count(), 2);  // asked for, and ignored
  });
  display.push_action([&] { help(0); });  // not even the About box
  display.push_action([&] { EXPECT_EQ(open_window_count(), 1); });
  keys({"esc"});
  help(3);
  EXPECT_EQ(open_window_count(), 0);
}

TEST_F(HelpViewerTest, TheNextWindowOpensWhereTheLastOneWasMoved) {
  install(help_bytes(chain(3)));
  display.push_press(200, 92);  // on the title bar
  display.push_move(150, 72);
  display.push_move(100, 52);
  display.push_release(100, 52);
  // The drag goes from (200, 92) to (100, 52), that is by -100 and -40, and takes the corner from
  // (115, 85) to (15, 45).
  display.push_action([&] { EXPECT_EQ(window().rect().x1, 15); EXPECT_EQ(window().rect().y1, 45); });
  keys({"esc"});
  const std::vector<std::uint8_t> before = screen_pixels();
  help(1);
  // What the window covered must come back at the place it was moved to as well as at the one it
  // opened at.
  EXPECT_TRUE(screen_pixels() == before);

  fresh_input();
  display.push_action([&] { EXPECT_EQ(window().rect().x1, 15); EXPECT_EQ(window().rect().y1, 45); });
  keys({"esc"});
  help(1);
}

TEST_F(HelpViewerTest, TheAboutBoxShowsTheVersionTheNoticeAndTheFreeMemory) {
  install(help_bytes(chain(2)));
  // An arbitrary context, set to see that the About box puts it back when it closes.
  set_help_context(7);
  display.push_action([&] {
    Window* w = top_window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title(), "ABOUT KORVALIN-PC");
    EXPECT_EQ(w->width(), 400);
    EXPECT_EQ(w->height(), 200);
    EXPECT_EQ(w->rect().x1, 120);
    EXPECT_EQ(w->rect().y1, 140);
    EXPECT_EQ(help_context(), 213);
    Strings lines;
    for (const auto& c : static_cast<Dialog*>(w)->controls())
      if (c->kind() == kind_static_text) lines.push_back(c->text());
    // One line with name, version and date, the five lines of the notice, and the free memory. The
    // amount differs between machines, so only the start and the end of that last line are
    // compared.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Korvalin-PC Version 1.0 (20261231)");
    EXPECT_EQ(lines[1], "Owner line");
    EXPECT_EQ(lines[5], "Web line");
    EXPECT_EQ(lines[6].rfind("Free memory: ", 0), 0u);
    EXPECT_EQ(lines[6].substr(lines[6].size() - 3), " MB");
  });
  // F1 in the About box opens help on its topic, which this file does not hold.
  keys({"f1"});
  display.push_action([&] { EXPECT_EQ(window().current_topic(), 1); });
  // Esc closes the help window on top, enter then the About box beneath it.
  keys({"esc", "enter"});
  help(help_about);
  EXPECT_EQ(help_context(), 7);
  EXPECT_EQ(open_window_count(), 0);
}

TEST_F(HelpViewerTest, F1InADialogOpensTheDialogsTopic) {
  std::vector<TopicSpec> topics = chain(260);
  // Index 253 is topic 254, the number given to the dialog below; the chain is made long enough to
  // hold it.
  topics[253].title = "ANALYSIS PARAMETERS";
  install(help_bytes(topics));
  Dialog d(254, 100, 100, 400, 250, "ANALYSIS PARAMETERS");
  double limit = 0.1;
  const FieldData data = FieldData::real(limit);
  d.insert(create_edit_field("Peak matching limit:", 15, 30, 280, 45, 1000, &data));
  d.insert(create_button(kind_ok_button, "", 40, 100, 120, 117, 1000));
  keys({"f1"});
  display.push_action([&] {
    EXPECT_EQ(window().current_topic(), 254);
    EXPECT_EQ(open_window_count(), 2);
  });
  keys({"esc"});
  display.push_action([&] {
    EXPECT_EQ(open_window_count(), 1);
    // Closing help must give the context back to the dialog, so that another F1 would ask for its
    // topic again.
    EXPECT_EQ(help_context(), 254);
  });
  // This second esc goes to the dialog itself, which is why run() reports it as cancelled.
  keys({"esc"});
  EXPECT_EQ(d.run(), dialog_cancelled);
}

TEST_F(HelpViewerTest, F1InAMessageBoxOpensTheMessagesPageOfTheBuiltHelpFile) {
  install_help_viewer({std::string(KORVALIN_BIN_DIR) + "/" + help_file_name, about()});
  keys({"f1"});
  display.push_action([&] {
    EXPECT_EQ(window().current_topic(), platform::message_help_topic);
    EXPECT_EQ(window().text_area().layout().lines.at(0), "Messages");
  });
  display.push_shot(screen_picture("help_messages"));
  // The first link of the page, by the mouse: its subject pages.
  click_link_then(0, [&] {
    // This number and the heading above come from the help source, so renumbering or reordering
    // its messages page calls for a change here.
    EXPECT_EQ(window().current_topic(), 350);
    display.push_shot(screen_picture("help_message_files"));
    display.push_key("esc");
    // Esc has closed the help window, so enter reaches the message box and gives the mb_ok
    // expected below.
    display.push_key("enter");
  });
  EXPECT_EQ(message_box("ERROR", "No energy calibration!", mb_style_ok), mb_ok);
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(HelpViewerTest, PicturesOfPagesOfTheBuiltHelpFile) {
  install_help_viewer({std::string(KORVALIN_BIN_DIR) + "/" + help_file_name, about()});
  for (int topic : {300, 11, 310, 313, 306, 52, 19, 154, 254}) {
    SCOPED_TRACE(topic);
    fresh_input();
    display.push_action([&] {
      EXPECT_EQ(window().current_topic(), topic);
      // Every page starts with its heading.
      ASSERT_FALSE(window().text_area().layout().lines.empty());
      EXPECT_FALSE(window().text_area().layout().highlights.empty());
      // A page's heading is recognised by its highlight, which must stand on the first line.
      EXPECT_EQ(window().text_area().layout().highlights[0].line, 0);
    });
    display.push_shot(screen_picture("help_topic_" + std::to_string(topic)));
    keys({"esc"});
    help(topic);
  }
  EXPECT_TRUE(messages.texts().empty());
}

}  // namespace
}  // namespace ui_test
