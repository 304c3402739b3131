// The file dialog on real directories, driven by queued keys and clicks.
#include "ui/file_dialog.h"

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <set>

#include "model/spectrum.h"
#include "platform/paths.h"
#include "platform/png_writer.h"
#include "platform/report_message.h"
#include "support/temp_dir.h"
#include "ui/list_box.h"
#include "ui/message_box.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// Column of the first "*." of the first entry.
std::size_t entries_pattern_column(const ui::GSheet& entries) { return entries.get(0).find("*."); }

using namespace ui;
using testing_support::read_file;

// A directory with spectra, log books, a text file, subdirectories and a hidden file.
class FileDialogTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A dialog that ends with OK changes the current directory of the whole process, so the old
    // one is kept here for TearDown to go back to.
    here_ = platform::current_directory();
    root_ = dir_.path().string();
    // The names mix upper and lower case and include hidden ones on purpose: the tests rely on how
    // the lists match, order and leave out these entries.
    std::filesystem::create_directories(dir_.path() / "spectra");
    std::filesystem::create_directories(dir_.path() / "Calib");
    std::filesystem::create_directories(dir_.path() / ".hidden_dir");
    dir_.write("RUN001.SPE", "spectrum one");
    dir_.write("run002.spe", "spectrum two");
    dir_.write("beach.LOG", "log book");
    dir_.write("eval.log", "another log");
    dir_.write("notes.txt", "notes");
    dir_.write(".secret.spe", "hidden");
    dir_.write("spectra/inner.spe", "inner");
  }
  void TearDown() override {
    // The process must leave the temporary directory before it is deleted. `dir_` is a member and
    // goes after TearDown, so this is early enough.
    platform::change_directory(here_);
    UiTest::TearDown();
  }
  // The running file dialog (call inside an action).
  static FileDialog* fd() { return dynamic_cast<FileDialog*>(top_window()); }
  // As an argument of the dialogs, in("*.spe") gives the starting directory and the mask in one
  // string.
  std::string in(const std::string& name) const { return root_ + "/" + name; }
  // Screen point of line `i` of a list.
  static std::pair<int, int> line_point(const ListBox* l, int i) {
    // The line must be in the visible part of the list. The row is counted from the first visible
    // line, so for a line scrolled out of view the point would be outside.
    return {l->text_area().x1 + 20, l->text_area().y1 + 2 + (i - l->first_visible_line()) * EditField::line_pixels + 4};
  }

  testing_support::TempDir dir_;
  std::string root_, here_;
};

TEST_F(FileDialogTest, ListsTheRootThePathComponentsAndTheSubdirectories) {
  std::string path;
  display.push_action([&] {
    ASSERT_NE(fd(), nullptr);
    // The root, then one line per component of the directory, each one blank further in.
    std::vector<std::string> expected{"/"};
    std::vector<std::string> parts;
    // The path is cut at its slashes, starting behind the first one. For "/tmp/abc", i = 1 finds
    // the slash at 4 and takes "tmp"; i = 5 finds none, so j becomes the length 8 and "abc" is
    // taken; i = 9 ends the loop.
    for (std::size_t i = 1, j; i < root_.size(); i = j + 1) {
      j = root_.find('/', i);
      if (j == std::string::npos) j = root_.size();
      parts.push_back(root_.substr(i, j - i));
    }
    for (std::size_t i = 0; i < parts.size(); ++i) expected.push_back(std::string(i + 1, ' ') + parts[i]);
    // Subdirectories stand one blank further in than the current directory. ".hidden_dir" has no
    // line here, just as ".secret.spe" has none in the file list.
    const std::string sub(parts.size() + 1, ' ');
    expected.push_back(sub + "Calib");
    expected.push_back(sub + "spectra");
    EXPECT_EQ(fd()->directory_list()->items().items(), expected);
    EXPECT_EQ(fd()->directory_list()->selected(), static_cast<int>(parts.size())) << "the current directory";
    // The targets run parallel to the lines and hold full paths, so the dialog need not put a path
    // together again from the indented names.
    EXPECT_EQ(fd()->directory_targets().back(), in("spectra"));
    EXPECT_EQ(fd()->file_list()->items().items(), (std::vector<std::string>{"RUN001.SPE", "run002.spe"}))
        << "the mask matches without regard to case; hidden files stay hidden";
    EXPECT_EQ(fd()->name_field()->content(), "*.spe");
  });
  keys({"esc"});
  EXPECT_EQ(open_file_dialog("", path, in("*.spe"), 7), 1);
}

TEST_F(FileDialogTest, CancelEmptiesThePathAndSetsTheLastResult27) {
  // A path from an earlier choice does not survive Cancel. A caller that wants to go on with its
  // old file needs a copy of its own.
  std::string path = "/old/path.spe";
  keys({"esc"});
  EXPECT_EQ(open_file_dialog("", path, in("*.spe"), 7), 1);
  EXPECT_EQ(path, "");
  EXPECT_EQ(file_dialog_last_result(), last_result_cancelled);
  EXPECT_EQ(platform::current_directory(), here_) << "browsing does not change the current directory";
}

TEST_F(FileDialogTest, AWildcardNameWithEnterListsAgainInsteadOfClosing) {
  std::string path;
  // The name field has the focus at the start and its mask is selected, so the typed text replaces
  // the mask.
  type("*.LOG");
  keys({"enter"});
  display.push_action([&] {
    ASSERT_NE(fd(), nullptr);
    EXPECT_FALSE(fd()->closing());
    EXPECT_EQ(fd()->mask(), "*.LOG");
    EXPECT_EQ(fd()->file_list()->items().items(), (std::vector<std::string>{"beach.LOG", "eval.log"}));
  });
  // A mask with a directory part goes there too.
  type("spectra/*.spe");
  keys({"enter"});
  display.push_action([&] {
    EXPECT_EQ(fd()->directory(), in("spectra"));
    EXPECT_EQ(fd()->file_list()->items().items(), std::vector<std::string>{"inner.spe"});
  });
  // The directory does not exist: the user gets a message and the dialog stays open, which is why
  // an Esc must follow to end it.
  type("nowhere/*.spe");
  keys({"enter"});
  // Queuing keys runs nothing yet. The messages come inside open_file_dialog(), so it is enough
  // that the recorder exists by then.
  platform::MessageRecorder rec;
  keys({"esc"});
  EXPECT_EQ(open_file_dialog("", path, in("*.spe"), 7), 1);
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"Directory not exists!"});
}

TEST_F(FileDialogTest, OkGivesTheFullPathResult13AndTheFilesDirectory) {
  std::string path;
  type("run002");  // the mask's extension is added
  keys({"enter"});
  // The result 0 means that a file was chosen and 1 that the dialog was cancelled. "run002" has no
  // extension, so the mask "*.spe" makes it "run002.spe".
  EXPECT_EQ(open_file_dialog("SELECT SPECTRUM", path, in("*.spe"), 7), 0);
  EXPECT_EQ(path, in("run002.spe"));
  EXPECT_EQ(file_dialog_last_result(), last_result_ok);
  EXPECT_EQ(file_dialog_last_mask(), "*.spe");
  // Unlike Cancel, OK makes the directory of the file the current one.
  EXPECT_EQ(platform::current_directory(), root_);
  // The next dialog without a default starts with the last mask in the current directory.
  fresh_input();
  display.push_action([&] {
    EXPECT_EQ(fd()->mask(), "*.spe");
    EXPECT_EQ(fd()->directory(), root_);
    EXPECT_EQ(fd()->title(), "Open file");
  });
  keys({"esc"});
  // With an empty default the dialog takes its mask from the last one used and its directory from
  // the current one, both set by the first dialog. Without a title it shows "Open file".
  open_file_dialog("", path, "", 7);
}

TEST_F(FileDialogTest, ChoosingAFileFillsTheNameAndADoubleClickAccepts) {
  std::string path;
  // The place of a line on the screen is known once the dialog is open, so the clicks are worked
  // out and queued from inside this action.
  display.push_action([&] {
    auto [x, y] = line_point(fd()->file_list(), 1);
    display.push_click(x, y);
    display.push_action([&] {
      EXPECT_EQ(fd()->name_field()->content(), "run002.spe");
      const std::string details = fd()->details_line()->content();
      // The 12 is the length of "spectrum two", the content of this file.
      EXPECT_NE(details.find("12 bytes run002.spe"), std::string::npos) << details;
    });
    display.push_wait(1000);
    auto [x0, y0] = line_point(fd()->file_list(), 0);
    display.push_click(x0, y0);
    display.push_click(x0, y0);
  });
  EXPECT_EQ(open_file_dialog("", path, in("*.spe"), 7), 0);
  EXPECT_EQ(path, in("RUN001.SPE"));
}

TEST_F(FileDialogTest, TypingSelectsTheFileThatSharesTheLongestBeginning) {
  std::string path;
  // "run0" begins both names, and the first of them is selected. With "run002" the second name
  // shares six characters and the first only five, so the selection moves on.
  type("run0");
  display.push_action([&] { EXPECT_EQ(fd()->file_list()->selected_text(), "RUN001.SPE"); });
  type("02");
  display.push_action([&] { EXPECT_EQ(fd()->file_list()->selected_text(), "run002.spe"); });
  keys({"esc"});
  open_file_dialog("", path, in("*.spe"), 7);
}

TEST_F(FileDialogTest, DoubleClicksAndEnterOnTheDirectoryListChangeDirectory) {
  std::string path;
  display.push_action([&] {
    const ListBox* dirs = fd()->directory_list();
    // The subdirectories come last in the list and "spectra" is the last of them, so it is found
    // without knowing how deep the temporary directory lies.
    const int spectra = dirs->count() - 1;
    auto [x, y] = line_point(dirs, spectra);
    display.push_click(x, y);
    display.push_click(x, y);
    display.push_action([&] {
      EXPECT_EQ(fd()->directory(), in("spectra"));
      EXPECT_EQ(fd()->file_list()->items().items(), std::vector<std::string>{"inner.spe"});
      // The line above the current one goes up: with the keyboard this time (the
      // list has the focus since the click).
      display.push_key("up");
      // After the change "spectra" is the current line and its parent stands directly above it, so
      // one Up and Enter go back to the root of the test.
      display.push_key("enter");
      display.push_action([&] {
        EXPECT_EQ(fd()->directory(), root_);
        EXPECT_FALSE(fd()->closing());
        // The root line goes to "/".
        display.push_key("home");
        display.push_key("enter");
        display.push_action([&] {
          EXPECT_EQ(fd()->directory(), "/");
          EXPECT_EQ(fd()->directory_list()->line(0), "/");
          display.push_key("esc");
        });
      });
    });
  });
  open_file_dialog("", path, in("*.spe"), 7);
  // The dialog ended in "/", but it was cancelled, so the process is still where it was before.
  EXPECT_EQ(platform::current_directory(), here_);
}

TEST_F(FileDialogTest, TypingADirectoryNameGoesIntoIt) {
  std::string path;
  type("spectra");
  keys({"enter"});
  display.push_action([&] {
    EXPECT_EQ(fd()->directory(), in("spectra"));
    // A directory name is no choice of a file: the dialog goes there, and the name field shows the
    // mask again, ready for the next name.
    EXPECT_EQ(fd()->name_field()->content(), "*.spe");
  });
  keys({"esc"});
  open_file_dialog("", path, in("*.spe"), 7);
}

TEST_F(FileDialogTest, OpenModeRefusesMissingFilesAndDirectories) {
  std::string path;
  platform::MessageRecorder rec;
  type("absent.spe");
  keys({"enter"});
  type("nodir/x.spe");
  keys({"enter"});
  display.push_action([&] { EXPECT_FALSE(fd()->closing()); });
  keys({"esc"});
  EXPECT_EQ(open_file_dialog("", path, in("*.spe"), 7), 1);
  // For "nodir/x.spe" the message is about the directory, although the file is missing as well.
  EXPECT_EQ(rec.texts(), (std::vector<std::string>{"File not found!", "Directory not exists!"}));
  for (const auto& m : rec.messages()) EXPECT_EQ(m.kind, platform::message_error);
}

TEST_F(FileDialogTest, SavingANewFileProvesTheDirectoryWritableAndLeavesNothing) {
  std::string path;
  type("fresh");
  keys({"enter"});
  EXPECT_EQ(save_file_dialog("", path, in("*.spe"), 7), 0);
  EXPECT_EQ(path, in("fresh.spe"));
  // To find out whether the directory can be written, a file of this name is created and removed
  // again. The caller gets a path at which nothing exists yet.
  EXPECT_FALSE(std::filesystem::exists(path)) << "the test file is deleted again";
  // A directory where nothing can be created.
  platform::MessageRecorder rec;
  // Not even root can create a file in /proc, so this works whichever user runs the tests.
  type("/proc/korvalin-test.spe");
  keys({"enter", "esc"});
  EXPECT_EQ(save_file_dialog("", path, in("*.spe"), 7), 1);
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"Cannot create file!\n(maybe directory is read-only)"});
}

TEST_F(FileDialogTest, SavingOverAFileWithTheAskBitKeepsTheOldContentInTheBackup) {
  // A backup from an earlier save is already there. It has to give way to the content that is
  // being replaced now.
  dir_.write("RUN001.BAK", "an older backup");
  std::string path;
  std::string question;
  type("RUN001.SPE");
  keys({"enter"});
  // By now the question stands on top of the file dialog, so top_window() is the message box and
  // fd() would give null.
  display.push_action([&] {
    auto* box = dynamic_cast<MessageBox*>(top_window());
    ASSERT_NE(box, nullptr);
    question = box->lines()[0] + "\n" + box->lines()[1];
  });
  keys({"y"});
  EXPECT_EQ(save_file_dialog("", path, in("*.spe"), 7, file_option::ask_overwrite), 0);
  EXPECT_EQ(question, "File '" + in("RUN001.SPE") + "'\nalready exists. Overwrite it?");
  EXPECT_EQ(path, in("RUN001.SPE"));
  // The old file is renamed and not copied: its content is in the backup, and the name itself is
  // free when the dialog returns.
  EXPECT_EQ(read_file(in("RUN001.BAK")), "spectrum one");
  EXPECT_FALSE(std::filesystem::exists(in("RUN001.SPE"))) << "moved away for the caller to write anew";
  EXPECT_EQ(file_dialog_last_result(), last_result_ok);
}

TEST_F(FileDialogTest, AnsweringNoKeepsTheDialogAndTheFile) {
  std::string path;
  type("RUN001.SPE");
  // "n" answers the question and leads back to the file dialog, which is still open. The Esc
  // further down is what ends it.
  keys({"enter", "n"});
  display.push_action([&] { EXPECT_FALSE(fd()->closing()); });
  keys({"esc"});
  EXPECT_EQ(save_file_dialog("", path, in("*.spe"), 7, file_option::ask_overwrite), 1);
  EXPECT_EQ(read_file(in("RUN001.SPE")), "spectrum one");
  EXPECT_FALSE(std::filesystem::exists(in("RUN001.BAK")));
}

TEST_F(FileDialogTest, WithoutTheAskBitAnExistingFileIsTakenAsItIs) {
  std::string path;
  type("RUN001.SPE");
  keys({"enter"});
  // Without the option nothing is asked and nothing is moved, so the old content is still in place
  // when the caller gets the path.
  EXPECT_EQ(save_file_dialog("", path, in("*.spe"), 7), 0);
  EXPECT_EQ(read_file(in("RUN001.SPE")), "spectrum one");
  EXPECT_FALSE(std::filesystem::exists(in("RUN001.BAK")));
}

TEST_F(FileDialogTest, AReadOnlyFileIsRefusedForSaving) {
  // Root may write any file of its own; a read-only system attribute it cannot.
  const bool root = geteuid() == 0;
  const std::string target = root ? "/sys/devices/system/cpu/online" : in("locked.spe");
  if (root) {
    // The mode "r+b" neither creates nor empties a file, so trying it does no harm. If it
    // succeeds, or if the file does not exist, this machine has no file that root is refused, and
    // the test is skipped.
    std::FILE* f = std::fopen(target.c_str(), "r+b");
    if (f != nullptr || !platform::file_exists(target)) {
      if (f != nullptr) std::fclose(f);
      GTEST_SKIP() << "no read-only file for root on this machine";
    }
  } else {
    dir_.write("locked.spe", "keep me");
    // The file must be written before its write permission is taken away.
    chmod(target.c_str(), 0444);
  }
  platform::MessageRecorder rec;
  std::string path;
  type(target);
  keys({"enter", "esc"});
  EXPECT_EQ(save_file_dialog("", path, in("*.*"), 7, file_option::ask_overwrite), 1);
  // The option to ask is set, but the refusal comes first: there is one message and no question
  // about overwriting.
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"File is read-only type!"});
}

TEST_F(FileDialogTest, ChoosingAFileKindChangesTheMaskAndAsksBeforeOverwriting) {
  // An entry is the extension, a blank and the description. The dialog makes the mask from the
  // first part, so the second kind gives "*.LOG".
  GSheet kinds;
  kinds.append("SPE Sampo90 spectrum");
  kinds.append("LOG Fit log book");
  std::string path;
  int chosen = -1;
  keys({"tab", "down"});  // the kind drop-down takes the next kind
  display.push_action([&] {
    EXPECT_EQ(fd()->mask(), "*.LOG");
    // The name field follows the new mask because it still showed the old one.
    EXPECT_EQ(fd()->name_field()->content(), "*.LOG") << "the field showed the mask";
    EXPECT_EQ(fd()->file_list()->items().items(), (std::vector<std::string>{"beach.LOG", "eval.log"}));
  });
  keys({"shift+tab"});
  type("eval.log");
  // After a change of kind an existing file is not taken without asking.
  keys({"enter"});
  display.push_action([&] { EXPECT_NE(dynamic_cast<MessageBox*>(top_window()), nullptr); });
  keys({"y"});
  // The options are 0, so the question seen above comes from the change of kind alone. `chosen`
  // receives the index of the kind selected at the end.
  EXPECT_EQ(save_file_dialog("", path, in("*.spe"), 7, 0, &kinds, 0, &chosen), 0);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(path, in("eval.log"));
  // The backup's name has .BAK in place of the old extension, so "eval.log" becomes "eval.BAK".
  EXPECT_EQ(read_file(in("eval.BAK")), "another log");
}

TEST_F(FileDialogTest, NewTakesTheKindsExtensionAndMakesTheResultOne) {
  GSheet kinds;
  kinds.append("LOG Fit log book");
  std::string path;
  display.push_action([&] {
    // The button exists when the dialog was given usable kinds, so the lookup is also a check that
    // they were taken.
    Control* button = fd()->find(fd_new);
    ASSERT_NE(button, nullptr);
    const Box b = button->screen_rect();
    display.push_click((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2);
    display.push_action([&] {
      EXPECT_EQ(fd()->mask(), "*.LOG");
      EXPECT_TRUE(fd()->second_mark());
      display.push_key("tab");  // from "New" round to the name field
      // The name is typed without an extension. It must get .LOG from the kind, not the .spe the
      // dialog was opened with.
      display.push_text("newbook");
      display.push_key("enter");
    });
  });
  EXPECT_EQ(save_file_dialog("", path, in("*.spe"), 7, 0, &kinds, 0, nullptr), 0);
  EXPECT_EQ(path, in("newbook.LOG"));
  // The caller can tell a new file from an ordinary choice by this result. The return value is 0
  // in both cases.
  EXPECT_EQ(file_dialog_last_result(), last_result_ok_new);
}

TEST_F(FileDialogTest, KindsAreUsedOnlyWhenEveryEntryHasTheBlank) {
  GSheet kinds;
  kinds.append("SPE Sampo90 spectrum");
  // There is no blank to divide this entry into extension and description. One such entry turns
  // off the kinds as a whole, so neither the drop-down nor the "New" button is made.
  kinds.append("BROKEN");
  std::string path;
  display.push_action([&] {
    EXPECT_FALSE(fd()->has_kinds());
    EXPECT_EQ(fd()->find(fd_new), nullptr);
    EXPECT_EQ(fd()->find(fd_kinds), nullptr);
  });
  keys({"esc"});
  open_file_dialog("", path, in("*.spe"), 7, 0, &kinds, 0, nullptr);
}

// The list matches names without regard to case; so does the check of a typed
// name: a name in another case means the listed file.
TEST_F(FileDialogTest, TypedNamesMeanTheListedFileWhateverTheCase) {
  // The last row shows that the mask does not limit the search: "beach.LOG" is not listed under
  // "*.spe", but its typed name still finds it.
  struct Case {
    const char* typed;
    const char* chosen;
  };
  const Case cases[] = {
      {"run001.spe", "RUN001.SPE"},
      {"RUN002.SPE", "run002.spe"},
      {"Run001", "RUN001.SPE"},  // the mask's extension completes it
      {"BEACH.log", "beach.LOG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Every round runs a complete dialog, so it starts with fresh input and with a recorder and a
    // path of its own.
    fresh_input();
    platform::MessageRecorder rec;
    std::string path;
    type(c.typed);
    keys({"enter"});
    EXPECT_EQ(open_file_dialog("", path, in("*.spe"), 7), 0);
    EXPECT_EQ(path, in(c.chosen));
    EXPECT_TRUE(rec.texts().empty());
  }
}

// File/Write proposes the spectrum's name with a lower-case extension: beside a
// file of the same name in upper case that is the same file, which is asked
// about and kept as the backup, and no second file appears.
TEST_F(FileDialogTest, SavingUnderANameInAnotherCaseAsksAboutTheListedFile) {
  std::string path, question;
  // Nothing is typed: the default "RUN001.spe" is a plain name without a wildcard, so Enter takes
  // it as the choice.
  keys({"enter"});
  display.push_action([&] {
    auto* box = dynamic_cast<MessageBox*>(top_window());
    ASSERT_NE(box, nullptr);
    question = box->lines()[0] + "\n" + box->lines()[1];
  });
  keys({"y"});
  EXPECT_EQ(save_file_dialog("", path, in("RUN001.spe"), 7, file_option::ask_overwrite), 0);
  EXPECT_EQ(question, "File '" + in("RUN001.SPE") + "'\nalready exists. Overwrite it?");
  // The caller gets the spelling found on disk. With the proposed one, a file system that respects
  // case would end up with two files.
  EXPECT_EQ(path, in("RUN001.SPE"));
  EXPECT_EQ(read_file(in("RUN001.BAK")), "spectrum one");
  EXPECT_FALSE(std::filesystem::exists(in("RUN001.spe")));
}

// A field whose content is replaced shows the new content from its start: after
// a long path with a mask the name field shows the mask, not an empty stretch.
TEST_F(FileDialogTest, ReplacedContentIsShownFromItsStart) {
  std::string path;
  type("spectra/../spectra/../spectra/*.spe");
  keys({"enter"});
  display.push_action([&] {
    const EditField* name = fd()->name_field();
    EXPECT_EQ(name->content(), "*.spe");
    EXPECT_EQ(name->first_visible_column(), 0);
    EXPECT_EQ(fd()->directory(), in("spectra"));
    platform::write_png(screen_picture("file_dialog_after_mask_path"), platform::screen());
  });
  keys({"esc"});
  EXPECT_EQ(open_file_dialog("", path, in("*.spe"), 7), 1);
}

// The details line is read-only and starts with the day: however long the name
// it shows the date and the size, from its first column.
TEST_F(FileDialogTest, DetailsLineIsShownFromItsStart) {
  const std::string long_name = "eu152_calibration_of_the_new_detector.spe";
  const std::string file = dir_.write(long_name, "x");
  // The line shows local time, and this test leaves the time zone as it is. Noon UTC is still the
  // 31st in every zone less than twelve hours away.
  const std::time_t when = 1798718400;  // 31 Dec 2026 12:00 UTC
  const utimbuf times{when, when};
  ASSERT_EQ(utime(file.c_str(), &times), 0);
  std::string path;
  // Typing the beginning of the name selects the file in the list, and that fills the details
  // line.
  type("eu152");
  display.push_action([&] {
    const EditField* details = fd()->details_line();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->content(), file_details_line(file));
    EXPECT_EQ(details->content().substr(0, 2), "31");
    EXPECT_EQ(details->first_visible_column(), 0);
    platform::write_png(screen_picture("file_dialog_details"), platform::screen());
  });
  keys({"esc"});
  EXPECT_EQ(open_file_dialog("", path, in("*.spe"), 7), 1);
}

// The file-kind drop-down shows each kind's whole pattern: a description too
// long for the field is cut, never the extension (CHN and CNF stay apart).
TEST_F(FileDialogTest, FileKindEntriesKeepTheirWholePattern) {
  GSheet kinds;
  // The entries come from the program's own table of spectrum types, so a type added there is
  // checked here as well.
  for (const model::SpectrumType& t : model::spectrum_types()) kinds.append(t.dialog_entry);
  std::string path;
  bool pictured = false;
  // The Tab puts the focus on the kind drop-down, which the Space below needs to open the list.
  keys({"tab"});
  display.push_action([&] {
    auto* drop = dynamic_cast<DropDown*>(fd()->find(fd_kinds));
    ASSERT_NE(drop, nullptr);
    const int columns = drop->text_columns();
    std::set<std::string> patterns;
    for (int i = 0; i < kinds.count(); ++i) {
      const std::string entry = drop->entries().get(i);
      const std::string ext = kinds.get(i).substr(0, 3);
      SCOPED_TRACE(entry);
      EXPECT_LE(static_cast<int>(entry.size()), columns);
      // This has to stop the action: on a shorter entry size() - 6 would wrap around to a huge
      // number and substr() would throw.
      ASSERT_GE(entry.size(), 6u);
      // The last six characters are a blank, "*." and three letters. They must be whole even where
      // the description was cut.
      EXPECT_EQ(entry.substr(entry.size() - 6), " *." + ext);
      EXPECT_EQ(entry.find("*."), entries_pattern_column(drop->entries())) << "the patterns line up";
      patterns.insert(entry.substr(entry.size() - 5));
    }
    // A set counts a value as 0 or 1, so the sum is 2 when both patterns are there and differ.
    EXPECT_EQ(patterns.count("*.CHN") + patterns.count("*.CNF"), 2u);
    display.push_key("space");  // open the list to look at it
    display.push_action([&] {
      pictured = true;
      platform::write_png(screen_picture("file_dialog_kinds_open"), platform::screen());
      // The first Esc closes the open list and the second one the dialog.
      display.push_key("esc");
      display.push_key("esc");
    });
  });
  EXPECT_EQ(open_file_dialog("", path, in("*.CHN"), 7, 0, &kinds, model::type_ortec, nullptr), 1);
  // The flag is set in the innermost action. It shows that the drop-down really opened and that
  // the queued steps ran to the end.
  EXPECT_TRUE(pictured);
}

TEST(FileKindEntries, DescriptionsShareAWidthAndAreCutBeforeThePattern) {
  const std::vector<FileKind> kinds = {{"CHN", "Ortec spectrum   "}, {"CNF", "Genie-PC spectrum"}, {"ASC", "ASCII"}};
  EXPECT_EQ(kind_entries(kinds, 40).items(),
            (std::vector<std::string>{"Ortec spectrum    *.CHN", "Genie-PC spectrum *.CNF", "ASCII             *.ASC"}));
  // The pattern and the blank before it take 6 of the 21 columns, which leaves 15 for the
  // description: "Genie-PC spectrum" is cut to "Genie-PC spectr" and "ASCII" is filled up with
  // blanks. With 40 columns nothing is cut, and the longest description, 17 characters, sets the
  // width.
  EXPECT_EQ(kind_entries(kinds, 21).items(),
            (std::vector<std::string>{"Ortec spectrum  *.CHN", "Genie-PC spectr *.CNF", "ASCII           *.ASC"}));
}

TEST(FileDetails, TheLineGivesDateTimeSizeAndName) {
  testing_support::TempDir dir;
  const char* tz = std::getenv("TZ");
  // The value is copied because setenv() may change or release the text that getenv() pointed to.
  // After that `tz` serves only to tell whether the variable was set at all.
  const std::string old_tz = tz != nullptr ? tz : "";
  setenv("TZ", "UTC", 1);
  // The C library takes over a changed TZ at this call, so it follows both the change here and the
  // restoring at the end.
  tzset();
  // The first number of each time is midnight UTC and the rest adds hours and minutes: 9 * 3600 +
  // 5 * 60 gives 09:05. The size is right-aligned, and "byte" gets an extra blank so that the
  // names start in the same column.
  struct Case {
    std::string name;
    std::size_t size;
    std::time_t when;
    const char* expected;
  } cases[] = {
      {"ONE.SPE", 1, 1704067200 + 9 * 3600 + 5 * 60, " 1 Jan 2024 09:05        1 byte  ONE.SPE"},
      {"big.log", 1234567, 1735603200 + 23 * 3600 + 59 * 60, "31 Dec 2024 23:59  1234567 bytes big.log"},
      {"empty.txt", 0, 1718409600, "15 Jun 2024 00:00        0 bytes empty.txt"},
  };
  for (const Case& c : cases) {
    const std::string p = dir.write(c.name, std::string(c.size, 'x'));
    // Access and modification time are set to the same moment, so the expected line does not
    // depend on when the test runs.
    utimbuf t{c.when, c.when};
    ASSERT_EQ(utime(p.c_str(), &t), 0);
    EXPECT_EQ(file_details_line(p), c.expected);
  }
  EXPECT_EQ(file_details_line(dir.file("none")), "");
  // The environment belongs to the whole process, so later tests must find TZ as it was, and unset
  // if it was unset. An empty string would not be the same as no variable.
  if (tz != nullptr) {
    setenv("TZ", old_tz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace ui_test
