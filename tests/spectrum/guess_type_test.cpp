/*
 * Checks how a spectrum's type is guessed from its path and bytes, and how type names and types
 * convert into each other. One test runs the guess on real files from the shared data; another
 * uses small images holding just the fields that tell one layout from the next, paired with
 * different extensions. A type of -1 means no guess, and for the real files it must come with a
 * note.
 */
#include "spectrum/guess_type.h"

#include <gtest/gtest.h>

#include "fixture_bytes.h"
#include "spectrum/file_bytes.h"
#include "support/temp_dir.h"

namespace {

// The read is checked with EXPECT because gtest's ASSERT macros need a function that returns void.
// After a failed read the test carries on with whatever bytes are in b.
std::vector<std::uint8_t> bytes_of(const std::string& shared) {
  std::vector<std::uint8_t> b;
  EXPECT_EQ(spectrum::read_file_bytes(testing_support::shared_data(shared), b, 1u << 26), spectrum::FileReadStatus::read);
  return b;
}

TEST(GuessType, RealFiles) {
  struct Case {
    const char* file;
    int type;
  };
  const Case cases[] = {
      {"spectra/becquerel/Alcatraz14.CHN", model::type_ortec},
      {"spectra/iaea2002/Cs137SMALL.Chn", model::type_ortec},
      {"spectra/iaea1995/CALIB.MCA", model::type_s100},
      {"spectra/naas-saani/ls1-1.mca", model::type_s100},
      {"spectra/xylib/03yag02.mca", model::type_accuspec},
      {"spectra/xylib/SMP00011.CNF", model::type_geniepc},
      {"spectra/becquerel/2025-11-11_17-43-19-121196.cnf", model::type_geniepc},
      {"spectra/iaea2002/Cs137SMALL.spe", model::type_spe_text},
      {"spectra/becquerel/Mendocino_07-10-13_Acq-10-10-13.Spe", model::type_spe_text},
      {"spectra/naas-saani/cau.spe", model::type_spe_text},
      {"spectra/becquerel/Alcatraz14.n42", model::type_n42},
      {"spectra/becquerel/Alcatraz14.csv", model::type_csv},
      // Files read by no reader here: no guess, and a reason.
      {"spectra/iaea2002/Cs137SMALL.asc", -1},  // first line is a time, not a channel count
      {"spectra/sanderson/TEST34.DAT", -1},
      {"spectra/naas-saani/mt4-b.dat", -1},
      {"spectra/rid-delft/13-010FinalCMP.txt", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const spectrum::TypeGuess g = spectrum::guess_spectrum_type(c.file, bytes_of(c.file));
    EXPECT_EQ(g.type, c.type);
    if (c.type < 0) {
      EXPECT_FALSE(g.note.empty());
    }
  }
}

TEST(GuessType, LayoutsAndExtensions) {
  // Every image has room for 4 channels of 4 bytes, 16 bytes in all, behind its header. This one
  // has the signature -1 at 0, the count 4 at 30 and 512 bytes for a trailer; the next is alike
  // but has 63 bytes left after the data, too few for that trailer.
  fixture::FileBytes chn(32 + 16 + 512);
  chn.i16(0, -1).u16(30, 4);
  fixture::FileBytes seiko(32 + 16 + 63);
  seiko.i16(0, -1).u16(30, 4);
  fixture::FileBytes s100(128 + 16);
  s100.u16(126, 4);
  fixture::FileBytes silena(1670 + 16);
  silena.u16(2, 4);
  fixture::FileBytes sampo(780 + 16);
  sampo.u16(100, 4);
  fixture::FileBytes m2d(256 + 16);
  m2d.text(0, "M2D");
  fixture::FileBytes raw(64);
  raw.u32(0, 5);
  const std::string ascii = "3\r\n1\r\n2\r\n3\r\n";
  struct Case {
    const char* name;
    std::string path;
    std::vector<std::uint8_t> bytes;
    int type;
  };
  // The order of evidence matters here. The CHN signature wins over a foreign extension, yet the
  // S100 image is refused under .chn although it is recognised without an extension. The same raw
  // bytes become four different types or none, depending on the extension. Upper and lower case
  // count alike, and a dot in a directory name is no extension.
  const Case cases[] = {
      {"CHN signature whatever the name", "x.bin", chn.b, model::type_ortec},
      {"CHN without trailer", "x.chn", seiko.b, model::type_seiko},
      {".chn without the signature", "x.chn", s100.b, -1},
      {"S100 by size", "x.mca", s100.b, model::type_s100},
      {"S100 by size without extension", "noext", s100.b, model::type_s100},
      {"Silena .dat", "x.DAT", silena.b, model::type_silena},
      {"M2D header", "x.dat", m2d.b, model::type_m2d},
      {"raw binary .dat is M2D", "x.dat", raw.b, model::type_m2d},
      {"binary Sampo90", "x.spe", sampo.b, model::type_sampo90},
      {"ASCII", "x.asc", {ascii.begin(), ascii.end()}, model::type_ascii},
      {"ASCII without extension", "x", {ascii.begin(), ascii.end()}, model::type_ascii},
      {"Nucleus by extension", "x.spm", raw.b, model::type_nucleus},
      {"TRELM by extension", "x.spl", raw.b, model::type_trelm},
      {"Multi-ADC by extension", "x.HPC", raw.b, model::type_multiadc},
      {"unknown binary", "x.bin", raw.b, -1},
      {"dot in a directory name only", "dir.chn/file", raw.b, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(spectrum::guess_spectrum_type(c.path, c.bytes).type, c.type);
  }
}

TEST(GuessType, TypeNames) {
  EXPECT_EQ(spectrum::type_from_name("ortec"), model::type_ortec);
  EXPECT_EQ(spectrum::type_from_name("GENIEPC"), model::type_geniepc);
  EXPECT_EQ(spectrum::type_from_name("m2d"), model::type_m2d);
  // The name ends in M2D but must give the Multi-ADC type, so matching on a part of the name would
  // not do.
  EXPECT_EQ(spectrum::type_from_name("MultiADCM2D"), model::type_multiadc);
  // The name "spe" stands for the text format, although a binary Sampo90 file may have the
  // extension .spe too.
  EXPECT_EQ(spectrum::type_from_name("spe"), model::type_spe_text);
  EXPECT_EQ(spectrum::type_from_name("n42"), model::type_n42);
  EXPECT_EQ(spectrum::type_from_name("Csv"), model::type_csv);
  EXPECT_EQ(spectrum::type_from_name("xml"), -1);
  EXPECT_EQ(spectrum::type_name(model::type_m2d), "M2D");
  EXPECT_EQ(spectrum::type_name(model::type_seiko), "SEIKO");
}

}  // namespace
