// Result file of a small network built in code: a mainstem of two reaches with one tributary
// joining between them. The frame (titles, blank lines, headings, dash lines, label columns,
// Terminus rows, the tributary's rows after its headwater and apart from the mainstem's) and
// the edited fields are checked line by line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "modules/mdlintegral.hpp"
#include "modules/mdloutput.hpp"
#include "network_fixture.hpp"
#include "phsolve.hpp"
#include "runtime/text_file.hpp"
#include "temporary_folder.hpp"

namespace varnok {
namespace {

namespace fs = std::filesystem;

// A text left-aligned and cut in w columns (a 30-character label), or right-aligned (a literal).
std::string left(std::string_view text, std::size_t w) {
  std::string s(text.substr(0, std::min(text.size(), w)));
  return s + std::string(w - s.size(), ' ');
}
std::string right(std::string_view text, std::size_t w) { return std::string(w - text.size(), ' ') + std::string(text); }

// Elements 1-3 "Upper" (10 to 4 km), 4-5 "Trib A" (6 to 0 km), 6-8 "Lower" (4 to 0 km); the
// headwaters "Head main" and "Head trib". One point source of 1 m3/s at 20 C, pH 7 and
// 100 mgCaCO3/L enters element 2.
struct Report {
  fixture::Network net = fixture::mainstemWithOneTributary();
  Array1<ElementRecord> HW;
  OutData out;
  RateParams rates;
  SystemParams systemParams;
  IntegrationData data;
  EvaluationWork evaluation;
  SourceData sources;
  SourceLoads loads;
  fs::path folder = testing_support::makeTemporaryFolder("varnok-report-");

  Report() {
    net.build();
    const InputCounts& counts = net.counts;
    const char* names[] = {"Upper", "Trib A", "Lower"};
    const char* downstream[] = {"Below upper", "Mouth", "Outlet"};
    for (int r = 1; r <= 3; ++r) {
      net.RCH(r).reachLabel = Text30(names[r - 1]);
      net.RCH(r).downstreamLabel = Text30(downstream[r - 1]);
      net.RCH(r).channelSlope = 0.001;
    }
    const int reachOf[] = {0, 1, 1, 1, 2, 2, 3, 3, 3, 3};
    for (long e = 1; e <= counts.nElem + 1; ++e) {
      ElementRecord& elm = net.ELM(e);
      elm.reach = &net.RCH(reachOf[e]);
      elm.xMid = (elm.xUp + elm.xDown) / 2;
      elm.flow = 2.0;
    }
    net.ELM(counts.nElem + 1).xMid = 0.25;
    HW.resize(1, counts.nHw);
    net.HWRCH(1).reachLabel = Text30("Head main");
    net.HWRCH(2).reachLabel = Text30("Head trib");
    for (long j = 1; j <= counts.nHw; ++j) {
      HW(j).reach = &net.HWRCH(j);
      HW(j).xMid = j == 1 ? 10.0 : 6.0;
    }
    rates.rca = 0.4;
    rates.rda = 10.0;
    rates.roc = 2.5;
    rates.rna = 7.2;
    rates.rpa = 1.0;
    rates.roa = 1.0;
    rates.rdc = 2.5;
    rates.gA = 1.0;
    rates.gD = 100.0;
    rates.windReaerationModel = Text30("None");
    rates.windReaeration = WindReaeration::None;
    out = OUTDATA_(4, counts);
    for (long e = 1; e <= counts.nElem; ++e) {
      out.TEAV(e) = 20.0 + e;
      out.TEMN(e) = 10.0 + e;
      out.TEMX(e) = 30.0 + e;
    }
    INITINTEGRATION(counts, data);
    (void)INTEGRATION_(counts, data);
    evaluation.totalReaeration.resize(1, counts.nElem, 0.0);
    prepareSources();
  }
  ~Report() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  void prepareSources() {
    InputCounts& counts = net.counts;
    const long n = counts.nElem;
    sources.DIFFHEAT.resize(1, n, 0.0);
    sources.DIFFLOAD.resize(1, 16, 1, n, 0.0);
    sizeSourceLoads(loads, counts);
    counts.nPoint = 1;
    sources.POINT.resize(1, 1);
    PointSource& p = sources.POINT(1);
    p.flow = 1.0;
    p.tempMean = 20.0;
    p.CMEAN[14] = 100.0;
    p.phMean = 7.0;
    p.element = 2;
    net.ELM(2).inflow = 1.0;
  }

  // The records of the result file, without their CR LF; every record must end in CR LF.
  std::vector<std::string> write() {
    const std::string path = (folder / "result.out").string();
    {
      TextFileWriter result;
      result.open(path);
      OUTPUT(result, out, net.TOPO, net.TRIB, net.ELM, HW, rates, systemParams, data, evaluation, sources,
             net.counts, loads);
      result.finish();
    }
    const std::string text = readWholeFile(path);
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) {
        ADD_FAILURE() << "record without CR LF at " << at;
        break;
      }
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos);
    return lines;
  }
};

// Where each section starts: the index of its title line.
std::size_t titleAt(const std::vector<std::string>& lines, std::string_view title) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == " " + std::string(title)) return i;
  ADD_FAILURE() << "no title " << title;
  return 0;
}

// The label part of a row: the first `n` columns.
std::string head(const std::string& line, std::size_t n) { return line.substr(0, n); }

// The field of width w that starts after `offset` columns.
std::string field(const std::string& line, std::size_t offset, std::size_t w) { return line.substr(offset, w); }

TEST(Output, SectionsTitlesHeadingsAndDashLines) {
  Report r;
  const std::vector<std::string> lines = r.write();
  struct Section {
    const char* title;
    std::size_t heading1, heading2, dashes, rows;
  };
  // 24 hour blocks of the 8 elements; branches of 3 + 3 and 2 elements with their headwater
  // and Terminus rows; the diurnal rows of 8 elements at the one step of a day not recorded.
  const Section sections[] = {
      {"** Hydraulics Summary **", 188, 188, 380, 10},   {"** Source Summary **", 284, 272, 380, 24 * 8},
      {"** Temperature Summary **", 71, 71, 80, 12},     {"** Water Quality Summary **", 372, 372, 380, 12},
      {"** Min Water Quality Summary **", 346, 346, 360, 12}, {"** Max Water Quality Summary **", 346, 346, 360, 12},
      {"** Sediment Flux Summary **", 151, 151, 140, 8}, {"** Diurnal Ouput **", 338, 338, 340, 8},
  };
  std::size_t expectedAt = 0;
  for (const Section& s : sections) {
    const std::size_t at = titleAt(lines, s.title);
    ASSERT_EQ(at, expectedAt) << s.title;
    if (at > 0) {
      EXPECT_EQ(lines[at - 1], " ") << s.title;
    }
    EXPECT_EQ(lines[at + 1].size(), s.heading1) << s.title;
    EXPECT_EQ(lines[at + 2].size(), s.heading2) << s.title;
    const bool diurnal = std::string_view(s.title) == "** Diurnal Ouput **";
    if (diurnal) {
      EXPECT_EQ(lines[at + 3], "       0");  // the step count, a free-format integer
    }
    const std::size_t dashLine = at + 3 + (diurnal ? 1 : 0);
    EXPECT_EQ(lines[dashLine], std::string(s.dashes, '-')) << s.title;
    expectedAt = dashLine + 1 + s.rows + 1;
  }
  EXPECT_EQ(lines.size() + 1, expectedAt);

  // Labels stand left-aligned, literals right-aligned.
  EXPECT_EQ(lines[1], left("Trib", 6) + left("Reach", 25) + left("Downstream", 12) + left("Hydraulics", 12) +
                          left("E'", 12) + left("H", 12) + left("Btop", 12) + left("Ac", 12) + left("U", 12) +
                          left("trav time", 12) + left("slope", 12) + left("Reaeration", 12) +
                          left("Reaeration formulas", 25) + left("drop (m)", 12));
  EXPECT_EQ(lines[2], left("Label", 6) + left("Label", 25) + left("Distance", 12) + left("Q,(m3/s)", 12) +
                          left("(m^3/s)", 12) + left("(m)", 12) + left("(m)", 12) + left("(m^2)", 12) +
                          left("(m/s)", 12) + left("(day)", 12) + left("", 12) + left("ka,20,(/d)", 12) +
                          left("water/wind", 25) + left("drop (m)", 12));
  const std::size_t source = titleAt(lines, "** Source Summary **");
  EXPECT_EQ(head(lines[source + 1], 68), left("Time", 8) + left("Trib", 6) + left("Reach", 15) +
                                             left("Downstream", 15) + right("UpDist", 12) + right("Down Dist", 12));
  EXPECT_EQ(lines[source + 2].substr(260), right("mgCaCO3/L", 12));
  const std::size_t diurnal = titleAt(lines, "** Diurnal Ouput **");
  EXPECT_EQ(head(lines[diurnal + 1], 39), right("t", 13) + right("Tempw", 13) + right(" Temps", 13));
  EXPECT_EQ(lines[diurnal + 1].substr(325), right("Int P", 13));
  EXPECT_EQ(lines[diurnal + 2].substr(312), right("ugN/mgD", 13) + right("ugP/mgD", 13));
  const std::size_t quality = titleAt(lines, "** Water Quality Summary **");
  EXPECT_EQ(lines[quality + 1].substr(21 + 25 * 13), left("DO sat", 13) + left("pH sat", 13));
  EXPECT_EQ(lines[quality + 2].substr(21 + 23 * 13, 13), left("mgA/m^2", 13));
}

TEST(Output, BranchWalkLabelsAndTerminusRows) {
  Report r;
  const std::vector<std::string> lines = r.write();
  const std::string blank6(6, ' ');
  // Per section: the width of the name field and the label part of every row in order.
  struct Rows {
    const char* title;
    std::size_t nameWidth;
    std::vector<std::pair<std::string, std::string>> rows;  // branch label, name
  };
  const std::string Upper = "Upper", Lower = "Lower", Trib = "Trib A", Terminus = "Terminus";
  const auto walk = [&](const std::string& mainLabel, bool headwaters, bool terminus) {
    std::vector<std::pair<std::string, std::string>> rows;
    if (headwaters) rows.push_back({mainLabel, "Head main"});
    for (const std::string* name : {&Upper, &Upper, &Upper, &Lower, &Lower, &Lower})
      rows.push_back({rows.empty() ? mainLabel : blank6, *name});
    if (terminus) rows.push_back({blank6, Terminus});
    const std::size_t tributary = rows.size();
    if (headwaters) rows.push_back({"# 1   ", "Head trib"});
    for (int k = 0; k < 2; ++k) rows.push_back({rows.size() == tributary ? "# 1   " : blank6, Trib});
    if (terminus) rows.push_back({blank6, Terminus});
    return rows;
  };
  const Rows sections[] = {
      {"** Hydraulics Summary **", 25, walk("Main  ", true, false)},
      {"** Temperature Summary **", 25, walk("Main  ", true, true)},
      {"** Water Quality Summary **", 15, walk("main  ", true, true)},
      {"** Min Water Quality Summary **", 15, walk("main  ", true, true)},
      {"** Max Water Quality Summary **", 15, walk("main  ", true, true)},
      {"** Sediment Flux Summary **", 15, walk("main  ", false, false)},
  };
  for (const Rows& s : sections) {
    const std::size_t first = titleAt(lines, s.title) + 4;
    for (std::size_t k = 0; k < s.rows.size(); ++k)
      EXPECT_EQ(head(lines[first + k], 6 + s.nameWidth), s.rows[k].first + left(s.rows[k].second, s.nameWidth))
          << s.title << " row " << k;
  }

  // Terminus rows: the outlet's location on the mainstem, 0 on the tributary; the values of
  // the branch's last element (8 on the mainstem, 5 on the tributary).
  const std::size_t temperature = titleAt(lines, "** Temperature Summary **") + 4;
  EXPECT_EQ(lines[temperature + 7].substr(31), "    0.2500   28.0000   18.0000   38.0000");
  EXPECT_EQ(lines[temperature + 11].substr(31), "    0.0000   25.0000   15.0000   35.0000");
  EXPECT_EQ(lines[temperature + 1].substr(31), "    9.0000   21.0000   11.0000   31.0000");
  const std::size_t quality = titleAt(lines, "** Water Quality Summary **") + 4;
  EXPECT_EQ(field(lines[quality + 11], 21, 13), "     0.000000");

  // The source summary shows the time on the first row of each hour block only.
  const std::size_t source = titleAt(lines, "** Source Summary **") + 4;
  const std::pair<int, const char*> hours[] = {{0, ".00000"}, {1, ".04167"}, {23, ".95833"}};
  for (const auto& [hour, time] : hours) {
    const std::string& firstRow = lines[source + 8 * static_cast<std::size_t>(hour)];
    EXPECT_EQ(head(firstRow, 29), std::string(time) + "  Main  " + left("Upper", 15)) << hour;
    EXPECT_EQ(head(lines[source + 8 * static_cast<std::size_t>(hour) + 1], 14), std::string(14, ' ')) << hour;
    EXPECT_EQ(head(lines[source + 8 * static_cast<std::size_t>(hour) + 6], 29),
              std::string(8, ' ') + "# 1   " + left("Trib A", 15))
        << hour;
  }
  EXPECT_EQ(field(lines[source], 29, 15), left("Below upper", 15));
}

TEST(Output, EditedFields) {
  Report r;
  r.HW(1).flow = 1.0e7;                 // too wide for F12.5
  r.out.CAV(13, 1) = 2.0e6;             // pathogens too wide for F13.6
  r.out.TEHWMX(2) = std::nan("");       // NaN keeps the field editor's spelling
  r.net.ELM(1).reaerationLabel = ReaerationLabel::OwensGibbs;
  r.evaluation.totalReaeration(1) = 2.5;
  r.data.JNO3PR(1) = -1e-9;             // negative, rounds to zero: keeps its sign
  // Constituents of element 2's mean for the derived columns.
  const std::pair<long, double> constituents[] = {{2, 4.0}, {4, 2.0}, {5, 3.0}, {6, 100.0}, {7, 50.0},
                                                  {11, 10.0}, {12, 1.0}, {16, 5.0}};
  for (const auto& [k, v] : constituents) r.out.CAV(k, 2) = v;
  std::vector<std::string> lines = r.write();

  const std::size_t hydraulics = 4;
  EXPECT_EQ(field(lines[hydraulics], 43, 12), std::string(12, '*'));
  EXPECT_EQ(lines[hydraulics].size(), 186u);
  EXPECT_EQ(lines[hydraulics].substr(139), std::string(47, ' '));
  // Element 1: total reaeration, then the formula cell after 5 blanks, then the drop.
  EXPECT_EQ(lines[hydraulics + 1].substr(139), "     2.50000" + std::string(5, ' ') + left("Owens/No wind", 30) + "     0.00000");

  const std::size_t source = titleAt(lines, "** Source Summary **") + 4;
  // Element 2 takes the source's water: 20 C, 100 mgCaCO3/L, pH back from its carbon; the
  // other elements have no inflow and a pH of 0.
  EXPECT_EQ(field(lines[source + 1], 44 + 4 * 12, 12), "     20.0000");
  EXPECT_EQ(lines[source + 1].substr(272), "      7.0000");
  EXPECT_EQ(lines[source].substr(272), "      0.0000");
  EXPECT_EQ(lines[source].size(), 284u);

  const std::size_t quality = titleAt(lines, "** Water Quality Summary **") + 4;
  EXPECT_EQ(field(lines[quality + 1], 21 + 13 * 13, 13), std::string(13, '*'));
  // TOC = 0.04 x 1 + (5 / 2.5 + 10 x 0.4); TKN = 150 + 72; TSS = 100 + 4 + 1;
  // CBODu = 5 + 10 + (1 / 10) x 1; bottom algae 5 / (2.5 x 0.4).
  const std::string& row = lines[quality + 2];
  EXPECT_EQ(field(row, 21 + 17 * 13, 13), "     6.040000");
  EXPECT_EQ(field(row, 21 + 20 * 13, 13), "   222.000000");
  EXPECT_EQ(field(row, 21 + 21 * 13, 13), "   105.000000");
  EXPECT_EQ(field(row, 21 + 22 * 13, 13), "    15.100000");
  EXPECT_EQ(field(row, 21 + 23 * 13, 13), "     5.000000");
  const std::size_t temperature = titleAt(lines, "** Temperature Summary **") + 4;
  EXPECT_EQ(lines[temperature + 8].substr(61), "       NaN");
  const std::size_t sediment = titleAt(lines, "** Sediment Flux Summary **") + 4;
  EXPECT_EQ(field(lines[sediment], 21 + 5 * 13, 13), "    -0.000000");

  // "Banks-Herrera" is named in the cell.
  r.rates.windReaerationModel = Text30("Banks-Herrera");
  r.rates.windReaeration = WindReaeration::BanksHerrera;
  lines = r.write();
  EXPECT_EQ(lines[hydraulics + 1].substr(151, 35), std::string(5, ' ') + left("Owens/Banks-Herrera", 30));
}

TEST(Output, DiurnalRowsOfARecordedDay) {
  Report r;
  IntegrationState state = INTEGRATION_(r.net.counts, r.data);
  RecorderWork work;
  work.PHSS.resize(1, r.net.counts.nElem);
  const double cT = CT(7.0, 100.0, 20.0, 0.0);
  for (long i = 1; i <= r.net.counts.nElem; ++i) {
    state.TE(1, i) = 20.0;
    state.TE(2, i) = 15.0;
    state.C(7, i) = 1000.0;
    state.C(14, i) = 100.0;
    state.C(15, i) = cT;
  }
  r.rates.pCO2 = 347e-6;
  SAVE_INIT_STEP(state, r.out, 0.25, r.systemParams, r.rates, r.data, r.net.counts, work);
  for (int s = 1; s <= 4; ++s) SAVE_A_STEP(state, r.out, 0.25, r.systemParams, r.rates, r.data, r.net.counts, work);
  const std::vector<std::string> lines = r.write();
  const std::size_t diurnal = titleAt(lines, "** Diurnal Ouput **");
  EXPECT_EQ(lines[diurnal + 3], "       4");
  const std::size_t first = diurnal + 5;
  ASSERT_EQ(lines.size(), first + 8 * 5);
  const char* times[] = {"       0.0000", "       6.0000", "      12.0000", "      18.0000", "      24.0000"};
  for (std::size_t e = 0; e < 8; ++e)
    for (std::size_t k = 0; k < 5; ++k) {
      const std::string& row = lines[first + 5 * e + k];
      EXPECT_EQ(row.size(), 26u * 13);
      EXPECT_EQ(field(row, 0, 26), std::string(times[k]) + "      20.0000") << e << " " << k;
    }
  const std::string& row = lines[first];
  EXPECT_EQ(field(row, 2 * 13, 13), "      15.0000");
  // NH3 at pH 7 and 20 C: 0.003942 of the ammonium nitrogen; the saturation at elevation 0.
  EXPECT_NEAR(std::stod(field(row, 23 * 13, 13)), 3.942, 5e-4);
  EXPECT_EQ(field(row, 22 * 13, 13), "       9.0924");
  // Without bottom algae the quotas are rna / rda and rpa / rda, scaled by gD / gA / 1000.
  EXPECT_EQ(field(row, 24 * 13, 13), "       0.0720");
  EXPECT_EQ(field(row, 25 * 13, 13), "       0.0100");
  EXPECT_EQ(field(row, 18 * 13, 13), "       0.0000");
}

}  // namespace
}  // namespace varnok
