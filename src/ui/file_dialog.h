// The file dialog: one dialog for choosing a file to open and a name to save
// under. It lists the directories from the root "/" down to the current one and
// its subdirectories, the files that match a mask (without regard to case),
// the details of the selected file and, when the caller gives file kinds, a
// drop-down of kinds and a "New" button. Before it closes it checks the chosen
// name; in save mode it can keep the old file as a backup with extension ".BAK".
//
// The directory the dialog browses is its own; only a chosen file makes its
// directory the program's current directory.
#pragma once

#include <string>
#include <vector>

#include "ui/dialog.h"
#include "ui/gsheet.h"
#include "ui/list_box.h"

namespace ui {

// Option bits.
namespace file_option {
constexpr int save = 0x01;            // save mode (save_file_dialog always sets it)
constexpr int kept_1 = 0x02;          // kept with the dialog, no effect
constexpr int kept_2 = 0x04;          // kept with the dialog, no effect
constexpr int ask_overwrite = 0x10;   // ask before overwriting an existing file
}  // namespace file_option

// Control codes.
enum FileDialogCode : int {
  fd_ok = 100,
  fd_cancel = 101,
  fd_new = 102,
  fd_files = 300,
  fd_directories = 310,
  fd_details = 400,
  fd_kinds = 500,
};

// The shared last-dialog-result value.
constexpr int last_result_cancelled = 27;  // the dialog was cancelled
constexpr int last_result_ok = 13;         // a file was chosen
constexpr int last_result_ok_new = 1;      // a file was chosen after "New" was pressed

constexpr int file_name_max = 200;  // characters of the name field

// "%2u %s %4u %02u:%02u %8lu byte%c %s": day, month "Jan".."Dec", year, hour,
// minute, size, "s" unless the size is 1, name. Empty when the file cannot be read.
std::string file_details_line(const std::string& path);

// A file kind: its extension and description ("CHN" and "Ortec spectrum").
struct FileKind {
  std::string extension, description;
};

// The entries of the file-kind drop-down, "%s *.%s" (description, extension),
// for a field of `columns` characters: the descriptions without trailing blanks,
// padded to one width so that the patterns line up, and cut where the field
// would otherwise cut the pattern.
GSheet kind_entries(const std::vector<FileKind>& kinds, int columns);

class FileDialog : public Dialog {
 public:
  // `kinds`: entries "EXT description" (used only when every entry has the blank).
  FileDialog(const std::string& title, const std::string& default_mask, int help_topic, int options,
             const GSheet* kinds, int initial_kind);

  // --- state, for callers and tests ---
  const std::string& directory() const { return dir_; }
  const std::string& mask() const { return mask_; }
  int kind() const { return kind_; }
  bool has_kinds() const { return !kinds_.empty(); }
  bool second_mark() const { return second_mark_; }
  const std::string& chosen_path() const { return chosen_; }
  int options() const { return options_; }
  EditField* name_field() const { return name_; }
  ListBox* file_list() const { return files_; }
  ListBox* directory_list() const { return dirs_; }
  EditField* details_line() const { return details_; }
  // The directory each line of the directory list stands for.
  const std::vector<std::string>& directory_targets() const { return targets_; }

  // Re-reads the directory with the mask and fills both lists.
  void list();
  // Goes into `dir` and lists it; false (and a message) when it cannot be read.
  bool enter_directory(const std::string& dir);

 protected:
  bool command(Control& control, Notice what) override;
  bool close_query(int result) override;

 private:
  using Kind = FileKind;
  // The name field's text checked as the acceptance rules say; true when the dialog may close.
  bool accept_name();
  void apply_kind();
  void select_by_prefix();
  void show_details();
  std::string default_extension() const;

  int options_;
  int help_topic_;
  bool save_;
  std::string dir_;
  std::string mask_;
  std::vector<Kind> kinds_;
  int kind_ = 0;
  bool kind_changed_ = false;
  bool second_mark_ = false;
  std::string chosen_;
  std::vector<std::string> targets_;
  EditField* name_ = nullptr;
  ListBox* files_ = nullptr;
  ListBox* dirs_ = nullptr;
  EditField* details_ = nullptr;
  DropDown* kind_list_ = nullptr;
};

// The two calls. Result 0 accepted (the full path in `path`, the current
// directory that of the file), 1 cancelled (`path` emptied). The last-dialog
// result becomes 27 after Cancel, 13 after OK, 1 after OK following "New".
// An empty `default_mask` takes the mask of the last accepted dialog.
int open_file_dialog(const std::string& title, std::string& path, const std::string& default_mask, int help_topic,
                     int options = 0, const GSheet* kinds = nullptr, int initial_kind = 0,
                     int* chosen_kind = nullptr);
int save_file_dialog(const std::string& title, std::string& path, const std::string& default_mask, int help_topic,
                     int options = 0, const GSheet* kinds = nullptr, int initial_kind = 0,
                     int* chosen_kind = nullptr);

int file_dialog_last_result();
const std::string& file_dialog_last_mask();
void reset_file_dialog_state();

}  // namespace ui
