// Building and taking apart POSIX paths the way the program's file commands
// need them. There are no drive letters: a "drive root" is "/".
#pragma once

#include <string>

namespace platform {

// `dir` with a "/" at its end (an empty directory stays empty).
std::string append_slash(const std::string& dir);

// Directory part of `path` without its final "/" ("/" for a file in the root,
// "" for a bare name).
std::string directory_of(const std::string& path);

// Name and extension of `path`, without its directory.
std::string file_name_of(const std::string& path);

// Extension of the file name of `path` including its dot, or "".
std::string extension_of(const std::string& path);

// `name` with its extension replaced by `ext` (which includes the dot, e.g. ".BAK").
std::string replace_extension(const std::string& name, const std::string& ext);

// Full path from `name`: a missing extension or ".*" takes `default_ext` unless the
// name holds "?" or "*"; a relative name is taken inside `default_dir` (or the
// current directory when that is empty); "." and ".." are resolved. Names with
// wildcards are returned unchanged.
std::string complete_path(const std::string& name, const std::string& default_dir, const std::string& default_ext);

// Absolute form of `path` with "." and ".." resolved (no symbolic links followed).
std::string absolute_path(const std::string& path);

// The current directory, or "" when it cannot be read.
std::string current_directory();

// Changes the current directory; on failure returns false and, when `error` is
// given, the system's text for the error.
bool change_directory(const std::string& dir, std::string* error = nullptr);

// True when `dir` can be entered: changing to it and back succeeds.
bool can_enter_directory(const std::string& dir, std::string* error = nullptr);

bool file_exists(const std::string& path);
bool is_directory(const std::string& path);

// The temporary directory named by TEMP, else TMP, else TMPDIR (trailing "/"
// removed); /tmp when none is set. When the first one set cannot be entered,
// /tmp is returned and `unusable`, when given, receives its value.
std::string temp_directory_from_environment(std::string* unusable = nullptr);

// Directory of the running executable (from /proc/self/exe, else from argv0).
std::string program_directory(const char* argv0);

// `text` cut to at most `width` characters by putting "..." in place of its
// middle, keeping more of the end than of the beginning so that the file name
// of a path stays whole where it can; shorter texts are returned unchanged.
std::string shorten_middle(const std::string& text, std::size_t width);

// Case-insensitive match of a file name against a DOS-style mask with "*" and "?".
bool matches_mask(const std::string& name, const std::string& mask);

}  // namespace platform

namespace platform {

// Data directory of an installed program: <prefix>/share/korvalin beside <prefix>/bin.
std::string installed_data_directory(const std::string& program_dir);

// Path of the data file `name` "in the program directory": the program directory,
// then the installed data directory; the name as given, then in upper case (files
// copied from DOS disks). Empty when it is in neither.
std::string find_program_file(const std::string& program_dir, const std::string& name);

// `name` in `dir`, as given or in upper case or lower case; empty when absent.
std::string find_file_any_case(const std::string& dir, const std::string& name);

}  // namespace platform
