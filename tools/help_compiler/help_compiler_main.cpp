// korvalin-helpc SOURCE... OUTPUT: compiles the plain-text help sources into one
// binary help file. Errors are printed as "SOURCE:LINE: message"; the output is
// written only when the whole source is sound (to a temporary name first, so a
// failed run never leaves half a file). Exit status 0 done, 1 errors or I/O
// failure, 2 misuse.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "help_source.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: korvalin-helpc SOURCE... OUTPUT\n";
    return 2;
  }
  const std::string output_path = argv[argc - 1];
  std::vector<helpc::SourceFile> sources;
  for (int i = 1; i < argc - 1; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::cerr << "korvalin-helpc: cannot read '" << argv[i] << "'\n";
      return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    sources.push_back({argv[i], text.str()});
  }

  helpc::HelpSource source;
  std::vector<helpc::Diagnostic> errors;
  if (!helpc::parse_help_sources(sources, source, errors)) {
    for (const auto& e : errors) std::cerr << e.file << ':' << e.line << ": " << e.message << '\n';
    return 1;
  }
  const std::vector<std::uint8_t> bytes = helpc::build_help_file(source);
  const std::string temporary = output_path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::cerr << "korvalin-helpc: cannot write '" << temporary << "'\n";
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), output_path.c_str()) != 0) {
    std::cerr << "korvalin-helpc: cannot write '" << output_path << "'\n";
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
