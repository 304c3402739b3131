/*
 * Runs a modal dialog that picks a file path to open or to save. The constructor works out a
 * directory and a mask and builds the controls; list() then fills the directory and file lists,
 * and is run again whenever either of the two changes. command() turns list, button and typing
 * notices into such changes, and close_query() lets an accepted result through only after
 * accept_name() has resolved the typed name and tested the file. The two entry functions share one
 * runner, which copies the outcome to the caller and keeps the last result and mask for the next
 * dialog.
 */
#include "ui/file_dialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/input.h"
#include "platform/paths.h"
#include "platform/report_message.h"
#include "platform/text_lines.h"
#include "ui/builders.h"
#include "ui/message_box.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

// Shared by open and save dialogs. Every finished dialog sets last_result, but only an accepted
// one replaces last_mask, so cancelling doesn't disturb the mask offered next time.
struct FileDialogState {
  int last_result = 0;
  std::string last_mask;
};

// A function-local static is built on first use, so callers don't depend on the initialisation
// order of other globals.
FileDialogState& g() {
  static FileDialogState state;
  return state;
}

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

std::string lower(std::string s) {
  // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
  // for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Alphabetical without regard to case; names equal but for case in byte order.
bool name_less(const std::string& a, const std::string& b) {
  const std::string la = lower(a), lb = lower(b);
  // The byte-order tie-break gives "A.txt" and "a.txt" a fixed order, so neither the list nor the
  // choice in listed_file() depends on the order in which the directory is read.
  return la != lb ? la < lb : a < b;
}

// True for whatever stat() can reach, directories and devices included. It follows symbolic links,
// so a link with no target counts as absent.
bool exists_at_all(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0;
}

void report(const std::string& text) { platform::report_message(platform::message_error, text); }

// The file the list would show for `full`: the list matches names without
// regard to case, so a name typed in another case means the listed file. The
// exact name when it exists; else the first entry of its directory, in list
// order, whose name differs only in case; else `full` itself (a new name).
std::string listed_file(const std::string& full) {
  if (exists_at_all(full)) return full;
  const std::string dir = platform::directory_of(full);
  const std::string wanted = lower(platform::file_name_of(full));
  std::vector<std::string> same;
  std::error_code ec;
  // With the error_code forms an unreadable directory ends the loop instead of throwing, and the
  // name is then treated like a new one.
  for (fs::directory_iterator it(dir.empty() ? std::string(".") : dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (lower(name) == wanted) same.push_back(name);
  }
  if (same.empty()) return full;
  std::sort(same.begin(), same.end(), name_less);
  return platform::append_slash(dir) + same.front();
}

// Number of leading characters two names share, without regard to case.
std::size_t shared_start(const std::string& a, const std::string& b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() &&
         std::tolower(static_cast<unsigned char>(a[n])) == std::tolower(static_cast<unsigned char>(b[n])))
    ++n;
  return n;
}

// "/a/b" -> {"a", "b"}.
std::vector<std::string> components(const std::string& dir) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < dir.size()) {
    while (i < dir.size() && dir[i] == '/') ++i;
    const std::size_t j = dir.find('/', i);
    // Runs of slashes are skipped above, so "//a//b/" still gives "a" and "b". After a trailing
    // slash i equals the size, and this test keeps an empty component out.
    if (i < dir.size()) out.push_back(dir.substr(i, j == std::string::npos ? std::string::npos : j - i));
    i = j == std::string::npos ? dir.size() : j;
  }
  return out;
}

}  // namespace

GSheet kind_entries(const std::vector<FileKind>& kinds, int columns) {
  // The descriptions share one width, so that the patterns stand in one column;
  // a description too long for the field is cut, never the pattern.
  std::size_t width = 0, pattern = 0;
  for (const FileKind& k : kinds) {
    width = std::max(width, platform::trim_right(k.description).size());
    pattern = std::max(pattern, 3 + k.extension.size());  // " *." and the extension
  }
  // Example: 20 columns, descriptions of 4 and 18 characters and the extension "TXT" give pattern
  // 6 and width 14, so each entry fills exactly 20. The subtraction is done in int and held to at
  // least 1, because an unsigned result would wrap to a huge width in a very narrow field. With
  // columns zero or less nothing is cut.
  if (columns > 0) width = std::min(width, static_cast<std::size_t>(std::max<int>(1, columns - static_cast<int>(pattern))));
  GSheet entries;
  for (const FileKind& k : kinds) {
    std::string d = platform::trim_right(k.description);
    if (d.size() > width) d = platform::trim_right(d.substr(0, width));
    d.resize(width, ' ');
    entries.append(d + " *." + k.extension);
  }
  return entries;
}

// Gives an empty string when the file can't be examined, for instance because it vanished after
// the listing.
std::string file_details_line(const std::string& path) {
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) return "";
  std::tm t{};
  const std::time_t when = st.st_mtime;
  localtime_r(&when, &t);
  static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const unsigned long size = static_cast<unsigned long>(st.st_size);
  char buf[512];
  // A size of 1 prints a blank in place of the plural "s", which keeps the name in the same
  // column. A line too long for buf is cut by snprintf.
  std::snprintf(buf, sizeof buf, "%2u %s %4u %02u:%02u %8lu byte%c %s", static_cast<unsigned>(t.tm_mday),
                months[std::clamp(t.tm_mon, 0, 11)], static_cast<unsigned>(t.tm_year + 1900),
                static_cast<unsigned>(t.tm_hour), static_cast<unsigned>(t.tm_min), size, size == 1 ? ' ' : 's',
                platform::file_name_of(path).c_str());
  return buf;
}

FileDialog::FileDialog(const std::string& title, const std::string& default_mask, int help_topic, int options,
                       const GSheet* kinds, int initial_kind)
    : Dialog(help_topic, 20, 20, 20 + 400 - 1, 20 + 230 - 1,
             title.empty() ? ((options & file_option::save) ? "Save file" : "Open file") : title),
      options_(options),
      help_topic_(help_topic),
      save_((options & file_option::save) != 0) {
  // File kinds count only when every entry is "EXT description".
  if (kinds != nullptr && !kinds->empty()) {
    // One entry without a blank rejects the whole list, and the dialog then has neither the kind
    // list nor the New button.
    bool all = true;
    for (const std::string& k : kinds->items()) all = all && k.find(' ') != std::string::npos;
    if (all) {
      for (const std::string& k : kinds->items()) {
        const std::size_t sp = k.find(' ');
        // Split at the first blank only: "TXT Text files" gives "TXT" and "Text files".
        kinds_.push_back({k.substr(0, sp), k.substr(sp + 1)});
      }
      kind_ = std::clamp(initial_kind, 0, static_cast<int>(kinds_.size()) - 1);
    }
  }

  // Directory, mask and name from the default (or the last accepted mask).
  std::string def = default_mask.empty() ? g().last_mask : default_mask;
  if (def.empty()) def = "*.*";
  std::string field_text;
  const std::string d = platform::directory_of(def);
  std::string name = platform::file_name_of(def);
  dir_ = platform::current_directory();
  if (!d.empty()) {
    const std::string abs = platform::absolute_path(d);
    // A default that names a missing directory is not an error: the current directory stays in use
    // and only the name part of the default counts.
    if (platform::is_directory(abs)) dir_ = abs;
  }
  if (dir_.empty()) dir_.assign(1, '/');
  if (name.empty()) name = "*.*";
  // A name with wildcards is itself the mask. A plain name yields a star plus its extension, or
  // "*.*" if it has none, so the list shows similar files while the field keeps the full name.
  if (has_wildcard(name)) {
    mask_ = name;
  } else {
    const std::string ext = platform::extension_of(name);
    mask_ = ext.empty() ? std::string("*.*") : std::string(1, '*').append(ext);
  }
  field_text = name;

  // Controls, in tab order.
  FieldData name_data;
  name_data.max_length = file_name_max;
  name_ = add(create_edit_field("", 15, 25, 135, 40, 1000, &name_data));
  name_->set_content(field_text);
  if (!kinds_.empty()) {
    kind_list_ = add(create_drop_down("", 143, 25, 335, 40, fd_kinds, GSheet{}, kind_));
    // Filled in a second step because the entries are cut to the width of the control, which can
    // be asked for only once it exists.
    kind_list_->set_entries(kind_entries(kinds_, kind_list_->text_columns()), kind_);
  }
  files_ = add(create_list_box(15, 45, 135, 177, 0, fd_files));
  dirs_ = add(create_list_box(143, 45, 279, 177, 0, fd_directories));
  dirs_->set_enter_reports(true);
  insert(create_button(kind_ok_button, "OK", 295, 50, 384, 67, fd_ok));
  insert(create_button(kind_cancel_button, "Cancel", 295, 80, 384, 97, fd_cancel));
  if (!kinds_.empty()) insert(create_button(kind_push_button, "New", 295, 110, 384, 127, fd_new));
  FieldData details_data;
  details_data.options = field_option::read_only;
  details_data.max_length = 255;
  details_ = add(create_edit_field("", 15, 187, 400 - 16, 230 - 11, fd_details, &details_data));
  details_->set_skip_focus(true);
  // Must come last: list() reads the name field and writes to both lists and the details field, so
  // all of them have to exist and the name must be set.
  list();
}

// Supplies the extension for completing a typed name. With "*.*" the extension is itself a
// wildcard and can't complete anything, so the result is empty.
std::string FileDialog::default_extension() const {
  const std::string ext = platform::extension_of(mask_);
  return has_wildcard(ext) ? "" : ext;
}

// Rebuilds both lists from dir_ and mask_. Row i of the directory list always belongs to
// targets_[i], so each appended line needs its path appended too. For "/a/b" with a subdirectory
// "c" the rows lead to "/", "/a", "/a/b" and "/a/b/c".
void FileDialog::list() {
  // Directory list: the root, each component of the path one blank further in,
  // then the subdirectories one blank further still.
  GSheet dir_lines;
  targets_.clear();
  dir_lines.append("/");
  targets_.push_back("/");
  const std::vector<std::string> parts = components(dir_);
  std::string at;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    at += "/" + parts[i];
    dir_lines.append(std::string(i + 1, ' ') + parts[i]);
    targets_.push_back(at);
  }
  std::vector<std::string> subdirs, files;
  std::error_code ec;
  fs::directory_iterator it(dir_, ec), end;
  const bool dot_mask = !mask_.empty() && mask_[0] == '.';
  // A read error stops the scan and leaves the entries found so far. An entry whose type can't be
  // determined fails both tests below and is left out.
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code type_ec;
    if (it->is_directory(type_ec)) {
      if (name[0] != '.') subdirs.push_back(name);
    } else if (it->is_regular_file(type_ec)) {
      // Names starting with a dot appear only when the mask starts with one as well; directories
      // of that sort are left out whatever the mask.
      if ((name[0] != '.' || dot_mask) && platform::matches_mask(name, mask_)) files.push_back(name);
    }
  }
  std::sort(subdirs.begin(), subdirs.end(), name_less);
  std::sort(files.begin(), files.end(), name_less);
  const std::string indent(parts.size() + 1, ' ');
  for (const std::string& s : subdirs) {
    dir_lines.append(indent + s);
    targets_.push_back(platform::append_slash(dir_) + s);
  }
  dirs_->set_items(dir_lines);
  // Row 0 is the root, so the row numbered parts.size() is the current directory itself: row 2 for
  // "/a/b".
  dirs_->select(static_cast<int>(parts.size()));

  GSheet file_lines;
  for (const std::string& f : files) file_lines.append(f);
  files_->set_items(file_lines);
  // The selection comes first because show_details() describes the selected file.
  select_by_prefix();
  show_details();
}

void FileDialog::select_by_prefix() {
  const std::string text = name_->content();
  int best = 0;
  std::size_t best_len = 0;
  for (int i = 0; i < files_->count(); ++i) {
    const std::size_t n = shared_start(files_->line(i), text);
    // Strictly greater, so the first of equal matches wins: typing "re" over "alpha", "readme",
    // "report" selects "readme". With nothing in common the first row is selected.
    if (n > best_len) {
      best_len = n;
      best = i;
    }
  }
  files_->select(best);
}

void FileDialog::show_details() {
  const std::string name = files_->selected_text();
  // A read-only field: shown from its start, whatever was shown before.
  details_->set_content(name.empty() ? dir_ : file_details_line(platform::append_slash(dir_) + name));
}

// On failure dir_ and the lists stay as they were and only the details line is restored.
bool FileDialog::enter_directory(const std::string& dir) {
  details_->set_content("Changing directory...");
  // Brings the notice to the screen before the directory is checked and read, which can take a
  // while.
  platform::present();
  if (!platform::is_directory(dir) || access(dir.c_str(), R_OK | X_OK) != 0) {
    report("Directory '" + dir + "' is not accessible!");
    show_details();
    return false;
  }
  // Copied before list() runs, because dir may refer to an element of targets_, which list()
  // clears.
  dir_ = dir;
  list();
  return true;
}

void FileDialog::apply_kind() {
  if (kinds_.empty()) return;
  // At most three characters of the extension are used, so "JPEG" gives ".JPE".
  const std::string ext = std::string(1, '.').append(kinds_[static_cast<std::size_t>(kind_)].extension, 0, 3);
  const bool field_shows_mask = has_wildcard(name_->content());
  mask_ = platform::replace_extension(mask_, ext);
  // Replaced only if the field held a mask; a name the user typed survives a change of kind. It is
  // set before list(), which matches the files against this text.
  if (field_shows_mask) name_->set_content(mask_);
  list();
}

bool FileDialog::command(Control& c, Notice what) {
  switch (c.code()) {
    case fd_files:
      if (what == Notice::selection_changed) {
        name_->set_content(files_->selected_text());
        show_details();
        return true;
      }
      if (what == Notice::double_clicked) {
        end(dialog_accepted, fd_ok);
        return true;
      }
      return false;
    case fd_directories:
      if (what == Notice::double_clicked) {
        const int i = dirs_->selected();
        if (i >= 0 && i < static_cast<int>(targets_.size())) enter_directory(targets_[static_cast<std::size_t>(i)]);
        return true;
      }
      return false;
    case fd_kinds:
      if (what == Notice::selection_changed && kind_list_ != nullptr) {
        kind_ = kind_list_->selected();
        // In save mode this makes accept_name() ask before overwriting even without the
        // ask_overwrite option.
        kind_changed_ = true;
        apply_kind();
        return true;
      }
      return false;
    case fd_new:
      if (what == Notice::activated) {
        // New applies the current kind again and leaves a mark that turns the last result into
        // last_result_ok_new if the dialog is accepted.
        second_mark_ = true;
        kind_changed_ = true;
        apply_kind();
        return true;
      }
      return false;
    default:
      // The name field is recognised by its address, not by a code. Typing moves the selection in
      // the file list but leaves the typed text alone.
      if (&c == name_ && what == Notice::text_changed) {
        select_by_prefix();
        return true;
      }
      return Dialog::command(c, what);
  }
}

bool FileDialog::close_query(int result) {
  if (result != dialog_accepted) return true;
  return accept_name();
}

// Returns true only with chosen_ set to a tested path. A new mask or a directory name is carried
// out but still returns false, since the dialog has to stay open to show the new list.
bool FileDialog::accept_name() {
  std::string text = name_->content();
  const std::size_t a = text.find_first_not_of(" \t");
  const std::size_t b = text.find_last_not_of(" \t");
  text = a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
  // 1. No name: stay. A name with wildcards is the new mask.
  if (text.empty()) return false;
  // Relative names are taken from the directory on show, not from that of the process. The
  // argument must not be empty because front() is read; both uses below check this first.
  auto inside = [this](const std::string& p) {
    return platform::absolute_path(p.front() == '/' ? p : platform::append_slash(dir_) + p);
  };
  if (has_wildcard(text)) {
    const std::string d = platform::directory_of(text);
    if (!d.empty()) {
      const std::string target = inside(d);
      if (!platform::is_directory(target)) {
        report("Directory not exists!");
        return false;
      }
      dir_ = target;
    }
    mask_ = platform::file_name_of(text);
    name_->set_content(mask_);
    name_->select_all();
    list();
    return false;
  }
  // The name of a directory goes into it.
  if (platform::is_directory(inside(text))) {
    enter_directory(inside(text));
    name_->set_content(mask_);
    name_->select_all();
    name_->redraw();
    return false;
  }
  const std::string full = listed_file(platform::complete_path(text, dir_, default_extension()));
  // 2. The directory must exist.
  if (!platform::is_directory(platform::directory_of(full))) {
    report("Directory not exists!");
    return false;
  }
  if (save_) {
    // 3. Save mode.
    if (!exists_at_all(full)) {
      // A trial creation shows whether the directory can be written to. The empty file is removed
      // again, so cancelling later leaves nothing behind.
      std::FILE* f = std::fopen(full.c_str(), "wb");
      if (f == nullptr) {
        report("Cannot create file!\n(maybe directory is read-only)");
        return false;
      }
      std::fclose(f);
      std::remove(full.c_str());
    } else {
      // "r+b" asks for write access without truncating, so the old content is still intact when
      // the user is asked about it.
      std::FILE* f = platform::file_exists(full) ? std::fopen(full.c_str(), "r+b") : nullptr;
      if (f == nullptr) {
        const bool readable = platform::file_exists(full) && access(full.c_str(), R_OK) == 0;
        report(readable ? "File is read-only type!" : "Cannot open file!\n(Probably locked by another application)");
        return false;
      }
      std::fclose(f);
      // The backup belongs to this branch: if no question is asked, the existing file stays in
      // place under its own name.
      if ((options_ & file_option::ask_overwrite) || kind_changed_) {
        if (message_box("WARNING", "File '" + full + "'\nalready exists. Overwrite it?", mb_style_yes_no,
                        help_topic_) != mb_yes)
          return false;
        const std::string backup = platform::replace_extension(full, ".BAK");
        // For "report.txt" the backup is "report.BAK". If the chosen file already has that very
        // name, there is nothing to rename and the step is skipped.
        if (backup != full) {
          std::remove(backup.c_str());  // an older backup
          // After a successful rename the chosen path no longer exists, and the old content lives
          // on only in the backup. If renaming fails and the user goes on regardless, the old file
          // is deleted instead.
          if (std::rename(full.c_str(), backup.c_str()) != 0) {
            if (message_box("ERROR", "Cannot create backup file!\nProceed without creating it?", mb_style_yes_no,
                            help_topic_) != mb_yes)
              return false;
            if (std::remove(full.c_str()) != 0) {
              report("Cannot delete old file!");
              return false;
            }
          }
        }
      }
    }
  } else {
    // 4. Open mode.
    if (!exists_at_all(full)) {
      report("File not found!");
      return false;
    }
    // Opened only to prove that it can be read; the caller gets the path, not the handle.
    std::FILE* f = std::fopen(full.c_str(), "rb");
    if (f == nullptr) {
      report("Cannot open file!\n(Probably locked by another application)");
      return false;
    }
    std::fclose(f);
  }
  chosen_ = full;
  return true;
}

namespace {

// Returns 0 when accepted and 1 otherwise. Cancelling empties path, even if the caller had put
// something in it, but leaves *chosen_kind alone.
int run_file_dialog(const std::string& title, std::string& path, const std::string& default_mask, int help_topic,
                    int options, const GSheet* kinds, int initial_kind, int* chosen_kind) {
  FileDialog d(title, default_mask, help_topic, options, kinds, initial_kind);
  const int r = d.run();
  if (r == dialog_accepted) {
    path = d.chosen_path();
    g().last_result = d.second_mark() ? last_result_ok_new : last_result_ok;
    g().last_mask = d.mask();
    // The stored mask has no directory part, so the next dialog that falls back on it starts in
    // the current directory, which this makes the one just used.
    platform::change_directory(platform::directory_of(path));
    if (chosen_kind != nullptr && d.has_kinds()) *chosen_kind = d.kind();
  } else {
    path.clear();
    g().last_result = last_result_cancelled;
  }
  return r == dialog_accepted ? 0 : 1;
}

}  // namespace

int open_file_dialog(const std::string& title, std::string& path, const std::string& default_mask, int help_topic,
                     int options, const GSheet* kinds, int initial_kind, int* chosen_kind) {
  return run_file_dialog(title, path, default_mask, help_topic, options, kinds, initial_kind, chosen_kind);
}

// Differs from opening only in the added save bit, which selects the default title and the checks
// in accept_name().
int save_file_dialog(const std::string& title, std::string& path, const std::string& default_mask, int help_topic,
                     int options, const GSheet* kinds, int initial_kind, int* chosen_kind) {
  return run_file_dialog(title, path, default_mask, help_topic, options | file_option::save, kinds, initial_kind,
                         chosen_kind);
}

int file_dialog_last_result() { return g().last_result; }
// The reference is to the shared state, so its text changes with the next accepted dialog or a
// reset; copy it to keep it.
const std::string& file_dialog_last_mask() { return g().last_mask; }
// Also forgets the mask, so the next dialog without a default starts with "*.*".
void reset_file_dialog_state() { g() = FileDialogState{}; }

}  // namespace ui
