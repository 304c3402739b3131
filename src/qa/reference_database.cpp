/*
 * Reads the text of a nuclide and certificate database into a ReferenceDatabase and answers
 * searches on it. The loader takes the first readable file from a list of directories, the text is
 * cut into numbered lines, and Parser walks them with one shared position: nuclide sections first,
 * then an optional certificate section whose entries refer back to the nuclides by name. Tables
 * point at each other by index, so their order must not change after a parse. The status text
 * doubles as the error flag while parsing: empty means no error so far, and the first error stops
 * the run.
 */
#include "qa/reference_database.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/paths.h"

namespace qa {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// The cast matters: the character classification functions are undefined for negative values,
// which a plain char above 127 can have.
bool is_alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool is_name_char(char c) { return is_alnum(c) || c == '_' || c == '-'; }

bool equal_no_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool starts_no_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equal_no_case(text.substr(0, prefix.size()), prefix);
}

std::string_view skip_blanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && is_blank(s[i])) ++i;
  return s.substr(i);
}

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Reading numbers the way the C library's scanf does: leading white space is
// skipped, a number must follow.
class Cursor {
 public:
  explicit Cursor(std::string_view s) : text_(s) {}
  // Works on a copy because strtod needs a terminated string. "inf", "nan" and overflowing values
  // are refused. On failure the position stays at the text that could not be read, but v has
  // already been overwritten.
  bool number(double& v) {
    skip();
    const std::string buf(text_.substr(at_));
    char* end = nullptr;
    v = std::strtod(buf.c_str(), &end);
    if (end == buf.c_str() || !std::isfinite(v)) return false;
    at_ += static_cast<std::size_t>(end - buf.c_str());
    return true;
  }
  bool integer(int& v) {
    skip();
    const std::string buf(text_.substr(at_));
    char* end = nullptr;
    // Base 10 is fixed so that a leading zero, as in "08", is not taken as octal.
    const long l = std::strtol(buf.c_str(), &end, 10);
    if (end == buf.c_str() || l < -2147483647L || l > 2147483647L) return false;
    v = static_cast<int>(l);
    at_ += static_cast<std::size_t>(end - buf.c_str());
    return true;
  }
  // A literal character, directly (no blanks skipped before it).
  bool literal(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void skip() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  std::string_view rest() const { return text_.substr(at_); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// One line of the file as the 250-byte line buffer takes it: a longer line
// comes in pieces, each counted as a line.
struct Line {
  int number = 0;
  std::string text;  // cut at the line feed, leading blanks removed
};

// Numbers follow the pieces, not the line feeds: with the 250-byte buffer a line of 300 characters
// becomes pieces of 249 and 51, and later line numbers in error messages move up by one. A final
// line feed adds no empty line at the end.
std::vector<Line> split_lines(std::string_view data) {
  std::vector<Line> lines;
  std::size_t at = 0;
  int number = 0;
  while (at < data.size()) {
    std::size_t take = 0;
    bool newline = false;
    while (at + take < data.size() && take < database_line_buffer - 1) {
      if (data[at + take] == '\n') {
        newline = true;
        ++take;
        break;
      }
      ++take;
    }
    std::string_view piece = data.substr(at, take);
    at += take;
    if (newline) piece.remove_suffix(1);
    // Comes after the line feed is removed, so that a CR LF ending loses both characters.
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    lines.push_back(Line{++number, std::string(skip_blanks(piece))});
  }
  return lines;
}

// Since split_lines has removed leading blanks, an indented ';' or '#' counts the same as one in
// the first column.
bool is_skipped(const Line& l) { return l.text.empty() || l.text[0] == ';'; }
bool is_header(const Line& l) { return !l.text.empty() && l.text[0] == '#'; }

// Name run after '#': letters, digits, '_' and '-'; returns the rest of the line
// after the character that ended the run.
std::string_view read_name(std::string_view header, std::string& name) {
  std::size_t i = 1;
  while (i < header.size() && is_name_char(header[i])) ++i;
  name = std::string(header.substr(1, i - 1));
  return i < header.size() ? header.substr(i + 1) : std::string_view{};
}

// Takes the month as 1 to 12 and the full year, so 2001 is stored as 101. The fields are read as
// local time; mktime carries values outside their range into the next unit, and returns -1 for a
// time it cannot represent.
std::time_t local_calendar_time(int month, int day, int year, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;  // daylight saving decided by the library
  return std::mktime(&t);
}

// Appends to the text, so the caller passes an empty string. After a read error the part already
// read stays in it and the result is false.
bool read_text_file(const std::string& path, std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

class Parser {
 public:
  Parser(std::string_view text, const std::string& location, ReferenceDatabase& db)
      : lines_(split_lines(text)), location_(location), db_(db) {}

  // Sets `loaded` only at the very end; after an error the sections completed before it remain in
  // the tables, so the flag and not the table size tells whether the load succeeded.
  void run() {
    db_.status.clear();
    while (at_ < lines_.size()) {
      const Line& l = lines_[at_];
      if (is_skipped(l)) {
        ++at_;
        continue;
      }
      if (!is_header(l)) return error(l.number);
      // Must be tested before the nuclide branch, which would otherwise take this line as a
      // nuclide named "CERTIFICATE".
      if (starts_no_case(l.text, "#CERTIFICATE")) {
        ++at_;
        certificates(l.number);
        break;  // the certificate section ends the data
      }
      // A '#' not followed by a letter or digit closes the data; whatever comes after it is not
      // read.
      if (l.text.size() < 2 || !is_alnum(l.text[1])) break;  // the end line
      if (!nuclide()) return;
    }
    // certificates() returns nothing, so its failure shows only in the status.
    if (!db_.status.empty()) return;
    if (db_.nuclides.empty() && db_.certificates.empty()) {
      db_.status = "No data found in 'Nuclid.std'!\n(File location: '" + location_ + "')";
      return;
    }
    db_.status = "'Nuclid.std' successfully loaded.";
    db_.loaded = true;
  }

 private:
  void error(int line) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d", line);
    db_.status = std::string("Error in 'Nuclid.std', line #") + buf + "!\n(File location: '" + location_ + "')";
  }
  void named_error(const std::string& head, int line) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d", line);
    db_.status = head + " in 'Nuclid.std', line #" + buf + "!\n(File location: '" + location_ + "')";
  }
  bool failed() const { return !db_.status.empty(); }

  // A nuclide section; false after an error.
  bool nuclide() {
    const Line& head = lines_[at_++];
    ReferenceNuclide n;
    std::string_view rest = skip_blanks(read_name(head.text, n.name));
    // The lookup ignores case, so "CO-60" after "Co-60" is a duplicate.
    if (db_.find_nuclide(n.name) >= 0) {
      named_error("Duplicated nuclide (" + n.name + ")", head.number);
      return false;
    }
    // The half-life may stand in the header or on a line of its own in the section, but only once.
    // From "T1/2: 5.27 0.01; text" the cursor takes both numbers and leaves "; text", whose ';' is
    // removed below.
    if (starts_no_case(rest, "T1/2:")) {
      Cursor c(rest.substr(5));
      if (!c.number(n.half_life) || !c.number(n.half_life_sigma)) {
        error(head.number);
        return false;
      }
      n.has_half_life = true;
      rest = skip_blanks(c.rest());
    }
    if (!rest.empty() && rest[0] == ';') rest = skip_blanks(rest.substr(1));
    n.description = std::string(trim_right(rest).substr(0, database_line_buffer));
    // The position the nuclide gets when it is pushed at the end; the gamma lines collected below
    // store it, so nothing else may be added to the table in between.
    n.index = static_cast<int>(db_.nuclides.size());

    // The section's gamma lines join the table together with their nuclide, so
    // that a section cut short by an error leaves no line without its nuclide.
    std::vector<ReferenceLine> lines;
    for (; at_ < lines_.size() && !is_header(lines_[at_]); ++at_) {
      const Line& l = lines_[at_];
      // Counts blank and comment lines too, so a section holding just a comment is accepted, with
      // no gamma lines.
      ++n.line_count;
      if (is_skipped(l)) continue;
      if (starts_no_case(l.text, "T1/2:")) {
        Cursor c(std::string_view(l.text).substr(5));
        if (n.has_half_life || !c.number(n.half_life) || !c.number(n.half_life_sigma)) {
          error(l.number);
          return false;
        }
        n.has_half_life = true;
        continue;
      }
      ReferenceLine g;
      g.nuclide = n.index;
      Cursor c(l.text);
      // Four numbers are required in this order; text after the fourth is ignored.
      if (!c.number(g.energy) || !c.number(g.energy_sigma) || !c.number(g.intensity) ||
          !c.number(g.intensity_sigma)) {
        error(l.number);
        return false;
      }
      lines.push_back(g);
    }
    if (n.line_count == 0) {  // the header directly followed by another header or the end of the file
      error(head.number);
      return false;
    }
    db_.nuclides.push_back(std::move(n));
    db_.lines.insert(db_.lines.end(), lines.begin(), lines.end());
    return true;
  }

  // The certificate section after its "#CERTIFICATE" line.
  void certificates(int section_line) {
    int read = 0;
    while (at_ < lines_.size()) {
      const Line& l = lines_[at_];
      if (is_skipped(l)) {
        ++at_;
        continue;
      }
      if (!is_header(l)) return error(l.number);
      if (l.text.size() < 2 || !is_alnum(l.text[1])) break;  // the end line
      if (!certificate()) return;
      ++read;
    }
    // A section without certificates is an error, reported at the end line, or at the section line
    // when the file simply stops.
    if (read == 0) error(at_ < lines_.size() ? lines_[at_].number : section_line);
  }

  // One certificate; false after an error.
  bool certificate() {
    const Line& head = lines_[at_++];
    ReferenceCertificate cert;
    std::string_view rest = skip_blanks(read_name(head.text, cert.name));
    for (const ReferenceCertificate& c : db_.certificates)
      if (c.name == cert.name) {
        named_error("Duplicated certificate", head.number);
        return false;
      }
    if (!rest.empty() && rest[0] == ';') rest = skip_blanks(rest.substr(1));
    cert.description = std::string(trim_right(rest).substr(0, database_line_buffer));
    cert.index = static_cast<int>(db_.certificates.size());

    ReferenceSource entry;
    auto reset_entry = [&] {
      entry = ReferenceSource{};
      entry.certificate = cert.index;
    };
    reset_entry();
    // Captures by reference, so it judges the entry currently being filled, also after a reset.
    auto complete = [&] { return entry.has_nuclide && entry.has_activity && entry.has_date; };
    int last_line = head.number;
    for (; at_ < lines_.size() && !is_header(lines_[at_]); ++at_) {
      const Line& l = lines_[at_];
      if (is_skipped(l)) continue;
      last_line = l.number;
      // Splits at the first colon, so the colons in a time of day stay in the value. The key must
      // touch its colon: a blank before it makes the key unknown.
      const std::size_t colon = l.text.find(':');
      if (colon == std::string::npos) return error(l.number), false;
      const std::string_view key = std::string_view(l.text).substr(0, colon);
      const std::string_view value = skip_blanks(std::string_view(l.text).substr(colon + 1));
      // A further "Nuclide" line closes the entry before it, which must be complete by then.
      // Activity and date may come in either order, but in later entries they must follow their
      // nuclide, since the previous entry still holds its own.
      if (equal_no_case(key, "Nuclide")) {
        if (entry.has_nuclide) {
          if (!complete()) return error(l.number), false;
          db_.sources.push_back(entry);
          reset_entry();
        }
        std::string name;
        std::size_t i = 0;
        while (i < value.size() && !std::isspace(static_cast<unsigned char>(value[i]))) ++i;
        name = std::string(value.substr(0, i));
        const int n = db_.find_nuclide(name);
        if (n < 0) {
          named_error("Illegal nuclide", l.number);
          return false;
        }
        entry.nuclide = n;
        entry.has_nuclide = true;
        // Counted when the entry opens; the entry itself is stored at the next "Nuclide" line or
        // at the end of the section.
        ++cert.entry_count;
      } else if (equal_no_case(key, "Activity")) {
        Cursor c(value);
        double a = 0.0, u = 0.0;
        bool ok = !entry.has_activity && c.number(a);
        if (ok) {
          c.skip();
          ok = c.literal('(') && c.number(u);
        }
        if (ok) {
          c.skip();
          ok = c.literal('%');
        }
        if (ok) {
          c.skip();
          ok = c.literal(')');
        }
        if (!ok) return error(l.number), false;
        entry.activity = a;
        // The file gives the uncertainty in percent and the table keeps it absolute: "37000 (3 %)"
        // becomes 37000 with 1110.
        entry.activity_sigma = a * u / 100.0;
        entry.has_activity = true;
      } else if (equal_no_case(key, "RefDate")) {
        Cursor c(value);
        int mo = 0, d = 0, y = 0, h = 0, mi = 0, s = 0;
        // Month, day, year, then the time, as in "3-15-2001 12:00:00". Each '-' must be consumed
        // as a literal first, or the next integer would read it as a sign and give -15. A blank
        // before a '-' or ':' fails.
        const bool ok = !entry.has_date && c.integer(mo) && c.literal('-') && c.integer(d) && c.literal('-') &&
                        c.integer(y) && c.integer(h) && c.literal(':') && c.integer(mi) && c.literal(':') &&
                        c.integer(s);
        if (!ok) return error(l.number), false;
        entry.reference_date = local_calendar_time(mo, d, y, h, mi, s);
        entry.has_date = true;
      } else {
        return error(l.number), false;
      }
    }
    // No "Nuclide" line follows the last entry, so it is checked and stored here. The error names
    // the last line with content, or the header if there was none.
    if (cert.entry_count == 0 || !complete()) return error(last_line), false;
    db_.sources.push_back(entry);
    db_.certificates.push_back(std::move(cert));
    return true;
  }

  std::vector<Line> lines_;
  std::size_t at_ = 0;
  std::string location_;
  ReferenceDatabase& db_;
};

}  // namespace

// Returns the index of the first match, or -1. The parser relies on it both to detect duplicates
// and to resolve names in certificates.
int ReferenceDatabase::find_nuclide(std::string_view name) const {
  for (std::size_t i = 0; i < nuclides.size(); ++i)
    if (equal_no_case(nuclides[i].name, name)) return static_cast<int>(i);
  return -1;
}

// Returns positions in `lines`, in file order, rather than copies; they lose their meaning once
// the database is parsed again.
std::vector<int> ReferenceDatabase::lines_of(int nuclide) const {
  std::vector<int> out;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].nuclide == nuclide) out.push_back(static_cast<int>(i));
  return out;
}

std::vector<int> ReferenceDatabase::entries_of(int certificate) const {
  std::vector<int> out;
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (sources[i].certificate == certificate) out.push_back(static_cast<int>(i));
  return out;
}

void ReferenceDatabase::clear_selections() {
  for (ReferenceNuclide& n : nuclides) {
    n.selection = 0;
    // -1 stands for no entry, because 0 is a valid index.
    n.selected_entry = -1;
  }
  for (ReferenceCertificate& c : certificates) c.selected = false;
  for (ReferenceSource& s : sources) s.selection = 0;
}

// Replaces the whole database, including selections, before parsing. `location` must not refer to
// db.location, which the reset overwrites before it is used.
void parse_reference_database(std::string_view text, const std::string& location, ReferenceDatabase& db) {
  db = ReferenceDatabase{};
  db.location = location;
  Parser(text, location, db).run();
}

void load_reference_database(const std::vector<std::string>& directories, const std::string& program_directory,
                             ReferenceDatabase& db) {
  for (const std::string& dir : directories) {
    if (dir.empty()) continue;
    const std::string path = platform::append_slash(dir) + database_file_name;
    std::string text;
    // The directory test comes first because on some platforms fopen succeeds on a directory.
    if (!platform::is_directory(path) && read_text_file(path, text)) {
      parse_reference_database(text, dir, db);
      // The first readable file decides, even when parsing it fails; later directories are not
      // tried, and the status reports the error.
      return;
    }
  }
  db = ReferenceDatabase{};
  db.status = "'Nuclid.std' not found!\n(Searched in '" + program_directory + "')";
}

// Finds the lines with energies from x - d to x + d, both ends included, nearest first. The texts
// are appended to what the caller already has, while the result tells whether this search found
// something.
bool lines_near_energy(const ReferenceDatabase& db, double x, double d, std::vector<std::string>& texts) {
  std::vector<int> near;
  // The index check protects the name lookup below from lines without a valid nuclide.
  for (std::size_t i = 0; i < db.lines.size(); ++i)
    if (db.lines[i].nuclide >= 0 && db.lines[i].nuclide < static_cast<int>(db.nuclides.size()) &&
        std::fabs(db.lines[i].energy - x) <= d)
      near.push_back(static_cast<int>(i));
  // Stable, so lines equally far away, such as 99 and 101 around 100, keep their table order.
  std::stable_sort(near.begin(), near.end(), [&](int a, int b) {
    return std::fabs(db.lines[static_cast<std::size_t>(a)].energy - x) <
           std::fabs(db.lines[static_cast<std::size_t>(b)].energy - x);
  });
  for (int i : near) {
    const ReferenceLine& l = db.lines[static_cast<std::size_t>(i)];
    const std::string& name = db.nuclides[static_cast<std::size_t>(l.nuclide)].name;
    char buf[320];
    // Widths are minimums, which aligns the columns for short names: "  Co-60  1173.228 +-0.003
    // keV". A longer name shifts its row, and text beyond the buffer is cut.
    std::snprintf(buf, sizeof buf, "%7s %9.3f +-%.3f keV", name.c_str(), l.energy, l.energy_sigma);
    texts.emplace_back(buf);
  }
  return !near.empty();
}

// One instance shared by the whole program, created at the first call. The language guards only
// its creation against concurrent calls, not later reads and loads.
ReferenceDatabase& reference_database() {
  static ReferenceDatabase db;
  return db;
}

}  // namespace qa
