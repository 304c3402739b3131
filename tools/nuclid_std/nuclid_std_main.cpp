// korvalin-nuclid-std: writes the reference source database Nuclid.std from the
// LNHB Nucleide-Lara tables.
//
//   korvalin-nuclid-std LARA_DIR RECIPE CERTIFICATES OUT
//
// LARA_DIR holds full/<Nuclide>.lara.txt and gamma-only/<Nuclide>_@00.lara.txt;
// RECIPE lists the nuclides in database order with their minimum line
// intensity; CERTIFICATES is copied after the nuclide sections as the
// certificate section. Exit 0 on success, 1 when a source cannot be read or
// written, 2 for a wrong command line.
#include <cstdio>
#include <string>

#include "lara_table.h"

namespace {

bool read_text(const std::string& path, std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s LARA_DIR RECIPE CERTIFICATES OUT\n", argv[0]);
    return 2;
  }
  const std::string lara = argv[1];
  std::string recipe_text, certificates;
  if (!read_text(argv[2], recipe_text)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  if (!read_text(argv[3], certificates)) {
    std::fprintf(stderr, "cannot read %s\n", argv[3]);
    return 1;
  }
  std::vector<nuclid_std::NuclideRecipe> recipes;
  std::string error;
  if (!nuclid_std::parse_recipe(recipe_text, recipes, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
    return 1;
  }

  std::string out =
      "; Nuclid.std - reference source database of Korvalin-PC\r\n"
      ";\r\n"
      "; Written by tools/nuclid_std (korvalin-nuclid-std) from the LNHB/DDEP\r\n"
      "; \"Nucleide-Lara\" emission tables (Laboratoire National Henri Becquerel).\r\n"
      "; Half-lives in days (1 a = 365.2422 d); gamma lines: energy and its\r\n"
      "; uncertainty in keV, emission intensity and its uncertainty per decay.\r\n"
      "; Only gamma lines a calibration can use are listed: no X-rays, no\r\n"
      "; annihilation radiation, nothing below the nuclide's minimum intensity and\r\n"
      "; no weaker line within 1 keV of a stronger one. Do not edit by hand:\r\n"
      "; change tools/nuclid_std/nuclides.txt and regenerate (README).\r\n"
      ";\r\n";
  for (const nuclid_std::NuclideRecipe& r : recipes) {
    std::string text;
    if (!read_text(lara + "/full/" + r.nuclide + ".lara.txt", text) &&
        !read_text(lara + "/gamma-only/" + r.nuclide + "_@00.lara.txt", text)) {
      std::fprintf(stderr, "no Lara table for %s in %s\n", r.nuclide.c_str(), lara.c_str());
      return 1;
    }
    nuclid_std::LaraTable table;
    if (!nuclid_std::parse_lara_table(text, table, error)) {
      std::fprintf(stderr, "%s: %s\n", r.nuclide.c_str(), error.c_str());
      return 1;
    }
    const auto lines = nuclid_std::calibration_lines(table, r.min_intensity);
    if (lines.empty()) {
      std::fprintf(stderr, "%s: no gamma line of at least %g %%\n", r.nuclide.c_str(), r.min_intensity);
      return 1;
    }
    out += nuclid_std::nuclide_section(table, lines);
    out += ";\r\n";
  }
  // The certificate section, with CR LF line ends whatever the source file has.
  std::string cert;
  for (char c : certificates) {
    if (c == '\r') continue;
    if (c == '\n') cert += '\r';
    cert += c;
  }
  out += cert;
  if (!cert.empty() && cert.back() != '\n') out += "\r\n";
  out += "#\r\n";

  const std::string tmp = std::string(argv[4]) + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", tmp.c_str());
    return 1;
  }
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), argv[4]) != 0) {
    std::remove(tmp.c_str());
    std::fprintf(stderr, "cannot write %s\n", argv[4]);
    return 1;
  }
  return 0;
}
