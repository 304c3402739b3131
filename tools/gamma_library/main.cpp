// gamma_library_compiler: builds a binary gamma library from text sources.
//   gamma_library_compiler --out FILE.BHL [--lists DIR] SOURCE...
// Each source holds one sublibrary (NAA or PGAA, at most one of each); the NAA
// sublibrary is written first. With --lists the list files NAA.HLL/.HLE and
// PGAA.HLL/.HLE are written into DIR. Exit 0 on success, 1 on a source or
// write error (named with file and line), 2 for a bad command line.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "nuclide_id/library_format.h"
#include "nuclide_id/library_source.h"

namespace {

bool read_text(const std::string& path, std::string& text) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  text = s.str();
  return true;
}

// Writes through a temporary name and renames, so a failed run leaves no half file.
bool write_file(const std::string& path, const std::string& data) {
  const std::string temp = path + ".part";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

int usage() {
  std::fprintf(stderr, "usage: gamma_library_compiler --out FILE.BHL [--lists DIR] SOURCE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, lists;
  std::vector<std::string> sources;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--lists" && i + 1 < argc) {
      lists = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else {
      sources.push_back(a);
    }
  }
  if (out.empty() || sources.empty()) return usage();

  std::optional<nuclide_id::Sublibrary> naa, pgaa;
  for (const std::string& path : sources) {
    std::string text;
    if (!read_text(path, text)) {
      std::fprintf(stderr, "gamma_library_compiler: cannot read '%s'\n", path.c_str());
      return 1;
    }
    nuclide_id::Sublibrary lib;
    nuclide_id::SourceError error;
    if (!nuclide_id::parse_library_source(text, lib, error)) {
      std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), error.line, error.text.c_str());
      return 1;
    }
    std::optional<nuclide_id::Sublibrary>& slot = lib.pgaa ? pgaa : naa;
    if (slot) {
      std::fprintf(stderr, "%s: a second %s sublibrary\n", path.c_str(), lib.pgaa ? "PGAA" : "NAA");
      return 1;
    }
    slot = std::move(lib);
  }

  const std::vector<std::uint8_t> bytes =
      nuclide_id::write_library_bytes(naa ? &*naa : nullptr, pgaa ? &*pgaa : nullptr);
  if (!write_file(out, std::string(bytes.begin(), bytes.end()))) {
    std::fprintf(stderr, "gamma_library_compiler: cannot write '%s'\n", out.c_str());
    return 1;
  }
  if (!lists.empty()) {
    const std::string dir = lists.back() == '/' ? lists : lists + "/";
    const std::pair<const char*, const std::optional<nuclide_id::Sublibrary>*> kinds[] = {{"NAA", &naa},
                                                                                          {"PGAA", &pgaa}};
    for (const auto& [name, lib] : kinds) {
      if (!*lib) continue;
      if (!write_file(dir + name + ".HLL", nuclide_id::library_list_by_nuclides(**lib)) ||
          !write_file(dir + name + ".HLE", nuclide_id::library_list_by_energies(**lib))) {
        std::fprintf(stderr, "gamma_library_compiler: cannot write the list files in '%s'\n", dir.c_str());
        return 1;
      }
    }
  }
  return 0;
}
