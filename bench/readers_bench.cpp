// Speed of the spectrum readers and writers on real files of the shared
// collection (16,384 and 8,192 channels) and of the header page text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "spectrum/file_bytes.h"
#include "spectrum/header_text.h"
#include "spectrum/read_spectrum.h"
#include "spectrum/write_ascii.h"
#include "spectrum/write_sampo.h"

namespace {

// Measures parsing of spectrum files and the production of header, Sampo and ASCII output. Files
// are read from the shared data directory before timing, so disk access is not counted. The parse
// benchmarks share one loop that works on the raw bytes, while the output benchmarks first build a
// complete spectrum and then convert it repeatedly without changing it.
std::vector<std::uint8_t> load(const char* relative) {
  std::vector<std::uint8_t> b;
  (void)spectrum::read_file_bytes(std::string(KORVALIN_SHARED_DATA) + "/spectra/" + relative, b, 1u << 26);
  return b;
}

// The type selects the reader and has to agree with the format of the named file, since nothing
// here detects it.
void parse(benchmark::State& state, int type, const char* file) {
  const std::vector<std::uint8_t> bytes = load(file);
  for (auto _ : state) {
    // A fresh result for every pass keeps one parse from starting on the counts of the previous
    // one; making it is part of the measured time.
    spectrum::ParsedSpectrum p = spectrum::ParsedSpectrum::fresh();
    benchmark::DoNotOptimize(spectrum::parse_spectrum(type, bytes, "X", {}, p));
    benchmark::DoNotOptimize(p.counts.data());
  }
  // Passes times file size, from which the library reports bytes per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Takes the two steps from file to spectrum: parse into a temporary result, then commit it. The
// result is moved into the commit and must not be used afterwards.
model::Spectrum loaded(int type, const char* file) {
  model::Spectrum s;
  spectrum::ParsedSpectrum p = spectrum::ParsedSpectrum::fresh();
  (void)spectrum::parse_spectrum(type, load(file), "X", {}, p);
  spectrum::commit_spectrum(s, type, std::move(p), {});
  return s;
}

void BM_ParseChn16k(benchmark::State& state) {
  parse(state, model::type_ortec, "becquerel/1110C_NAA_cave_pottery.CHN");
}
void BM_ParseS100(benchmark::State& state) { parse(state, model::type_s100, "naas-saani/eu152p1.mca"); }
void BM_ParseCnf(benchmark::State& state) { parse(state, model::type_geniepc, "xylib/background_8.CNF"); }

void BM_HeaderPage(benchmark::State& state) {
  const model::Spectrum s = loaded(model::type_ortec, "becquerel/1110C_NAA_cave_pottery.CHN");
  for (auto _ : state) benchmark::DoNotOptimize(spectrum::header_page(s));
}

void BM_SampoBytes(benchmark::State& state) {
  const model::Spectrum s = loaded(model::type_ortec, "becquerel/1110C_NAA_cave_pottery.CHN");
  // The header is a separate argument; here it is the spectrum's own.
  for (auto _ : state) benchmark::DoNotOptimize(spectrum::sampo_spectrum_bytes(s, s.header));
}

void BM_AsciiText(benchmark::State& state) {
  const model::Spectrum s = loaded(model::type_ortec, "becquerel/1110C_NAA_cave_pottery.CHN");
  for (auto _ : state) benchmark::DoNotOptimize(spectrum::ascii_spectrum_text(s, s.channels));
}

BENCHMARK(BM_ParseChn16k);
BENCHMARK(BM_ParseS100);
BENCHMARK(BM_ParseCnf);
BENCHMARK(BM_HeaderPage);
BENCHMARK(BM_SampoBytes);
BENCHMARK(BM_AsciiText);

}  // namespace
