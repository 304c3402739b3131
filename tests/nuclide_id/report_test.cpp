// The identification report, line by line for both methods and both forms.
#include <gtest/gtest.h>

#include <fstream>

#include "library_fixture.h"
#include "nuclide_id/identification_report.h"
#include "platform/report_message.h"

namespace {

using namespace nuclide_id;
using namespace nuclide_test;

// Shared fixture: SetUp fills settings and context with fixed values, analyse() runs the chain
// from library bytes to a finished match list, and each test then renders the report from the same
// lib, id, settings and context. The report reads this state when it is called, so a test may
// change flags or context between two renderings without a new analysis.
class ReportTest : public ::testing::Test {
 protected:
  // Holds the files that read_sublibrary works with through its path, and the report files of the
  // last test.
  testing_support::TempDir temp;
  platform::MessageRecorder messages;
  GammaLibrary lib;
  IdentificationSettings settings;
  Identification id;
  ReportContext context;

  void SetUp() override {
    // Equal values at both ends make the additive uncertainty a constant 0.5 keV, so expected
    // probabilities can be worked out by hand. recompute() has to follow a change of the inputs.
    settings.u1 = settings.u2 = 0.5;
    settings.recompute();
    context.spectrum_name = "ROCK1.MCA";
    context.spectrum_title = "granite";
    context.peak_list_name = "ROCK1.PKL";
    // Differs from the default live time of 3600 s, so a report that mixed up the two times would
    // not match.
    context.true_time = 3700.0;
    // struct tm counts years from 1900 and months from 0. The report prints the year as it stands
    // and the month plus one, hence 101.03.04.
    context.when.tm_year = 101;  // 2001
    context.when.tm_mon = 2;
    context.when.tm_mday = 4;
    context.when.tm_hour = 9;
    context.when.tm_min = 5;
  }
  void TearDown() override { unload_library(lib); }

  // The order matters: the library must be loaded before the peaks are prepared, and both before
  // the analysis. A failed ASSERT leaves only this helper, so the calling test goes on and its
  // later checks fail as well.
  void analyse(const Sublibrary& s, bool pgaa, std::vector<InputPeak> peaks, double live = 3600.0) {
    // The writer takes the NAA sublibrary first and the PGAA one second. The unused slot is null,
    // and the method passed to the reader must name the slot that was filled.
    ASSERT_TRUE(read_sublibrary(write_library_bytes(pgaa ? nullptr : &s, pgaa ? &s : nullptr),
                                pgaa ? method_pgaa : method_naa_thermal, temp.path().string(), lib));
    ASSERT_TRUE(prepare_peaks(id, peaks, live, settings, lib));
    // Set again because prepare_peaks also receives the settings and adapts the energy range in
    // them to the peaks. The analysis thus runs with 0.5 keV whatever that call leaves behind.
    settings.u1 = settings.u2 = 0.5;
    settings.recompute();
    ASSERT_TRUE(run_analysis(id, lib, settings, live));
  }
};

// Each nuclide reaches a different part of the report. 46Sc and 140La are found; 28Al is excluded
// by half-life, as 134.48 s x 20 = 2689.6 s is less than the 1 h of cooling; 140Ba is the mother
// of 140La and has no peak near its 537 keV line; 40K is the one the tests deselect. The lines add
// up to the 7 gammas in the report head.
Sublibrary rock() {
  return naa({nuclide("46Sc", {{889.277, 99.98}, {1120.545, 99.99}}, 0x01, 7.2392e6),
              nuclide("28Al", {{1778.987, 100.0}}, 0x01, 134.48),
              nuclide("140La", {{487.021, 45.5}, {1596.21, 95.4}}, 0x02, 145029.0, "140Ba", 1101600.0),
              nuclide("140Ba", {{537.261, 24.4}}, 0x01, 1101600.0),
              nuclide("40K", {{1460.82, 10.66}}, 0x0B, 3.95e16)});
}

// Fields are energy, its uncertainty, area and its uncertainty, in ascending energy. 511.1 is the
// annihilation peak. 1085.6 lies about 511 below 1596.3 and about 1022 below 2107.3, so it is both
// a single and a double escape; 1596.3 is exactly 511 below 2107.3. The peak at 1778.0 has no area
// and is reported with 100 % uncertainty. Only peaks 7 and 8 stay unidentified, since an
// annihilation or escape match also counts as an identification.
std::vector<InputPeak> rock_peaks() {
  return {{487.1, 0.05, 20000.0, 300.0},  {511.1, 0.1, 8000.0, 200.0},   {889.3, 0.03, 90000.0, 400.0},
          {1085.6, 0.2, 150.0, 30.0},     {1120.5, 0.03, 80000.0, 350.0}, {1596.3, 0.06, 30000.0, 250.0},
          {1778.0, 0.1, 0.0, 0.0},        {2107.3, 0.1, 900.0, 40.0}};
}

// Compares line by line and names the first line that differs.
void expect_lines(const std::string& actual, const std::string& expected) {
  // Only the common lines are compared in the loop, so a missing or extra tail is reported by the
  // size check at the end, once the rest agrees.
  std::vector<std::string> a, e;
  auto split = [](const std::string& t, std::vector<std::string>& out) {
    std::size_t at = 0;
    // The bound includes t.size(): a text ending in a line feed yields one last empty line, so a
    // lost or added final line feed changes the count. "a\n" gives "a" and "".
    while (at <= t.size()) {
      const std::size_t lf = t.find('\n', at);
      out.push_back(t.substr(at, lf == std::string::npos ? std::string::npos : lf - at));
      if (lf == std::string::npos) break;
      at = lf + 1;
    }
  };
  split(actual, a);
  split(expected, e);
  // ASSERT stops at the first difference, because after a shifted line the others would differ
  // too.
  for (std::size_t i = 0; i < std::min(a.size(), e.size()); ++i) ASSERT_EQ(a[i], e[i]) << "line " << i + 1;
  EXPECT_EQ(a.size(), e.size());
}

const char* const naa_long_report = R"X(
 Analysis result from Korvalin-PC NuclidID option - (101.03.04, 09:05)

 Spectrum :  ROCK1.MCA
 Sp. title:  granite
 Dual     :   No

 Peaklist       :  ROCK1.PKL
 - Nonlin. corr.:  
 - Eff. corr.   :  

 Sample code    :  sample#001
 Thermal Flux   :  1e+06
 Live Time      :  3600  sec
 True Time      :  3700  sec
 Energy range   :  482.1 - 2112.3 keV
 Additive unc.  :  at 1000 keV is 0.5 keV, at 10000 keV is 0.5 keV
 Lib.restriction:  7 of all 7 gammas used.

 Method         :  NAA (Thermal)
 Nuclides excluded by user:
   40K     


 Nuclides by qualifier number (Q>0.5)
 ------------------------------------


   Qualifier        Peaks searched/found

  Q(   46Sc)= 0.946             2/2
  Q(  140La)= 0.861             2/2

--------------------------------------------------------------------------------


 Nuclides excluded by half life
 ------------------------------


  Cooling time was          1 h

  Nuclides excluded if  Tcool > T(1/2)*20  and decay code=1,4B,6,7B or
  in special mother-daughter element case.Excluded nuclides:

       Nuclide       T(1/2) [sec]       T(1/2)*20    DecayCode
----------------------------------------------------------------
  1.    28Al            134.48         2689.60         1

--------------------------------------------------------------------------------


 Nuclides found
 --------------

+---------------+
| Z= 21    46Sc |  Q(46Sc)=0.946   T(1/2)=     83.79 d   DecayCode:  1
+---------------+

 Spe.| Libr.|  Rel. | Measd. E | Libr. E  | P(ij) | dE /  |
 peak| peak |  Int. |   [keV]  |   [keV]  |       |   Sig |
 ----+------+-------+----------+----------+-------+-------+
    3|   1  | 1.000 |  889.300 |  889.277 | 0.963 | 0.046 
    5|   2  | 1.000 | 1120.500 | 1120.545 | 0.928 | 0.090 


+---------------+
| Z= 57   140La |  Q(140La)=0.861   T(1/2)=     1.679 d   DecayCode:  2
+---------------+

 Spe.| Libr.|  Rel. | Measd. E | Libr. E  | P(ij) | dE /  |
 peak| peak |  Int. |   [keV]  |   [keV]  |       |   Sig |
 ----+------+-------+----------+----------+-------+-------+
    1|   1  | 0.477 |  487.100 |  487.021 | 0.875 | 0.157 
    6|   2  | 1.000 | 1596.300 | 1596.210 | 0.858 | 0.179 


--------------------------------------------------------------------------------


 Unidentified peaks
 ------------------

       Spe.pk       Energy       Area    Unc. of Area
         #           [keV]       [cnt]         %
      |------------------------------------------------
  1.  |    7      1778.000           0    100.00 %
  2.  |    8      2107.300         900      4.44 %


--------------------------------------------------------------------------------


 Escape peaks
 ------------

     peakEsc  peakEsc_E   peak2   peak2_E    P(match)  Type
       #        [keV]       #      [keV]                   
------------------------------------------------------------
  1.     4   1085.600       6  1596.300 keV    0.890   SE
  2.     4   1085.600       8  2107.300 keV    0.891   DE
  3.     6   1596.300       8  2107.300 keV    1.000   SE


--------------------------------------------------------------------------------


 Nuclides by peaks
 -----------------

Spe.pk|      Energy            Area
  #   |       [keV]            [cnt]
------+--------------------------------------------------------------------
    1.    E=   487.100 keV,    20000 cnt +-1.50%
              P(  140La #  1,  487.021 keV)= 0.875 

    2.    E=   511.100 keV,     8000 cnt +-2.50%
              Annihilation peak (511.0 keV) P(match)=0.845

    3.    E=   889.300 keV,    90000 cnt +-0.44%
              P(   46Sc #  1,  889.277 keV)= 0.963 

    4.    E=  1085.600 keV,      150 cnt +-20.00%
              P( DE of     8, 2107.300 keV)= 0.891  (900 cnt)
              P( SE of     6, 1596.300 keV)= 0.890  (30000 cnt)

    5.    E=  1120.500 keV,    80000 cnt +-0.44%
              P(   46Sc #  2, 1120.545 keV)= 0.928 

    6.    E=  1596.300 keV,    30000 cnt +-0.83%
              P( SE of     8, 2107.300 keV)= 1.000  (900 cnt)
              P(  140La #  2, 1596.210 keV)= 0.858 

    7.    E=  1778.000 keV,        0 cnt +-100.00%

    8.    E=  2107.300 keV,      900 cnt +-4.44%



--------------------------------------------------------------------------------
*** END OF REPORT ***
)X";

TEST_F(ReportTest, LongNaaReport) {
  analyse(rock(), false, rock_peaks());
  // Cleared after the analysis, so the list of user exclusions must come from the flags at the
  // time of writing. The mask leaves the other flag bits alone; the cast is needed because ~ works
  // on int.
  find_nuclide(lib, make_code(40, 19))->flags &= static_cast<std::uint8_t>(~nuclide_selected);
  expect_lines(identification_report_text(id, lib, settings, context, false), naa_long_report);
  // The report gives the excluded nuclides their mark back.
  EXPECT_TRUE(find_nuclide(lib, make_code(28, 13))->selected());
  EXPECT_FALSE(find_nuclide(lib, make_code(28, 13))->excluded());
}

TEST_F(ReportTest, CommaSeparatedNaaHasTheHeaderAndTheLongPeakSection) {
  analyse(rock(), false, rock_peaks());
  find_nuclide(lib, make_code(40, 19))->flags &= static_cast<std::uint8_t>(~nuclide_selected);
  // Both forms are rendered from one analysis, so the long form can serve as the expected text for
  // the section they share.
  const std::string r = identification_report_text(id, lib, settings, context, true);
  const std::string long_form = identification_report_text(id, lib, settings, context, false);
  const std::string head = R"X(
" Analysis result from Korvalin-PC NuclidID option - (101.03.04, 09:05)"

" Spectrum :","ROCK1.MCA"
" Sp. title:","granite"
" Dual     :", "No"

" Peaklist       :","ROCK1.PKL"
" - Nonlin. corr.:",""
" - Eff. corr.   :",""

" Sample code    :","sample#001"
" Thermal Flux   :", 1e+06
" Live Time      :", 3600,"sec"
" True Time      :", 3700,"sec"
" Energy range   :","482.1 - 2112.3 keV"
" Additive unc.  :","at 1000 keV is 0.5 keV, at 10000 keV is 0.5 keV"
" Lib.restriction:","7 of all 7 gammas used."

" Method         :","NAA (Thermal)"
" Nuclides excluded by user:"
   "40K    ",
)X";
  // Must hold before the rest is compared, as the remainder is cut at head.size().
  ASSERT_EQ(r.substr(0, head.size()), head);
  const std::string by_peaks = long_form.substr(long_form.find("\n\n Nuclides by peaks"));
  // The shared section is identical up to the closing line, which the comma-separated form puts in
  // quotes. rfind cuts the long form just before that line.
  EXPECT_EQ(r.substr(head.size()), by_peaks.substr(0, by_peaks.rfind("*** END")) + "\"*** END OF REPORT ***\"\n");
  EXPECT_EQ(r.find("Qualifier"), std::string::npos);
}

// For PGAA the value fields carry other quantities than for NAA. The half-life argument of
// nuclide() lands in value15, which the report shows as the cross-section; value19 is its
// uncertainty, value23 the molar mass M and value27 the uncertainty of M. Cl sets no
// uncertainties, and its columns show 0.
Sublibrary prompt() {
  Sublibrary s;
  s.pgaa = true;
  SourceNuclide h = nuclide("H", {{2223.259, 100.0}}, 0, 0.3326);
  h.record.value19 = 0.0007f;
  h.record.value23 = 1.00794f;
  h.record.value27 = 0.00007f;
  h.lines[0].energy_unc = 0.019f;
  h.lines[0].intensity_unc = 0.2f;
  // The upper hex digit is the user flag of the energy, the lower that of the intensity: 0x10 is
  // printed as 1 and 0.
  h.lines[0].user_flags = 0x10;
  SourceNuclide cl = nuclide("Cl", {{517.07, 73.0}, {1951.14, 61.0}, {6110.84, 63.0}}, 0, 7.31);
  cl.record.value23 = 35.453f;
  s.nuclides = {h, cl};
  return s;
}

TEST_F(ReportTest, PgaaLongAndCommaSeparated) {
  // The range ends at 2223.3 + 5 keV, so the Cl line at 6110.84 is outside it and takes no weight.
  // Q(Cl) = 0.933 comes from the first two lines alone.
  analyse(prompt(), true, {{517.1, 0.05, 4000.0, 80.0}, {1951.2, 0.05, 3000.0, 70.0}, {2223.3, 0.02, 60000.0, 300.0}});
  // Without an efficiency correction the m* column stays empty.
  std::string r = identification_report_text(id, lib, settings, context, false);
  EXPECT_NE(r.find("\n    3|   1  | 1.000 | 2223.300 | 2223.259 | 0.935 | 0.082 \n"), std::string::npos) << r;
  EXPECT_EQ(r.find("Nuclides excluded by half life"), std::string::npos);  // NAA only
  EXPECT_EQ(r.find("T(1/2)="), std::string::npos);

  // The name alone switches the m* column on; the matches stay the same, so no new analysis is
  // needed.
  context.efficiency_name = "DET1.EFF";
  r = identification_report_text(id, lib, settings, context, false);
  const char* expected_found = R"X(

 Nuclides found
 --------------

+---------------+
| Z=  1       H |  Q(H)=0.935
+---------------+

 Spe.| Libr.|  Rel. | Measd. E | Libr. E  | P(ij) | dE /  |    m*    
 peak| peak |  Int. |   [keV]  |   [keV]  |       |   Sig |          
 ----+------+-------+----------+----------+-------+-------+----------
    3|   1  | 1.000 | 2223.300 | 2223.259 | 0.935 | 0.082 |  8.3347e-05


+---------------+
| Z= 17      Cl |  Q(Cl)=0.933
+---------------+

 Spe.| Libr.|  Rel. | Measd. E | Libr. E  | P(ij) | dE /  |    m*    
 peak| peak |  Int. |   [keV]  |   [keV]  |       |   Sig |          
 ----+------+-------+----------+----------+-------+-------+----------
    1|   1  | 1.000 |  517.100 |  517.070 | 0.952 | 0.060 |  1.2181e-05
    2|   2  | 0.836 | 1951.200 | 1951.140 | 0.905 | 0.119 |  1.0933e-05


--------------------------------------------------------------------------------


 Unidentified peaks
 ------------------


There are no unidentified peaks.

--------------------------------------------------------------------------------


 Escape peaks
 ------------

No escape peaks found.

--------------------------------------------------------------------------------
)X";
  const std::size_t at = r.find("\n\n Nuclides found");
  ASSERT_NE(at, std::string::npos);
  // Takes just as many characters as expected, because the section by peaks follows and is not
  // checked here.
  expect_lines(r.substr(at, std::string(expected_found).size()), expected_found);
  // m* = (A / (I phi 0.01)) M 10 / (sigma t 6.06) for the 2223 keV line.
  EXPECT_NEAR(60000.0 / (100.0 * 1e6 * 0.01) * 1.00794 * 10.0 / (0.3326 * 3600.0 * 6.06), 8.3347e-05, 1e-9);

  const std::string csv = identification_report_text(id, lib, settings, context, true);
  // Numbers have six significant digits here instead of fixed decimals: 2223.259 becomes 2223.26,
  // and P = 0.935 of the long form becomes 0.934799.
  const char* expected_csv = R"X(

"Nuclides by peaks"

"Peak No.","E. meas.","E.m.unc.","Int.","Int.unc.abs.","PeakChar","P(i,j)","E.lit.","E.l.unc.","Rel.Int.","R.I.unc.","El.","Peak of El.","User flag E","User flag I","Xsec","Xs.unc.","M","M unc.","m*"
1,517.1,0.05,4000,80,"Photo",0.952404,517.07,0,73,0,"Cl",1,0,0,7.31,0,35.453,0,1.21814e-05
2,1951.2,0.05,3000,70,"Photo",0.904978,1951.14,0,61,0,"Cl",2,0,0,7.31,0,35.453,0,1.09333e-05
3,2223.3,0.02,60000,300,"Photo",0.934799,2223.26,0.019,100,0.2,"H",1,1,0,0.3326,0.0007,1.00794,7e-05,8.33467e-05
"*** END OF REPORT ***"
)X";
  ASSERT_NE(csv.find("\n\n\"Nuclides by peaks\""), std::string::npos);
  expect_lines(csv.substr(csv.find("\n\n\"Nuclides by peaks\"")), expected_csv);
  EXPECT_NE(csv.find("\" Method         :\",\"PGAA\"\n"), std::string::npos);
}

TEST_F(ReportTest, EscapeAndSumLinesWithTheirPeaks) {
  // Peak 2 has two explanations: 1711 - 511 = 1200 and 600 + 600 = 1200. The parent at 600 keV has
  // 200000 counts in 100 s, which is 2000 cps, enough for the random-sum test. The library line at
  // 5000 keV is out of range and adds no nuclide match.
  analyse(naa({nuclide("60Co", {{5000.0, 100.0}})}), false,
          {{600.0, 0.0, 200000.0, 500.0}, {1200.0, 0.0, 3000.0, 60.0}, {1711.0, 0.0, 4000.0, 70.0}}, 100.0);
  const std::string r = identification_report_text(id, lib, settings, context, false);
  EXPECT_NE(r.find("  1.     2   1200.000       3  1711.000 keV    1.000   SE\n"), std::string::npos) << r;
  EXPECT_NE(r.find("    2.    E=  1200.000 keV,     3000 cnt +-2.00%\n"
                   "              P( SE of     3, 1711.000 keV)= 1.000  (4000 cnt)\n"
                   "              Random sum peak of peak#  1  P(match)=1.000\n\n"),
            std::string::npos)
      << r;
}

TEST_F(ReportTest, QListBelowTheCutOffAndManyUserExclusions) {
  Sublibrary s = naa({});
  for (int a = 1; a <= 12; ++a) s.nuclides.push_back(nuclide(std::to_string(100 + a) + "Ag", {{100.0 * a, 1.0}}));
  // The only peak is at 3000 keV, so the range is 2995 to 3005 keV and the lines from 100 to 1200
  // keV are all outside it.
  analyse(s, false, {{3000.0, 0.1, 10.0, 1.0}});
  // Stops at 11 so that 112Ag stays selected; its Q of 0 keeps it off the list as well.
  for (int a = 1; a <= 11; ++a)
    find_nuclide(lib, make_code(100 + a, 47))->flags &= static_cast<std::uint8_t>(~nuclide_selected);
  const std::string r = identification_report_text(id, lib, settings, context, false);
  // Every Q is 0, below 0.5: title and frame only.
  EXPECT_NE(r.find("\n\n Nuclides by qualifier number (Q>0.5)\n ------------------------------------\n\n\n"
                   "   Qualifier        Peaks searched/found\n\n\n" + std::string(80, '-') + "\n"),
            std::string::npos)
      << r;
  // Eleven names: a line break before the tenth.
  EXPECT_NE(r.find(" Nuclides excluded by user:\n   101Ag   102Ag   103Ag   104Ag   105Ag   106Ag   107Ag   108Ag   109Ag   "
                   "\n   110Ag   111Ag   \n"),
            std::string::npos)
      << r;
}

// The number is right-aligned in ten characters with up to four significant digits. 43200000 s are
// 500 days, and 500 / 365.25 = 1.369, where a year of 365 days would give 1.370. A negative time
// stays in seconds, whatever its size here: -120 s does not become -2 m.
TEST_F(ReportTest, TimeFormat) {
  EXPECT_EQ(report_time(30.0), "        30 s");
  EXPECT_EQ(report_time(90.0), "       1.5 m");
  EXPECT_EQ(report_time(7200.0), "         2 h");
  EXPECT_EQ(report_time(86400.0 * 3.0), "         3 d");
  EXPECT_EQ(report_time(43200000.0), "     1.369 y");
  EXPECT_EQ(report_time(-120.0), "      -120 s");
}

TEST_F(ReportTest, WrittenAsTextAndFailedTarget) {
  analyse(rock(), false, rock_peaks());
  const std::string path = temp.file("ROCK1.nur");
  ASSERT_TRUE(write_identification_report(path, id, lib, settings, context, false));
  const std::string file = testing_support::read_file(path);
  // The report text uses bare line feeds; the file must have CR LF, starting with the empty first
  // line.
  EXPECT_EQ(file.substr(0, 4), "\r\n A");
  EXPECT_NE(file.find("*** END OF REPORT ***\r\n"), std::string::npos);
  // The directory does not exist, so the target cannot be opened, and the failure must come back
  // as false.
  EXPECT_FALSE(write_identification_report(temp.file("no/such/dir/x.nur"), id, lib, settings, context, false));
}

}  // namespace
