/*
 * Takes path strings apart, joins them into absolute paths, and looks up files and directories on
 * disk. The splitting functions work on text alone and build on each other: the extension is
 * sought in the file name only, and replacing it relies on that. Completing a path goes through
 * the same normalising step as making one absolute. The directory functions at the end try a fixed
 * order of places and spellings and return the first regular file found.
 */
#include "platform/paths.h"

#include <unistd.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

// An empty directory must stay empty, since adding "/" would turn a relative name joined to it
// into one in the root.
std::string append_slash(const std::string& dir) {
  if (dir.empty() || dir.back() == '/') return dir;
  return dir + "/";
}

std::string directory_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string file_name_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string extension_of(const std::string& path) {
  const std::string name = file_name_of(path);
  const auto dot = name.find_last_of('.');
  // A dot at the very start marks a hidden file, not an extension: ".profile" gives "", while
  // "a.b.c" gives ".c".
  if (dot == std::string::npos || dot == 0) return "";
  return name.substr(dot);
}

std::string replace_extension(const std::string& name, const std::string& ext) {
  const std::string current = extension_of(name);
  // Cutting by length works on a full path too, because the extension is always its last part:
  // "d.x/run.DAT" loses 4 characters, and "d.x/run" loses none.
  return name.substr(0, name.size() - current.size()) + ext;
}

namespace {
bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Expects an absolute path and works on the text alone, so the directories need not exist.
// "/a/./b//../c/" gives the parts a and c, hence "/a/c": empty parts and the final "/" disappear.
std::string normalise(const std::string& absolute) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= absolute.size()) {
    std::size_t j = absolute.find('/', i);
    if (j == std::string::npos) j = absolute.size();
    const std::string part = absolute.substr(i, j - i);
    if (part == "..") {
      // ".." in the root has nothing to remove and is ignored, so "/../a" becomes "/a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}
}  // namespace

std::string current_directory() {
  std::vector<char> buf(4096);
  if (getcwd(buf.data(), buf.size()) == nullptr) return "";
  return buf.data();
}

std::string absolute_path(const std::string& path) {
  if (path.empty()) return current_directory();
  if (path.front() == '/') return normalise(path);
  return normalise(append_slash(current_directory()) + path);
}

std::string complete_path(const std::string& name, const std::string& default_dir, const std::string& default_ext) {
  std::string n = name;
  const std::string ext = extension_of(n);
  // This has to come before the wildcard test, or the "*" of "run.*" would count as a wildcard.
  // With ".DAT" as default, "run.*" becomes "run" and then "run.DAT"; "*.*" becomes "*" and is
  // still returned as given.
  if (ext == ".*") n = replace_extension(n, "");  // ".*" stands for the default extension
  if (has_wildcard(n)) return name;
  // A name ending in "/" is a directory and gets no extension; an empty name ends up as the base
  // directory itself.
  if (extension_of(n).empty() && !n.empty() && n.back() != '/') n += default_ext;
  if (!n.empty() && n.front() == '/') return normalise(n);
  const std::string base = default_dir.empty() ? current_directory() : absolute_path(default_dir);
  return normalise(append_slash(base) + n);
}

bool change_directory(const std::string& dir, std::string* error) {
  if (chdir(dir.c_str()) == 0) return true;
  if (error != nullptr) *error = std::strerror(errno);
  return false;
}

// The current directory belongs to the whole process, so relative paths used by another thread in
// the meantime resolve inside `dir`. When the way back fails, the result is false and the process
// stays in `dir`.
bool can_enter_directory(const std::string& dir, std::string* error) {
  const std::string here = current_directory();
  if (!change_directory(dir, error)) return false;
  if (!here.empty() && !change_directory(here, error)) return false;
  return true;
}

bool file_exists(const std::string& path) {
  struct stat st{};
  // stat follows symbolic links, so a link to a regular file counts, while directories and devices
  // do not.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_directory(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string temp_directory_from_environment(std::string* unusable) {
  for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (value == nullptr) continue;
    std::string dir = value;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (!dir.empty() && can_enter_directory(dir)) return dir;
    if (unusable != nullptr) *unusable = value;
    // Only the first variable that is set gets a try: with an unusable TEMP, TMP is not consulted.
    // The value reported is the original one, with its trailing "/".
    break;
  }
  return "/tmp";
}

std::string program_directory(const char* argv0) {
  std::vector<char> buf(4096);
  // readlink writes no terminating zero, so one byte of the buffer is held back for it.
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n > 0) {
    buf[static_cast<std::size_t>(n)] = '\0';
    return directory_of(buf.data());
  }
  if (argv0 == nullptr) return current_directory();
  return directory_of(absolute_path(argv0));
}

// A "*" first matches nothing; on a later mismatch the scan returns to just after the last "*" and
// lets it swallow one more character. For "ABBC" and "a*bc" the "*" is tried empty, "c" fails
// against the second "B", the "*" takes the first "B", and the rest matches.
bool matches_mask(const std::string& name, const std::string& mask) {
  if (mask == "*.*") return true;  // as on DOS: every name, with or without extension
  // Iterative glob with backtracking on the last "*".
  std::size_t n = 0, m = 0, star = std::string::npos, mark = 0;
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || same(mask[m], name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      mark = n;
    } else if (star != std::string::npos) {
      m = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace platform

namespace platform {

std::string installed_data_directory(const std::string& program_dir) {
  // The parent of the program directory serves as the prefix, so "/opt/x/bin" leads to the share
  // directory under "/opt/x".
  return append_slash(directory_of(program_dir)) + "share/korvalin";
}

std::string find_file_any_case(const std::string& dir, const std::string& name) {
  std::string upper = name, lower = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The name as given goes first, so an exact match wins over its variants. A file stored in mixed
  // case is found only when it is asked for in that same spelling.
  for (const std::string& candidate : {name, upper, lower}) {
    const std::string path = append_slash(dir) + candidate;
    if (file_exists(path)) return path;
  }
  return "";
}

std::string find_program_file(const std::string& program_dir, const std::string& name) {
  for (const std::string& dir : {program_dir, installed_data_directory(program_dir)}) {
    // An empty program directory is skipped, since joining the name to it would search the current
    // directory.
    if (dir.empty()) continue;
    if (std::string p = find_file_any_case(dir, name); !p.empty()) return p;
  }
  return "";
}

std::string shorten_middle(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text;
  constexpr const char* dots = "...";
  // There is no room for text beside the dots, so only the last `width` characters remain.
  if (width <= 3) return text.substr(text.size() - width);
  const std::size_t room = width - 3;
  // The file name (after the last "/") is kept whole when it leaves room for a
  // few characters of the beginning; otherwise a third of the room goes to the
  // beginning and the rest to the end.
  const std::size_t slash = text.find_last_of('/');
  // The length includes the "/" itself. Without a "/" it is the whole text, which is longer than
  // the room, so the proportional split below applies.
  const std::size_t name = slash == std::string::npos ? text.size() : text.size() - slash;
  // For width 20 the room is 17: the tail gets 17 - 5 = 12 and the head 5. A name of 15 with its
  // "/" raises the tail to 15 and leaves a head of 2; either way the result is exactly 20 long.
  std::size_t tail = room - room / 3;
  if (name <= room && name > tail) tail = name;
  const std::size_t head = room - tail;
  return text.substr(0, head) + dots + text.substr(text.size() - tail);
}

}  // namespace platform
